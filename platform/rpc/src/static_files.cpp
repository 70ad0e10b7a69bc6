/*
 * Maps the page's URL paths to files of one folder and reads them whole. file_name_of turns "/" or
 * "/static/<name>" into a file name. load_static_file checks that name's characters and extension
 * before it touches the file system, and it reads only regular files.
 */
#include "static_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <utility>

namespace qor::rpc4 {
namespace {

// Only the bare "/" stands for index.html; "/index.html" is not a static path.
constexpr std::string_view index_path = "/";
constexpr std::string_view static_prefix = "/static/";

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> content_types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
}};

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// A name that stays one component of the folder: no separator, no "..", no
// hidden file, and nothing a file system could read as special.
bool is_plain_file_name(std::string_view name) {
    // "app.js" passes. "../x.js" fails on '/', ".env" fails on its leading dot, and "a..js" fails
    // on "..".
    return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), is_name_character) &&
           name.find("..") == std::string_view::npos;
}

std::optional<std::string_view> content_type_of(std::string_view name) {
    for (const auto& [extension, type] : content_types)
        if (name.size() > extension.size() && name.ends_with(extension)) return type;
    return std::nullopt;
}

std::optional<std::string_view> file_name_of(std::string_view url_path) {
    if (url_path == index_path) return "index.html";
    // "/static/" yields an empty name, which is_plain_file_name refuses later.
    if (url_path.starts_with(static_prefix)) return url_path.substr(static_prefix.size());
    return std::nullopt;
}

}  // namespace

bool is_static_path(std::string_view url_path) { return file_name_of(url_path).has_value(); }

std::optional<StaticFile> load_static_file(const std::filesystem::path& folder, std::string_view url_path) {
    const auto name = file_name_of(url_path);
    if (!name || !is_plain_file_name(*name)) return std::nullopt;
    const auto content_type = content_type_of(*name);
    if (!content_type) return std::nullopt;

    const std::filesystem::path file = folder / std::string(*name);
    std::error_code error;
    // The error_code overload returns false rather than throwing; symbolic links are followed.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    StaticFile result{std::string(*content_type), {}};
    result.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only bad() is tested, since reaching the end of the file is the normal way the read stops.
    if (in.bad()) return std::nullopt;
    return result;
}

}  // namespace qor::rpc4
