/*
 * Lists project files by walking the folder recursively. It skips hidden entries and does not
 * descend into hidden folders. It also skips links, anything that is not a regular file, and
 * SQLite companion names. The result is a sorted list of names relative to the folder, in generic
 * form. One error_code serves the whole walk: any failure ends it and throws OperationFailed.
 */
#include "project_files.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {
namespace fs = std::filesystem;

namespace {

bool is_hidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

bool is_companion_file(const std::string& name) {
    constexpr std::array<std::string_view, 3> suffixes = {"-journal", "-wal", "-shm"};
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return name.ends_with(s); });
}

}  // namespace

std::vector<std::string> project_files(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return names;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (is_hidden(it->path())) {
            // Keeps the iterator out of a hidden folder, so nothing below it is listed.
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
        std::string name = it->path().lexically_relative(folder).generic_string();
        // Only the ending is checked, so "a.db-wal" and any other name ending in one of these
        // suffixes is left out.
        if (!is_companion_file(name)) names.push_back(std::move(name));
    }
    if (error) throw OperationFailed("Cannot list the projects folder: " + error.message());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qor::rpc4
