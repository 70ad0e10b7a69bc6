#pragma once

#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Gives the project the state of a new file: all tables replaced by empty
// ones with the version row, the default design case 1 ("default" by
// "system"), and the node views where they are missing. Throws "Creation of
// default design case failed" when that case does not get id 1.
void create_project_schema(const ProjectContext& project);

}  // namespace tessarin::model::fea
