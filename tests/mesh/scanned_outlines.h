// The outline chaining done the plain way, by scanning the remaining boundary
// edges from the end for every edge added, and the edge counting done with an
// ordered map: slow, but simple enough to check by reading. The fast versions
// must agree with these edge for edge.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tessarin/model/fea/mesh/outline_chaining.h"

namespace tessarin::test {

using Element = std::array<std::int32_t, 4>;  // node0..node3; node3 < 1 is a triangle

struct ScannedEdges {
    std::vector<model::fea::ChainEdge> boundary;
    std::vector<std::vector<std::int32_t>> inner;
};

ScannedEdges count_edges(const std::vector<Element>& elements);

std::vector<std::vector<std::int32_t>> scanned_outlines(std::vector<model::fea::ChainEdge> boundary);

}  // namespace tessarin::test
