#pragma once

#include <string>

#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The cross-section program's deck: a fixed header, then one section per row
// of cross_section in the order the database returns them, each drawn as the
// same 0.5 by 0.5 square under the row's number and name, in a file that
// defines the project's name.
std::string section_deck(const ProjectContext& project);

}  // namespace tessarin::model::fea
