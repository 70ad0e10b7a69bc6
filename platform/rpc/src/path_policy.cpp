#include "qor/rpc4/path_policy.h"

#include <mutex>

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {
namespace fs = std::filesystem;

namespace {

std::mutex policy_mutex;
PathPolicy current_policy;

bool escapes(const fs::path& relative) {
    return relative.empty() || *relative.begin() == "..";
}

}  // namespace

void set_path_policy(PathPolicy policy) {
    std::lock_guard lock(policy_mutex);
    current_policy = std::move(policy);
}

PathPolicy path_policy() {
    std::lock_guard lock(policy_mutex);
    return current_policy;
}

std::string resolve_project_path(std::string_view requested) {
    return resolve_project_path(requested, path_policy());
}

std::string resolve_project_path(std::string_view requested, const PathPolicy& policy) {
    if (policy.allow_any_path || requested.empty()) return std::string(requested);

    const std::string name(requested);
    // The file system stops reading a name at a NUL byte, so a name holding one
    // would be checked as one path and opened as another.
    if (name.find('\0') != std::string::npos) throw Forbidden("Invalid character in path: " + name);
    const fs::path relative(name);
    if (relative.has_root_path()) throw Forbidden("Absolute paths are not allowed: " + name);
    if (escapes(relative.lexically_normal())) throw Forbidden("Path outside the projects folder: " + name);

    const fs::path joined = (policy.projects_folder / relative).lexically_normal();
    const fs::path real_folder = fs::weakly_canonical(policy.projects_folder);
    const fs::path real_target = fs::weakly_canonical(joined);
    if (escapes(real_target.lexically_relative(real_folder)))
        throw Forbidden("Path outside the projects folder: " + name);
    return joined.string();
}

std::string without_projects_folder(std::string text) {
    std::string prefix = path_policy().projects_folder.lexically_normal().string();
    if (prefix.empty()) return text;
    if (prefix.back() != fs::path::preferred_separator) prefix += fs::path::preferred_separator;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    return text;
}

}  // namespace qor::rpc4
