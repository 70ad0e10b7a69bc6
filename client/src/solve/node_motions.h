// Node results from the solver's expanded solids: the solver turns every
// beam and shell into solid elements whose nodes lie around the original
// node (the corners of the beam's rectangle, the two faces of the shell) and
// reports only translations there. A node's rotation is the rigid rotation
// that best fits the motion of its solid nodes; its support reactions are
// the sums of their reaction forces and of the moments of those forces
// about the node.
#pragma once

#include <vector>

#include "analysis_model.h"
#include "frd_results.h"

namespace feasolve {

struct NodeMotion {
  Vec3 displacement, rotation;  // global
  Vec3 force, moment;           // support reaction, global
};

// Per load case, per analysis node. `expanded` is the result of the deck
// written with DeckOutput::expanded_nodes. A shell node's rotation about
// its normal is 0: shells have no stiffness for it.
std::vector<std::vector<NodeMotion>> node_motions(const AnalysisModel& model, const FrdResults& expanded);

}  // namespace feasolve
