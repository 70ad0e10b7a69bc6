/*
 * Orders one line's beams into a chain by counting, per node, the beams that touch it: inner nodes
 * must have two and exactly two nodes must have one. After these checks it walks from the chosen
 * end, at each node taking the touching beam it did not arrive by, and gives each link running
 * stations along the line. Any failure sets `problem` and returns nothing.
 */
#include "line_chain.h"

#include <map>

namespace feasolve {

std::optional<std::vector<ChainLink>> chain_line(const std::vector<const StoredBeam*>& beams,
                                                 const std::function<Vec3(std::int32_t)>& position_of,
                                                 const std::optional<Vec3>& line_start, std::string& problem) {
  std::map<std::int32_t, std::vector<const StoredBeam*>> at_node;
  for (const StoredBeam* beam : beams) {
    // A beam with equal nodes or coincident positions is refused before counting, since it would
    // be listed twice at one node.
    if (beam->node0 == beam->node1 || length(position_of(beam->node1) - position_of(beam->node0)) == 0) {
      problem = "beam " + std::to_string(beam->number) + " has no length";
      return std::nullopt;
    }
    at_node[beam->node0].push_back(beam);
    at_node[beam->node1].push_back(beam);
  }
  std::vector<std::int32_t> ends;
  for (const auto& [node, touching] : at_node) {
    if (touching.size() > 2) {
      problem = "its beams branch at node " + std::to_string(node);
      return std::nullopt;
    }
    if (touching.size() == 1) ends.push_back(node);
  }
  if (ends.size() != 2) {
    problem = ends.empty() ? "its beams form a closed ring" : "its beams are not one connected chain";
    return std::nullopt;
  }
  std::int32_t node = ends[0];
  // Without a start, and on a tie, ends[0] is kept: the map iterates in node order, so that is the
  // lower number.
  if (line_start && length(position_of(ends[1]) - *line_start) < length(position_of(ends[0]) - *line_start))
    node = ends[1];

  std::vector<ChainLink> chain;
  const StoredBeam* previous = nullptr;
  double s = 0;
  // The walk is capped at the beam count; if a separate ring exists beside an open chain, the walk
  // finishes short and is refused below.
  while (chain.size() < beams.size()) {
    const auto& touching = at_node[node];
    const StoredBeam* next = touching[0] != previous ? touching[0] : touching.size() > 1 ? touching[1] : nullptr;
    if (next == nullptr || next == previous) break;
    const std::int32_t other = next->node0 == node ? next->node1 : next->node0;
    const double step = length(position_of(other) - position_of(node));
    // For example, links of lengths 2 and 3 get stations 0 to 2 and 2 to 5.
    chain.push_back({next, node, other, s, s + step});
    s += step;
    previous = next;
    node = other;
  }
  if (chain.size() != beams.size()) {
    problem = "its beams are not one connected chain";
    return std::nullopt;
  }
  return chain;
}

}  // namespace feasolve
