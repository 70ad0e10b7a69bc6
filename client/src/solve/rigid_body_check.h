// Finds the parts of a structure that its supports leave free to move as a
// rigid body: a linear solver would stop on a singular system or answer
// with meaningless numbers, so such a model is refused before it runs.
#pragma once

#include <string>
#include <vector>

#include "analysis_model.h"

namespace feasolve {

// One text per free part, naming its lowest node number and how many of its
// six rigid-body motions the supports hold. Elements join nodes rigidly;
// nodes that no element uses are not part of the structure.
std::vector<std::string> free_rigid_bodies(const AnalysisModel& model);

}  // namespace feasolve
