#pragma once

#include <cstdint>
#include <vector>

namespace tessarin::model::fea {

// An edge as a chain holds it: it runs from `from` to `to`.
struct ChainEdge {
    std::int32_t from;
    std::int32_t to;

    bool operator==(const ChainEdge&) const = default;
};

// Chains the boundary edges of an area (edges used by one element, in
// ascending key order) into closed loops of node numbers.
//
// The chaining is defined as a scan: start a chain with the last edge of the
// list; then repeatedly take the remaining edge nearest the end of the list
// that touches the chain's last or first node, and join it (after the last
// node if it starts or ends there, else before the first node); once the
// chain closes, it becomes a loop and the next chain starts from the last
// remaining edge. A chain that no remaining edge touches (a node with an odd
// number of boundary edges) is dropped and a new one started the same way, so
// the procedure always ends; an open chain left when the list runs out is
// dropped too. A loop lists the first node of every chain edge in order.
//
// Viewers rely on that exact order, so this must agree with the scan edge for
// edge; it finds each candidate through per-node lists of positions instead
// of rescanning, which keeps areas with thousands of openings fast.
std::vector<std::vector<std::int32_t>> chain_outlines(const std::vector<ChainEdge>& boundary);

}  // namespace tessarin::model::fea
