#include "tessarin/model/fea/model/entities.h"

namespace tessarin::model::fea {

std::string normalize_guid(const std::string& text) {
    static const std::string marker = "guid:128:";
    // A marker further in is kept: cutting nine characters off the front of
    // such a text would mangle a guid that is not marked at all.
    const std::size_t start = text.starts_with(marker) ? marker.size() : 0;
    const std::size_t last_kept = text.find_last_not_of(' ');
    const std::size_t end = last_kept == std::string::npos ? 0 : last_kept + 1;
    if (end <= start) return {};
    return text.substr(start, end - start);
}

}  // namespace tessarin::model::fea
