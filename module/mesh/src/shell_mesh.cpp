#include "shell_mesh.h"

#include <qor/log/global_log.h>

#include "area_rows.h"
#include "node_table.h"
#include "output_room.h"

namespace tessarin::model::fea {
namespace {

// The shell also takes a quadrilateral that closes back onto its first node
// as a triangle, unlike the triangle mesh.
bool is_shell_triangle(std::int32_t node0, std::int32_t node3) { return node3 < 1 || node3 == node0; }

}  // namespace

void build_shell(const ProjectContext& project, int area, geometry::Mesh& mesh) {
    QOR_LOG(qor::log::info) << project.instance_id << ": select nodes for area " << area;
    const AreaNodes nodes = select_area_nodes(project, NodeQueryLayout::shell, area);
    QOR_LOG(qor::log::info) << project.instance_id << ": copying";
    // A node's row position is its vertex position.
    NodeTable vertex_of(nodes.size());
    for (std::size_t row = 0; row < nodes.size(); ++row)
        vertex_of.assign(nodes.number[row], static_cast<std::uint32_t>(row));
    QOR_LOG(qor::log::info) << project.instance_id << ": copy done";

    QOR_LOG(qor::log::info) << project.instance_id << ": select quads for area " << area;
    const AreaElements elements = select_area_elements(project, area);
    QOR_LOG(qor::log::info) << project.instance_id << ": copying";
    // Faces are resolved before anything is appended, so that an element
    // naming a missing node leaves the reply as it was.
    std::vector<std::uint32_t> faces;
    faces.reserve(5 * elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const bool triangle = is_shell_triangle(elements.node0[i], elements.node3[i]);
        faces.push_back(triangle ? 3 : 4);
        faces.push_back(vertex_of.at(elements.node0[i]));
        faces.push_back(vertex_of.at(elements.node1[i]));
        faces.push_back(vertex_of.at(elements.node2[i]));
        if (!triangle) faces.push_back(vertex_of.at(elements.node3[i]));
    }

    reserve_output(mesh.vertices, nodes.size());
    for (std::size_t row = 0; row < nodes.size(); ++row)
        mesh.vertices.push_back({nodes.x[row], nodes.y[row], nodes.z[row]});
    mesh.indices.insert(mesh.indices.end(), faces.begin(), faces.end());
    QOR_LOG(qor::log::info) << project.instance_id << ": done";
    QOR_LOG(qor::log::info) << project.instance_id << ": created shell with " << mesh.vertices.size() << " vertices.";
}

}  // namespace tessarin::model::fea
