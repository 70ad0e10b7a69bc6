#include "url_path.h"

namespace qor::rpc4 {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view without_scheme_and_authority(std::string_view target) {
    const auto scheme_end = target.find("://");
    if (scheme_end == std::string_view::npos || target.substr(0, scheme_end).find('/') != std::string_view::npos)
        return target;
    const auto path_start = target.find('/', scheme_end + 3);
    return path_start == std::string_view::npos ? std::string_view("/") : target.substr(path_start);
}

}  // namespace

std::optional<std::string> url_path(std::string_view target) {
    std::string_view raw = without_scheme_and_authority(target);
    raw = raw.substr(0, raw.find_first_of("?#"));
    std::string path;
    path.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            path += raw[i];
            continue;
        }
        // "%4" at the end is null; "%41" decodes to 'A'. A decoded "%2F" becomes a plain '/'.
        if (i + 2 >= raw.size()) return std::nullopt;
        const int high = hex_value(raw[i + 1]);
        const int low = hex_value(raw[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

}  // namespace qor::rpc4
