#pragma once

#include "project_service_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Builds the drawing mesh of one structural area from its quad rows:
// mesh_type 3 a shell over shared vertices, 2 a triangle mesh with unshared
// vertices, outline loops and inner edges. Appends to the reply's mesh and
// writes nothing to the database. Any other mesh_type throws
// std::runtime_error "mesh_type not supported"; an element naming a node that
// is not stored throws std::out_of_range and leaves the reply as it was.
void get_mesh(const ProjectContext& project, MeshQuery request, MeshQueryResponse& reply);

}  // namespace tessarin::model::fea
