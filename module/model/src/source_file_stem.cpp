#include "source_file_stem.h"

namespace tessarin::model::fea {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text after the root name and the last separator. A drive ("C:") or a
// network server ("\\server") is part of the root, never a file name.
std::string_view file_name(std::string_view path) {
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
        path.remove_prefix(2);
    } else if (path.size() > 2 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2])) {
        const std::size_t end_of_server = path.find_first_of("\\/", 2);
        if (end_of_server == std::string_view::npos) return {};
        path.remove_prefix(end_of_server);
    }
    const std::size_t last_separator = path.find_last_of("\\/");
    return last_separator == std::string_view::npos ? path : path.substr(last_separator + 1);
}

}  // namespace

std::string source_file_stem(std::string_view source) {
    std::string_view name = file_name(source);
    // What follows a colon names a stream of the file, not the file.
    name = name.substr(0, name.find(':'));
    if (name == "." || name == "..") return std::string(name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace tessarin::model::fea
