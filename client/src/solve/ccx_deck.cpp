/*
 * Writes the CalculiX input as text in one pass. The analysis nodes come first, then three evenly
 * spaced inner nodes per beam, then elements, sections and materials grouped into element sets.
 * The fixed degrees of freedom follow, then one step per load case. DeckNumbers, built once from
 * the node and beam counts, gives every node, beam part and shell the same number throughout the
 * deck. Groups follow std::map key order, so the same model gives the same deck.
 */
#include "ccx_deck.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

namespace feasolve {
namespace {

// %.17g prints enough digits for the value to read back as the same double.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string triple(Vec3 v) { return number(v.x) + ", " + number(v.y) + ", " + number(v.z); }

// Beams share an element set, and so a section card, when they have the
// same section and the same local y.
using BeamGroupKey = std::tuple<std::int32_t, long long, long long, long long>;

BeamGroupKey group_key(const AnalysisBeam& beam) {
  // Local y is rounded to 1e-9 so that directions differing only by rounding noise share a key.
  const auto rounded = [](double v) { return std::llround(v * 1e9); };
  return {beam.section, rounded(beam.frame.y.x), rounded(beam.frame.y.y), rounded(beam.frame.y.z)};
}

void write_material(std::ostringstream& deck, const std::string& name, const AnalysisMaterial& material,
                    double density) {
  deck << "*MATERIAL, NAME=" << name << "\n*ELASTIC\n"
       << number(material.elasticity) << ", " << number(material.poisson) << "\n*DENSITY\n"
       << number(density) << "\n";
}

void write_elements(std::ostringstream& deck, const AnalysisModel& model, const DeckNumbers& numbers) {
  std::map<BeamGroupKey, std::vector<std::size_t>> groups;
  for (std::size_t b = 0; b < model.beams.size(); ++b) groups[group_key(model.beams[b])].push_back(b);
  int group = 0;
  for (const auto& [key, beams] : groups) {
    const std::string set = "B" + std::to_string(++group);
    deck << "*ELEMENT, TYPE=B31, ELSET=" << set << "\n";
    for (std::size_t b : beams) {
      const auto& beam = model.beams[b];
      // Part k runs from node k to node k+1 along the beam, 0 and beam_parts being the beam's own
      // end nodes; beam 0's parts are numbered 1 to 4.
      for (int k = 0; k < beam_parts; ++k) {
        const int from = k == 0 ? numbers.node(beam.start) : numbers.inner(b, k);
        const int to = k + 1 == beam_parts ? numbers.node(beam.end) : numbers.inner(b, k + 1);
        deck << numbers.part(b, k) << ", " << from << ", " << to << "\n";
      }
    }
    const AnalysisBeam& first = model.beams[beams.front()];
    // The group's beams share one section and its material, so the first stands for all. Density
    // 1/(width·height) times the rectangle's area is one mass unit per length: width 0.2 and
    // height 0.4 give density 12.5.
    write_material(deck, "M" + set, model.materials[first.material], 1.0 / (first.width * first.height));
    // The section's first extent lies along the given direction 1, its
    // second along x × 1: local y and z.
    deck << "*BEAM SECTION, ELSET=" << set << ", MATERIAL=M" << set << ", SECTION=RECT\n"
         << number(first.width) << ", " << number(first.height) << "\n"
         << triple(first.frame.y) << "\n";
  }

  std::map<std::int32_t, std::vector<std::size_t>> areas;
  for (std::size_t q = 0; q < model.shells.size(); ++q) areas[model.shells[q].area].push_back(q);
  int area_set = 0;
  for (const auto& [area, shells] : areas) {
    const std::string set = "A" + std::to_string(++area_set);
    deck << "*ELEMENT, TYPE=S4, ELSET=" << set << "\n";
    for (std::size_t q : shells) {
      deck << numbers.shell(q);
      for (std::size_t n : model.shells[q].nodes) deck << ", " << numbers.node(n);
      deck << "\n";
    }
    const AnalysisShell& first = model.shells[shells.front()];
    // Density 1/thickness gives one mass unit per area; every shell of an area has the area's
    // thickness and material.
    write_material(deck, "M" + set, model.materials[first.material], 1.0 / first.thickness);
    deck << "*SHELL SECTION, ELSET=" << set << ", MATERIAL=M" << set << "\n" << number(first.thickness) << "\n";
  }
}

void write_gravity(std::ostringstream& deck, int element, Vec3 load) {
  // A zero load writes no line; otherwise magnitude and unit direction are written, so (0, 0,
  // -0.785) becomes 0.785 along 0, 0, -1.
  const double size = length(load);
  if (size == 0) return;
  deck << element << ", GRAV, " << number(size) << ", " << triple((1.0 / size) * load) << "\n";
}

void write_step(std::ostringstream& deck, const AnalysisModel& model, const DeckNumbers& numbers, const LoadCase& lc,
                DeckOutput output) {
  deck << "*STEP\n*STATIC\n";
  // OP=NEW drops the loads of the step before: every load case stands alone.
  deck << "*CLOAD, OP=NEW\n";
  for (const NodalLoad& load : lc.nodal) {
    // Only nonzero components are written, numbered 1 to 6 as the deck's degrees of freedom.
    const double values[6] = {load.force.x, load.force.y, load.force.z, load.moment.x, load.moment.y, load.moment.z};
    for (int dof = 0; dof < 6; ++dof)
      if (values[dof] != 0) deck << numbers.node(load.node) << ", " << dof + 1 << ", " << number(values[dof]) << "\n";
  }
  deck << "*DLOAD, OP=NEW\n";
  for (std::size_t b = 0; b < model.beams.size(); ++b) {
    // Every part of a beam gets the beam's whole load per length.
    for (int k = 0; k < beam_parts; ++k) write_gravity(deck, numbers.part(b, k), lc.beam_loads[b]);
  }
  for (std::size_t q = 0; q < model.shells.size(); ++q) write_gravity(deck, numbers.shell(q), lc.shell_loads[q]);
  if (output == DeckOutput::expanded_nodes) deck << "*NODE FILE, OUTPUT=3D\nU, RF\n";
  else deck << "*NODE FILE, OUTPUT=2D\nU\n*EL FILE, SECTION FORCES\nS\n";
  deck << "*END STEP\n";
}

}  // namespace

std::string ccx_deck(const AnalysisModel& model, DeckOutput output) {
  const DeckNumbers numbers{model.nodes.size(), model.beams.size()};
  std::ostringstream deck;
  deck << "*HEADING\nfea-solve\n*NODE, NSET=NALL\n";
  for (std::size_t n = 0; n < model.nodes.size(); ++n)
    deck << numbers.node(n) << ", " << triple(model.nodes[n].position) << "\n";
  for (std::size_t b = 0; b < model.beams.size(); ++b) {
    const Vec3 start = model.nodes[model.beams[b].start].position, end = model.nodes[model.beams[b].end].position;
    for (int k = 1; k < beam_parts; ++k)
      deck << numbers.inner(b, k) << ", " << triple(start + (static_cast<double>(k) / beam_parts) * (end - start)) << "\n";
  }
  write_elements(deck, model, numbers);

  deck << "*BOUNDARY\n";
  for (std::size_t n = 0; n < model.nodes.size(); ++n)
    for (int dof = 0; dof < 6; ++dof)
      if (model.nodes[n].held[dof]) deck << numbers.node(n) << ", " << dof + 1 << ", " << dof + 1 << "\n";

  for (const LoadCase& lc : model.load_cases) write_step(deck, model, numbers, lc, output);
  return deck.str();
}

}  // namespace feasolve
