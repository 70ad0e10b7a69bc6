// The CalculiX input deck of an analysis model: B31 beams with the
// rectangle that has the section's bending stiffnesses, S4 shells, fixed
// degrees of freedom, and one linear static step per load case.
//
// Every beam is written as four elements in a row. The solver reports
// section forces at nodes, averaged over the elements that meet there and
// extrapolated from integration points; at a beam's midpoint only its two
// middle quarters meet, so that value is the beam's own, and its ends follow
// from it by equilibrium with the beam's load (beam_forces.h). The quarters
// keep the midpoint clear of the elements at a joint, whose forces the
// solver's coupling of the members there disturbs.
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

constexpr int beam_parts = 4;

// The deck's numbering: analysis nodes, then the three inner nodes of each
// beam; beam parts, then shells, all from 1.
struct DeckNumbers {
  std::size_t node_count = 0;
  std::size_t beam_count = 0;
  int node(std::size_t index) const { return static_cast<int>(index) + 1; }
  // The k-th node along the beam, 0 and beam_parts being its ends.
  int inner(std::size_t beam, int k) const { return static_cast<int>(node_count + (beam_parts - 1) * beam) + k; }
  int midpoint(std::size_t beam) const { return inner(beam, beam_parts / 2); }
  int part(std::size_t beam, int k) const { return static_cast<int>(beam_parts * beam) + k + 1; }
  int shell(std::size_t index) const { return static_cast<int>(beam_parts * beam_count + index) + 1; }
};

enum class DeckOutput {
  expanded_nodes,  // displacements and reactions of the solid elements' nodes
  section_forces,  // beam section forces at the beam nodes
};

std::string ccx_deck(const AnalysisModel& model, DeckOutput output);

}  // namespace feasolve
