// The CalculiX input deck of an analysis model: B31 beams with the
// rectangle that has the section's bending stiffnesses, S4 shells, fixed
// degrees of freedom, and one linear static step per load case.
//
// Every beam is written as two elements joined at its midpoint. The solver
// reports section forces at nodes, averaged over the elements that meet
// there and extrapolated from integration points; at a beam's own midpoint
// only its two halves meet, so that value is the beam's own, and its ends
// follow from it by equilibrium with the beam's load (beam_forces.h).
//
// Distributed loads and self-weight are gravity loads: every element gets a
// density of one mass unit per length (beams) or per area (shells), so that
// a gravity of q per element carries exactly q per length or area, in any
// direction and whatever the section's real shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis_model.h"

namespace feasolve {

// The deck's numbering: analysis nodes, then beam midpoints; beam halves,
// then shells, all from 1.
struct DeckNumbers {
  std::size_t node_count = 0;
  std::size_t beam_count = 0;
  int node(std::size_t index) const { return static_cast<int>(index) + 1; }
  int midpoint(std::size_t beam) const { return static_cast<int>(node_count + beam) + 1; }
  int first_half(std::size_t beam) const { return static_cast<int>(2 * beam) + 1; }
  int shell(std::size_t index) const { return static_cast<int>(2 * beam_count + index) + 1; }
};

enum class DeckOutput {
  expanded_nodes,  // displacements and reactions of the solid elements' nodes
  section_forces,  // beam section forces at the beam nodes
};

std::string ccx_deck(const AnalysisModel& model, DeckOutput output);

}  // namespace feasolve
