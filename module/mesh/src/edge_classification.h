#pragma once

#include <cstdint>
#include <vector>

#include "area_rows.h"
#include "tessarin/model/fea/mesh/outline_chaining.h"

namespace tessarin::model::fea {

// Counts the element edges of an area under their keys (smaller node number,
// larger node number): (P, Q), (Q, R), then (R, S), (S, P) for a
// quadrilateral (S >= 1) or (R, P) for a triangle. Keys counted once are
// returned as the boundary, (smaller, larger), in ascending key order; every
// other key is appended to `inner_edges` as [smaller, larger], in the same
// order.
std::vector<ChainEdge> classify_edges(const AreaElements& elements,
                                      std::vector<std::vector<std::int32_t>>& inner_edges);

}  // namespace tessarin::model::fea
