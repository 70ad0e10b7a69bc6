#pragma once

#include "geometry_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// One vertex per node of the area and one face per element over them.
void build_shell(const ProjectContext& project, int area, geometry::Mesh& mesh);

}  // namespace tessarin::model::fea
