/*
 * Reorders the solver's six midpoint values into SectionForces and turns the global load into the
 * beam's local axes. It then carries both to the ends, at d = -length/2 and +length/2 from the
 * midpoint, by the equilibrium relations. The moments there pick up the shear times d and the
 * load's d²/2 term.
 */
#include "beam_forces.h"

#include <stdexcept>

namespace feasolve {

std::array<SectionForces, 2> beam_end_forces(const AnalysisBeam& beam, Vec3 load, const std::vector<double>& midpoint) {
  if (midpoint.size() < 6) throw std::runtime_error("the solver wrote fewer than six section forces for a beam");
  const SectionForces m{midpoint[2], midpoint[0], midpoint[1], midpoint[3], midpoint[4], midpoint[5]};
  const Vec3 q = beam.frame.to_local(load);
  const auto at = [&](double d) {
    return SectionForces{m.n - q.x * d,
                         m.vy - q.y * d,
                         m.vz - q.z * d,
                         m.mt,
                         m.my + m.vz * d - q.z * d * d / 2,
                         m.mz - m.vy * d + q.y * d * d / 2};
  };
  const double half = beam.length() / 2;
  return {at(-half), at(half)};
}

}  // namespace feasolve
