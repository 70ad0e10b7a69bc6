// Section forces at the two ends of a beam, in the line's local axes, as
// the forces and moments that the part of the line beyond the section
// exerts on the part before it (so N > 0 is tension and, on a horizontal
// beam whose z points down, My > 0 sags).
//
// The solver reports a beam's forces at its midpoint (see ccx_deck.h); from
// there they follow to the ends by equilibrium with the beam's uniform load
// q: N' = -qx, Vy' = -qy, Vz' = -qz, Mt' = 0, My' = Vz, Mz' = -Vy.
#pragma once

#include <array>
#include <vector>

#include "analysis_model.h"

namespace feasolve {

struct SectionForces {
  double n = 0, vy = 0, vz = 0, mt = 0, my = 0, mz = 0;
};

// `midpoint` holds the six values the solver writes for the midpoint node,
// in its order: shear along local y and z, normal force, torque, moments
// about local y and z. `load` is the beam's load per length, global.
std::array<SectionForces, 2> beam_end_forces(const AnalysisBeam& beam, Vec3 load, const std::vector<double>& midpoint);

}  // namespace feasolve
