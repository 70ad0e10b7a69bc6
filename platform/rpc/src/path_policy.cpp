#include "qor/rpc4/path_policy.h"

#include <mutex>

#include "link_target.h"
#include "qor/rpc4/errors.h"

namespace qor::rpc4 {
namespace fs = std::filesystem;

namespace {

std::mutex policy_mutex;
PathPolicy current_policy;

bool escapes(const fs::path& relative) {
    return relative.empty() || *relative.begin() == "..";
}

const char* kind_of(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        default: return "of an unknown kind";
    }
}

// Opening anything but a regular file would make the database library wait:
// a folder for its whole login timeout, a FIFO for a writer that never comes.
// A link to nothing would have a new project created wherever it points.
void refuse_what_cannot_be_a_project(const fs::path& path, const std::string& name) {
    if (!path.has_filename()) throw Unprocessable("Not a file name: " + name);
    std::error_code unreadable;
    if (!fs::exists(fs::symlink_status(path, unreadable))) return;  // a new project
    const fs::file_type type = fs::status(path, unreadable).type();
    if (type == fs::file_type::not_found) throw Unprocessable("Link to a missing file: " + name);
    if (type != fs::file_type::regular)
        throw Unprocessable("Not a regular file (" + std::string(kind_of(type)) + "): " + name);
}

fs::path inside_the_folder(const std::string& name, const fs::path& folder) {
    // The file system stops reading a name at a NUL byte, so a name holding one
    // would be checked as one path and opened as another.
    if (name.find('\0') != std::string::npos) throw Forbidden("Invalid character in path: " + name);
    const fs::path relative(name);
    if (relative.has_root_path()) throw Forbidden("Absolute paths are not allowed: " + name);
    if (escapes(relative.lexically_normal())) throw Forbidden("Path outside the projects folder: " + name);

    fs::path joined = (folder / relative).lexically_normal();
    if (escapes(link_target(joined).lexically_relative(link_target(folder))))
        throw Forbidden("Path outside the projects folder: " + name);
    return joined;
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
    const std::string name(requested);
    if (name.empty()) return name;
    const fs::path path = policy.allow_any_path ? fs::path(name) : inside_the_folder(name, policy.projects_folder);
    refuse_what_cannot_be_a_project(path, name);
    return path.string();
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
