#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The nodes an area's elements use, one column per vector, in the order the
// database returned them: that order decides the vertex positions.
struct AreaNodes {
    std::vector<std::int32_t> number;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;

    std::size_t size() const { return number.size(); }
};

// The area's quad rows, in query order; node3 < 1 marks a triangle.
struct AreaElements {
    std::vector<std::int32_t> node0;
    std::vector<std::int32_t> node1;
    std::vector<std::int32_t> node2;
    std::vector<std::int32_t> node3;

    std::size_t size() const { return node0.size(); }
};

// The two builders ask for the same nodes with differently laid out texts;
// both texts are kept as they are so that statement traces stay recognisable.
enum class NodeQueryLayout { shell, triangle_mesh };

// A NULL in any column fails like reading an empty value does elsewhere:
// Poco::InvalidAccessException "Can not convert empty value.".
AreaNodes select_area_nodes(const ProjectContext& project, NodeQueryLayout layout, int area);
AreaElements select_area_elements(const ProjectContext& project, int area);

}  // namespace tessarin::model::fea
