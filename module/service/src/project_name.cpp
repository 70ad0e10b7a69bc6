/*
 * Derives a project's name from its file path by dropping the last extension.
 */
#include "tessarin/model/fea/service/project_name.h"

#include <filesystem>

namespace tessarin::model::fea {

std::string project_name_of(const std::string& filename) {
    std::string element = std::filesystem::path(filename).filename().string();
    if (element == "." || element == "..") return element;
    // "a/b.tar.gz" gives "b.tar"; with no dot, rfind returns npos and the whole element is kept.
    return element.substr(0, element.rfind('.'));
}

}  // namespace tessarin::model::fea
