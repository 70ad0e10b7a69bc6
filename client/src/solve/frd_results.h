// Reads the solver's result file (.frd, ASCII): node coordinates and, per
// step, the nodal result blocks by name (DISP, FORC, STRESS).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vec3.h"

namespace feasolve {

using NodeValues = std::map<int, std::vector<double>>;  // node -> components

struct FrdResults {
  std::map<int, Vec3> coordinates;
  // Per step (from 0), block name -> values. Every step of a static run
  // writes the same blocks once, so the n-th block of a name is step n's.
  std::vector<std::map<std::string, NodeValues>> steps;

  // Throws std::runtime_error naming the block when a step lacks it.
  const NodeValues& block(std::size_t step, const std::string& name) const;
};

// Throws std::runtime_error for text that is not a result file.
FrdResults read_frd(const std::string& text);

}  // namespace feasolve
