#pragma once

#include "project_service_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Draws every structural line (entities of type 1) as a solid: the outline of
// the member's start section swept along each straight piece of the line,
// closed all round and capped at both ends, appended to the reply's vertices
// as plain triangles, three vertices each.
// Nothing else in the mesh is touched and nothing is written.
//
// A mesh_type other than 2 throws std::runtime_error "mesh_type not
// supported" before anything is read. A member whose start profile names no
// stored section ends the call with std::out_of_range "invalid map<K, T>
// key"; every other defect of a line is logged and leaves out only the curve
// it concerns.
void get_mesh_for_beams(const ProjectContext& project, MeshQuery request, MeshQueryResponse& reply);

}  // namespace tessarin::model::fea
