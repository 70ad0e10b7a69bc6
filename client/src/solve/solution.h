// Solving an analysis model: the decks, the solver runs and what their
// results mean for the model's nodes and beams. Nothing here talks to the
// server.
#pragma once

#include <array>
#include <vector>

#include "analysis_model.h"
#include "beam_forces.h"
#include "node_motions.h"

namespace feasolve {

struct Solution {
  std::vector<std::vector<NodeMotion>> nodes;                    // per load case, per node
  std::vector<std::vector<std::array<SectionForces, 2>>> beams;  // per load case, per beam: start, end
};

// Throws SolverFailed with the solver's message, also when it returns
// numbers that are not finite.
Solution solve(const AnalysisModel& model);

}  // namespace feasolve
