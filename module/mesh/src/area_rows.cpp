/*
 * Reads one area's mesh rows through prepared statements: the distinct nodes that the area's quad
 * rows use, with their coordinates, and the quad rows' four corner numbers. Each reader binds the
 * area number to every placeholder and copies each returned row column by column into parallel
 * vectors. Node numbers go through node_number_at, so a NULL number fails the read.
 */
#include "area_rows.h"

#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {
namespace {

// Each branch pairs a quad number with one corner column, so the union keeps a corner shared by
// different quads; distinct then leaves each node number once. A triangle's node3 value joins the
// set too.
const char* const shell_node_query =
    "select number, x, y, z from node where number in\n"
    "(\n"
    " select distinct(node0) as number from\n"
    " (\n"
    "  select number, node0 from quad where area = ?\n"
    "  union\n"
    "  select number, node1 from quad where area = ?\n"
    "  union\n"
    "  select number, node2 from quad where area = ?\n"
    "  union\n"
    "  select number, node3 from quad where area = ?\n"
    " )\n"
    ")\n";

const char* const triangle_mesh_node_query =
    "\n"
    "select number, x, y, z from node where number in\n"
    "(\n"
    "   select distinct(node0) as number from\n"
    "   (\n"
    "   select number, node0 from quad where area = ?\n"
    "   union\n"
    "   select number, node1 from quad where area = ?\n"
    "   union\n"
    "   select number, node2 from quad where area = ?\n"
    "   union\n"
    "   select number, node3 from quad where area = ?\n"
    "   )\n"
    ")\n";

const char* const element_query = "select node0, node1, node2, node3 from quad where area = ?";

// Node numbers are narrowed to their low 32 bits, as an integer read into an
// int32; a NULL must fail the call rather than become node 0 or a point at
// the origin.
std::int32_t node_number_at(const PreparedStatement& rows, int column) {
    require_value(rows, column);
    return static_cast<std::int32_t>(rows.column_int64(column));
}

}  // namespace

AreaNodes select_area_nodes(const ProjectContext& project, NodeQueryLayout layout, int area) {
    AreaNodes nodes;
    PreparedStatement select(project, layout == NodeQueryLayout::shell ? shell_node_query : triangle_mesh_node_query);
    // Four placeholders, one per corner column, all given the same area.
    select.bind_all(area, area, area, area);
    while (select.next_row()) {
        // All four vectors grow together, so index i in each of them describes the same node row.
        nodes.number.push_back(node_number_at(select, 0));
        nodes.x.push_back(number_at(select, 1));
        nodes.y.push_back(number_at(select, 2));
        nodes.z.push_back(number_at(select, 3));
    }
    return nodes;
}

AreaElements select_area_elements(const ProjectContext& project, int area) {
    AreaElements elements;
    PreparedStatement select(project, element_query);
    select.bind_all(area);
    // One row per quad; node3 is copied as stored, so a triangle keeps its marker value.
    while (select.next_row()) {
        elements.node0.push_back(node_number_at(select, 0));
        elements.node1.push_back(node_number_at(select, 1));
        elements.node2.push_back(node_number_at(select, 2));
        elements.node3.push_back(node_number_at(select, 3));
    }
    return elements;
}

}  // namespace tessarin::model::fea
