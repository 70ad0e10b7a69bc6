#include "triangle_mesh.h"

#include <algorithm>

#include <qor/log/global_log.h>

#include "area_rows.h"
#include "edge_classification.h"
#include "node_table.h"
#include "output_room.h"

namespace tessarin::model::fea {
namespace {

// The node rows of every triangle corner, three per triangle: P, Q, R, and
// for a quadrilateral (S >= 1) also R, S, P, so that both triangles share the
// diagonal P-R. Only these corners are looked up, so a triangle's S (< 1)
// never has to exist.
std::vector<std::uint32_t> corner_rows(const AreaElements& elements, const NodeTable& row_of) {
    std::vector<std::uint32_t> corners;
    corners.reserve(6 * elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::uint32_t p = row_of.at(elements.node0[i]);
        const std::uint32_t q = row_of.at(elements.node1[i]);
        const std::uint32_t r = row_of.at(elements.node2[i]);
        corners.insert(corners.end(), {p, q, r});
        if (elements.node3[i] >= 1) corners.insert(corners.end(), {r, row_of.at(elements.node3[i]), p});
    }
    return corners;
}

// Vertices are never shared, so wire-frame drawing can tell every edge of a
// triangle apart by the barycentric coordinates; the middle corner's weight
// of 1 hides the edge opposite it, the diagonal of a quadrilateral.
void append_triangles(const AreaNodes& nodes, const std::vector<std::uint32_t>& corners,
                      geometry::Mesh& mesh) {
    reserve_output(mesh.vertices, corners.size());
    reserve_output(mesh.baryo, corners.size());
    reserve_output(mesh.edge_exclude, corners.size());
    for (std::uint32_t row : corners) mesh.vertices.push_back({nodes.x[row], nodes.y[row], nodes.z[row]});
    for (std::size_t triangle = 0; triangle < corners.size() / 3; ++triangle) {
        mesh.baryo.insert(mesh.baryo.end(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        mesh.edge_exclude.insert(mesh.edge_exclude.end(), {0, 1, 0});
    }
}

// Each node used as a corner lists the vertices made for it, ascending.
// Entries are created in key order with the end as hint, so the ordered map
// is filled in linear time.
void append_node_to_vertices(const AreaNodes& nodes, const std::vector<std::uint32_t>& corners,
                             std::size_t first_vertex, geometry::Mesh& mesh) {
    std::vector<std::uint32_t> uses(nodes.size(), 0);
    for (std::uint32_t row : corners) ++uses[row];
    std::vector<std::uint32_t> used_rows;
    for (std::uint32_t row = 0; row < nodes.size(); ++row)
        if (uses[row] > 0) used_rows.push_back(row);
    std::sort(used_rows.begin(), used_rows.end(),
              [&](std::uint32_t a, std::uint32_t b) { return nodes.number[a] < nodes.number[b]; });

    std::vector<std::vector<std::uint32_t>*> list_of(nodes.size(), nullptr);
    for (std::uint32_t row : used_rows) {
        auto& list = mesh.node_to_vertices.try_emplace(mesh.node_to_vertices.end(), nodes.number[row])->second;
        list.reserve(list.size() + uses[row]);
        list_of[row] = &list;
    }
    for (std::size_t k = 0; k < corners.size(); ++k)
        list_of[corners[k]]->push_back(static_cast<std::uint32_t>(first_vertex + k));
}

}  // namespace

void build_triangle_mesh(const ProjectContext& project, int area, geometry::Mesh& mesh) {
    QOR_LOG(qor::log::info) << project.instance_id << ": select nodes for area " << area;
    const AreaNodes nodes = select_area_nodes(project, NodeQueryLayout::triangle_mesh, area);
    QOR_LOG(qor::log::info) << project.instance_id << ": copying";
    NodeTable row_of(nodes.size());
    for (std::size_t row = 0; row < nodes.size(); ++row)
        row_of.assign(nodes.number[row], static_cast<std::uint32_t>(row));
    QOR_LOG(qor::log::info) << project.instance_id << ": copy done";

    QOR_LOG(qor::log::info) << project.instance_id << ": select quads for area " << area;
    const AreaElements elements = select_area_elements(project, area);
    QOR_LOG(qor::log::info) << project.instance_id << ": copying";
    QOR_LOG(qor::log::info) << project.instance_id << ": done";

    QOR_LOG(qor::log::info) << project.instance_id << ": create mesh (node_no_to_pos.size() = " << row_of.size() << ")";
    // Resolved before anything is appended, so that an element naming a
    // missing node leaves the reply as it was.
    const std::vector<std::uint32_t> corners = corner_rows(elements, row_of);
    const std::size_t first_vertex = mesh.vertices.size();
    append_triangles(nodes, corners, mesh);
    append_node_to_vertices(nodes, corners, first_vertex, mesh);

    QOR_LOG(qor::log::info) << project.instance_id << ": create outlines";
    const std::vector<ChainEdge> boundary = classify_edges(elements, mesh.inner_edges);
    for (auto& loop : chain_outlines(boundary)) {
        QOR_LOG(qor::log::info) << project.instance_id << ": finished loop";
        mesh.outlines.push_back(std::move(loop));
    }
    QOR_LOG(qor::log::info) << project.instance_id << ": created mesh with " << mesh.vertices.size() << " vertices, from "
               << row_of.size() << " nodes.";
}

}  // namespace tessarin::model::fea
