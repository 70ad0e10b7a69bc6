#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qor::rpc4 {

struct StaticFile {
    std::string content_type;
    std::string body;
};

// Whether a request path belongs to the page rather than to the RPC routes:
// "/" and everything under "/static/".
bool is_static_path(std::string_view url_path);

// The file of `folder` that a static path names: "/" is index.html and
// "/static/<name>" is <name>. Nothing but a plain file name of letters,
// digits, '_', '-' and '.', not starting with '.', with an extension of a
// known content type is looked up, so no request can reach a file outside
// the folder or one the page does not consist of. Null when there is no
// such file.
std::optional<StaticFile> load_static_file(const std::filesystem::path& folder, std::string_view url_path);

}  // namespace qor::rpc4
