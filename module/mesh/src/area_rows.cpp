#include "area_rows.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;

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

// Columns are read whole into vectors, which turns NULLs into zeros; the
// extractions remember where they were, and a NULL must fail the call rather
// than become node 0 or a point at the origin.
void refuse_nulls(const Poco::Data::AbstractExtractionVec& columns, std::size_t row_count) {
    for (const auto& column : columns) {
        for (std::size_t row = 0; row < row_count; ++row) {
            if (column->isNull(row)) throw Poco::InvalidAccessException("Can not convert empty value.");
        }
    }
}

}  // namespace

AreaNodes select_area_nodes(Poco::Data::Session& session, NodeQueryLayout layout, int area) {
    AreaNodes nodes;
    Poco::Data::AbstractExtractionVec columns{
        into(nodes.number), into(nodes.x), into(nodes.y), into(nodes.z)};
    Poco::Data::Statement statement(session);
    statement << (layout == NodeQueryLayout::shell ? shell_node_query : triangle_mesh_node_query),
        bind(area), bind(area), bind(area), bind(area), columns;
    statement.execute();
    refuse_nulls(columns, nodes.size());
    return nodes;
}

AreaElements select_area_elements(Poco::Data::Session& session, int area) {
    AreaElements elements;
    Poco::Data::AbstractExtractionVec columns{
        into(elements.node0), into(elements.node1), into(elements.node2), into(elements.node3)};
    Poco::Data::Statement statement(session);
    statement << element_query, bind(area), columns;
    statement.execute();
    refuse_nulls(columns, elements.size());
    return elements;
}

}  // namespace tessarin::model::fea
