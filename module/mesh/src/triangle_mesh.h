#pragma once

#include "geometry_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Every element split into triangles with vertices of their own, for
// wire-frame drawing, with the area's outline loops and inner edges.
void build_triangle_mesh(const ProjectContext& project, int area, geometry::Mesh& mesh);

}  // namespace tessarin::model::fea
