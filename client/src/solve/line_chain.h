// The beams of one structural line in the order the line runs, with their
// stations: results are reported along the line, and a beam stored from its
// far end to its near end is turned round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stored_model.h"

namespace feasolve {

struct ChainLink {
  const StoredBeam* beam = nullptr;
  std::int32_t first = 0, second = 0;  // its nodes in the line's direction
  double s_first = 0, s_second = 0;
};

// `position_of` gives a node's position. The chain starts at the end nearer
// to `line_start` when the line's geometry gives one, else at the end with
// the lower node number. Returns nothing and sets `problem` when the beams
// do not form one unbranched, open chain of beams of non-zero length.
std::optional<std::vector<ChainLink>> chain_line(const std::vector<const StoredBeam*>& beams,
                                                 const std::function<Vec3(std::int32_t)>& position_of,
                                                 const std::optional<Vec3>& line_start, std::string& problem);

}  // namespace feasolve
