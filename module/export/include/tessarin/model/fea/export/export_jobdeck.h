#pragma once

#include "project_service_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Writes the project's input decks for the external programs and appends
// them to the reply, in this order: the cross-section deck (P + "_qrs.dat"),
// the meshing deck (P + "_msh.dat", only when `with_mesh` is set) and the
// master file that includes both (P + ".dat"), where P is the project name.
// Only reads the database. Either every file is appended or, when reading or
// decoding fails, none.
void export_jobdeck(const ProjectContext& project, ExportJobdeckRequest request, JobdeckFiles& reply);

}  // namespace tessarin::model::fea
