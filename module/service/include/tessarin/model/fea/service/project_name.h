#pragma once

#include <string>

namespace tessarin::model::fea {

// The name the input decks give a project: the last element of its database
// path without the extension, which runs from the element's last dot. "." and
// ".." and names without a dot are kept whole, so ".db" gives "".
std::string project_name_of(const std::string& filename);

}  // namespace tessarin::model::fea
