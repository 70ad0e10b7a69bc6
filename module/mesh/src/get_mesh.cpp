/*
 * Answers a mesh request for one area: rejects mesh types other than 2 and 3, then fills
 * reply.mesh with the triangle-mesh builder for type 2 or the shell builder for type 3.
 */
#include "tessarin/model/fea/mesh/get_mesh.h"

#include <cstdlib>
#include <stdexcept>

#include <qor/log/global_log.h>

#include "shell_mesh.h"
#include "triangle_mesh.h"

namespace tessarin::model::fea {
namespace {

constexpr std::int32_t triangle_mesh_type = 2;
constexpr std::int32_t shell_mesh_type = 3;

}  // namespace

void get_mesh(const ProjectContext& project, MeshQuery request, MeshQueryResponse& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_mesh()";
    // Checked before the id is parsed, so an unsupported type fails whatever the id holds.
    if (request.mesh_type != triangle_mesh_type && request.mesh_type != shell_mesh_type)
        throw std::runtime_error("mesh_type not supported");

    // Clients send the number as typed, so "12abc" must still mean area 12.
    const int area = std::atoi(request.object_id.c_str());
    if (request.mesh_type == triangle_mesh_type)
        build_triangle_mesh(project, area, reply.mesh);
    else
        build_shell(project, area, reply.mesh);
}

}  // namespace tessarin::model::fea
