/*
 * Turns the stored model and the setup into an AnalysisModel, collecting every problem it meets
 * instead of stopping at the first, and throws ModelRefused with all of them if any remain. A
 * Builder walks the stored data in a fixed order. Nodes get indices first, and sections, lines and
 * areas are indexed by number. Then beams, shells, supports and load cases are added, each looking
 * up nodes and materials through the Builder's shared maps. Elements and loads refer to nodes and
 * materials by their index in the model's vectors, not by stored number.
 */
#include "analysis_model.h"

#include <cmath>
#include <map>
#include <set>

#include "line_chain.h"
#include "model_refused.h"
#include "rigid_body_check.h"
#include "stored_units.h"

namespace feasolve {
namespace {

// A node lies at a structural point's position when it is this close (m).
constexpr double point_tolerance = 1e-3;

std::string str(std::int32_t number) { return std::to_string(number); }

class Builder {
 public:
  // Keeps references to both inputs, so they must outlive the Builder; build_analysis uses it as a
  // temporary within one call.
  Builder(const StoredModel& stored, const Setup& setup) : stored_(stored), setup_(setup) {}

  AnalysisModel build() {
    // Nodes come first, since every element, support and load looks nodes up through node_index_.
    add_nodes();
    // A number stored twice is reported and the first entry kept, because emplace leaves an
    // existing key untouched.
    for (const auto& s : stored_.sections)
      if (!sections_.emplace(s.number, &s).second) problem("section " + str(s.number) + " is stored twice");
    for (const auto& l : stored_.lines)
      if (!lines_.emplace(l.number, &l).second) problem("line " + str(l.number) + " is stored twice");
    for (const auto& a : stored_.areas)
      if (!areas_.emplace(a.number, &a).second) problem("area " + str(a.number) + " is stored twice");
    add_beams();
    add_shells();
    if (stored_.beams.empty() && stored_.quads.empty()) problem("the project has no beams and no quads to solve");
    add_supports();
    add_load_cases();
    // The rigid-body check runs only on a model that passed every other check, so refused
    // elements, supports or loads are reported without it.
    if (problems_.empty()) {
      for (auto& text : free_rigid_bodies(model_)) problem(std::move(text));
    }
    if (!problems_.empty()) throw ModelRefused(problems_);
    return std::move(model_);
  }

 private:
  void problem(std::string text) { problems_.push_back(std::move(text)); }

  // A node's index is its position in model_.nodes; a duplicate number is reported and skipped, so
  // indices stay dense and the first entry wins.
  void add_nodes() {
    for (const auto& node : stored_.nodes) {
      if (!node_index_.emplace(node.number, model_.nodes.size()).second) {
        problem("node " + str(node.number) + " is stored twice");
        continue;
      }
      model_.nodes.push_back({node.number, node.position, {}});
    }
  }

  // Looks up a node's index by stored number; a missing node adds one problem naming `user` and
  // yields nothing, so callers test has_value before use.
  std::optional<std::size_t> node(std::int32_t number, const std::string& user) {
    const auto found = node_index_.find(number);
    if (found != node_index_.end()) return found->second;
    problem(user + ": node " + str(number) + " is not stored");
    return std::nullopt;
  }

  // The material of a section or an area, by its name in the setup; each
  // material is checked and converted once.
  std::optional<std::size_t> material(const std::map<std::int32_t, std::string>& names, std::int32_t number,
                                      const std::string& user, const char* setup_key) {
    const auto named = names.find(number);
    if (named == names.end()) {
      problem(user + ": the setup gives it no material (materials." + setup_key + "." + str(number) + ")");
      return std::nullopt;
    }
    const std::string& name = named->second;
    // A hit returns the index already in model_.materials; only names that converted are cached.
    if (const auto known = material_index_.find(name); known != material_index_.end()) return known->second;
    const StoredMaterial* found = nullptr;
    int count = 0;
    // The name must match exactly one stored material; none and several are both refused, told
    // apart by count.
    for (const auto& m : stored_.materials)
      if (m.name == name) found = &m, ++count;
    if (count != 1) {
      problem(user + ": material \"" + name + "\" is " + (count == 0 ? "not in the project" : "stored more than once"));
      return std::nullopt;
    }
    const auto converted = to_analysis_material(*found);
    if (!converted.problem.empty()) {
      problem("material \"" + name + "\": " + converted.problem);
      return std::nullopt;
    }
    // The index is recorded before the push, so it equals the new material's position.
    material_index_[name] = model_.materials.size();
    model_.materials.push_back(converted.material);
    return model_.materials.size() - 1;
  }

  const StoredSection* section(std::int32_t number, const std::string& user) {
    const auto found = sections_.find(number);
    if (found == sections_.end()) {
      problem(user + ": its cross section " + str(number) + " is not stored");
      return nullptr;
    }
    const StoredSection& s = *found->second;
    // The negated conjunction also refuses NaN values, since every comparison with NaN is false.
    if (!(s.area > 0 && s.iy > 0 && s.iz > 0)) {
      problem("section " + str(number) + ": needs positive area, iy and iz (has " + std::to_string(s.area) + ", " +
              std::to_string(s.iy) + ", " + std::to_string(s.iz) + ")");
      return nullptr;
    }
    // The product moment must be negligible against the geometric mean of iy and iz: with iy =
    // 4e-4 and iz = 1e-4, |iyz| may be at most 2e-10.
    if (std::abs(s.iyz) > 1e-6 * std::sqrt(s.iy * s.iz)) {
      problem("section " + str(number) + ": iyz is not 0; sections are taken in their principal axes");
      return nullptr;
    }
    return &s;
  }

  void add_beams() {
    // std::map walks the line numbers in ascending order, so the beams of one line become
    // consecutive entries in model_.beams.
    std::map<std::int32_t, std::vector<const StoredBeam*>> by_line;
    for (const auto& beam : stored_.beams) by_line[beam.line].push_back(&beam);
    for (const auto& [number, beams] : by_line) add_line(number, beams);
  }

  void add_line(std::int32_t number, const std::vector<const StoredBeam*>& beams) {
    const std::string user = "line " + str(number) + " (beam " + str(beams.front()->number) + ")";
    const auto line = lines_.find(number);
    if (line == lines_.end()) {
      problem("beam " + str(beams.front()->number) + ": its structural line " + str(number) + " is not stored");
      return;
    }
    const StoredLine& stored_line = *line->second;
    // A start profile of 0 or less means no section; an end profile of 0 or less is taken as equal
    // to the start.
    if (stored_line.start_profile <= 0) {
      problem(user + ": no cross section (the line has no member or its profile is 0)");
      return;
    }
    if (stored_line.end_profile > 0 && stored_line.end_profile != stored_line.start_profile) {
      problem(user + ": its sections differ at start and end (" + str(stored_line.start_profile) + ", " +
              str(stored_line.end_profile) + "); tapered members are not supported");
      return;
    }
    bool nodes_known = true;
    for (const StoredBeam* beam : beams) {
      const std::string who = "beam " + str(beam->number);
      // nodes_known is the last operand so that a failure on an earlier beam does not stop later
      // beams' nodes being looked up and reported; within one beam, a missing node0 skips node1 by
      // short-circuit.
      nodes_known = node(beam->node0, who).has_value() && node(beam->node1, who).has_value() && nodes_known;
    }
    // The section and material are checked even when nodes are missing, so their problems appear
    // in the same refusal.
    const StoredSection* s = section(stored_line.start_profile, user);
    const auto m = material(setup_.section_materials, stored_line.start_profile,
                            "section " + str(stored_line.start_profile), "sections");
    if (!nodes_known || s == nullptr || !m) return;

    std::string chain_problem;
    // node_index_.at cannot miss here because every beam node was found above; an empty result
    // carries its reason in chain_problem.
    const auto chain = chain_line(
        beams, [&](std::int32_t n) { return model_.nodes[node_index_.at(n)].position; }, stored_line.start,
        chain_problem);
    if (!chain) {
      problem("line " + str(number) + ": " + chain_problem);
      return;
    }
    // These are the sides of the rectangle with the same iz and iy: for a b×h rectangle iy =
    // b·h³/12 and iz = h·b³/12, and 12·iz^1.5/√iy reduces to b⁴. With b = 0.2 and h = 0.4, iy ≈
    // 1.067e-3 and iz ≈ 2.667e-4, and width gives 0.2, height 0.4.
    const double width = std::pow(12 * std::pow(s->iz, 1.5) / std::sqrt(s->iy), 0.25);
    const double height = std::pow(12 * std::pow(s->iy, 1.5) / std::sqrt(s->iz), 0.25);
    for (const ChainLink& link : *chain) {
      AnalysisBeam beam;
      beam.number = link.beam->number;
      beam.line = number;
      beam.entity_id = stored_line.entity_id;
      beam.start = node_index_.at(link.first);
      beam.end = node_index_.at(link.second);
      beam.s_start = link.s_first;
      beam.s_end = link.s_second;
      // The frame runs from the element's start node to its end node, in the order the chain gives
      // them.
      beam.frame = member_frame(model_.nodes[beam.end].position - model_.nodes[beam.start].position);
      beam.section = s->number;
      beam.area = s->area;
      beam.width = width;
      beam.height = height;
      beam.material = *m;
      check_local_z(*link.beam, beam.frame);
      model_.beams.push_back(beam);
    }
  }

  // The section stands in the line's own axes, as the mesh draws it; a
  // stored local z that turns it about the member axis is not followed, so
  // it is refused rather than solved in the wrong orientation.
  void check_local_z(const StoredBeam& beam, const Frame& frame) {
    // A zero-length local z gives no direction to compare, so the beam passes.
    if (length(beam.local_z) == 0) return;
    // Removes the part along the member axis, leaving the direction the stored z points across the
    // beam.
    const Vec3 across = beam.local_z - dot(beam.local_z, frame.x) * frame.x;
    // Passes when that direction lies within about 0.08° of ±frame.z, so a z flipped by 180° is
    // accepted; a local z along the member axis leaves nothing across and is refused.
    if (length(across) > 0 && std::abs(dot(unit(across), frame.z)) > 1 - 1e-6) return;
    problem("beam " + str(beam.number) + ": its local z turns the section about the member axis; "
            "only sections upright in the line's axes (y = x × Z) are supported");
  }

  void add_shells() {
    for (const auto& quad : stored_.quads) {
      const std::string user = "quad " + str(quad.number);
      const auto area = areas_.find(quad.area);
      if (area == areas_.end()) {
        problem(user + ": its structural area " + str(quad.area) + " is not stored");
        continue;
      }
      // The negated test also refuses a NaN thickness.
      if (!(area->second->thickness > 0)) {
        problem("area " + str(quad.area) + ": needs a positive thickness");
        continue;
      }
      AnalysisShell shell{quad.number, quad.area, {}, area->second->thickness, 0, {}};
      bool known = true;
      // All four nodes are looked up even after one fails, so each missing node is reported.
      for (int k = 0; k < 4; ++k) {
        const auto n = node(quad.nodes[k], user);
        known = known && n.has_value();
        if (n) shell.nodes[k] = *n;
      }
      const auto m = material(setup_.area_materials, quad.area, "area " + str(quad.area), "areas");
      if (!known || !m) continue;
      shell.material = *m;
      const auto& p = [&](int k) { return model_.nodes[shell.nodes[k]].position; };
      // The cross product of the diagonals is zero for a degenerate quad. For nodes (0,0,0),
      // (1,0,0), (1,1,0), (0,1,0) it is (1,1,0) × (-1,1,0) = (0,0,2), giving normal (0,0,1).
      const Vec3 normal = cross(p(2) - p(0), p(3) - p(1));
      if (length(normal) == 0) {
        problem(user + ": has no area");
        continue;
      }
      shell.normal = unit(normal);
      model_.shells.push_back(shell);
    }
  }

  void add_supports() {
    std::set<std::int32_t> points;
    for (const auto& point : stored_.points) {
      points.insert(point.number);
      const std::string user = "point " + str(point.number);
      std::vector<int> held;
      // A setup entry replaces the point's stored supports entirely; an empty entry leaves the
      // point unsupported.
      if (const auto given = setup_.point_supports.find(point.number); given != setup_.point_supports.end()) {
        held = given->second;
      } else {
        for (const auto& support : point.supports) {
          // Warping has no degree of freedom in these elements; a free
          // direction holds nothing.
          if (support.kind == 0 || support.direction == 6) continue;
          if (support.kind != 1 || support.direction < 0 || support.direction > 6) {
            problem(user + ": only fixed supports are supported (direction " + str(support.direction) + ", kind " +
                    str(support.kind) + "); give its directions in the setup's \"supports\"");
            continue;
          }
          if (support.reference == 0 && point.rotated_system) {
            problem(user + ": its supports refer to its own rotated axes; give them in global axes in the setup");
            continue;
          }
          held.push_back(support.direction);
        }
      }
      if (held.empty()) continue;
      bool found = false;
      // Every node within point_tolerance of the point is held, so coincident nodes of separate
      // elements are all fixed by one point.
      for (auto& n : model_.nodes) {
        if (length(n.position - point.position) > point_tolerance) continue;
        found = true;
        for (int dof : held) n.held[dof] = true;
      }
      if (!found) problem(user + ": has supports, but no node lies at its position");
    }
    for (const auto& [number, held] : setup_.point_supports)
      if (!points.contains(number)) problem("setup: supports." + str(number) + ": the project has no point " + str(number));
  }

  void add_load_cases() {
    // used marks nodes that belong to a beam or shell; a nodal load on any other node is refused.
    std::vector<bool> used(model_.nodes.size(), false);
    std::map<std::int32_t, std::vector<std::size_t>> beams_of_line, shells_of_area;
    for (std::size_t b = 0; b < model_.beams.size(); ++b) {
      used[model_.beams[b].start] = used[model_.beams[b].end] = true;
      beams_of_line[model_.beams[b].line].push_back(b);
    }
    for (std::size_t q = 0; q < model_.shells.size(); ++q) {
      for (std::size_t n : model_.shells[q].nodes) used[n] = true;
      shells_of_area[model_.shells[q].area].push_back(q);
    }
    for (std::size_t i = 0; i < setup_.load_cases.size(); ++i) {
      const LoadCaseSetup& given = setup_.load_cases[i];
      const std::string at = "load case " + str(given.number);
      // Each case starts with a zero load per beam and per shell, indexed like model_.beams and
      // model_.shells.
      LoadCase lc{given.number, given.title, {}, std::vector<Vec3>(model_.beams.size()),
                  std::vector<Vec3>(model_.shells.size())};
      for (const auto& load : given.node_loads) {
        const auto found = node_index_.find(load.node);
        if (found == node_index_.end() || !used[found->second]) {
          problem(at + ": node " + str(load.node) + " is not part of any element");
          continue;
        }
        lc.nodal.push_back({found->second, load.force, load.moment});
      }
      for (const auto& load : given.line_loads) {
        const auto beams = beams_of_line.find(load.line);
        if (beams == beams_of_line.end()) problem(at + ": line " + str(load.line) + " has no beams");
        else for (std::size_t b : beams->second) lc.beam_loads[b] = lc.beam_loads[b] + load.force;
      }
      for (const auto& load : given.area_loads) {
        const auto shells = shells_of_area.find(load.area);
        if (shells == shells_of_area.end()) problem(at + ": area " + str(load.area) + " has no quads");
        else for (std::size_t q : shells->second)
          lc.shell_loads[q] = lc.shell_loads[q] + (-load.pressure) * model_.shells[q].normal;
      }
      // Self-weight is added on top of the given loads.
      if (given.self_weight) add_self_weight(lc, at);
      model_.load_cases.push_back(std::move(lc));
    }
  }

  void add_self_weight(LoadCase& lc, const std::string& at) {
    const Vec3 down{0, 0, -1};
    std::set<std::size_t> weightless;
    for (std::size_t b = 0; b < model_.beams.size(); ++b) {
      const auto& beam = model_.beams[b];
      // kN/m³ × m² gives kN/m, and for shells kN/m³ × m gives kN/m²: density 78.5 and area 0.01
      // give 0.785 kN/m downward.
      const double weight = model_.materials[beam.material].weight_density * beam.area;
      if (weight == 0) weightless.insert(beam.material);
      lc.beam_loads[b] = lc.beam_loads[b] + weight * down;
    }
    for (std::size_t q = 0; q < model_.shells.size(); ++q) {
      const auto& shell = model_.shells[q];
      const double weight = model_.materials[shell.material].weight_density * shell.thickness;
      if (weight == 0) weightless.insert(shell.material);
      lc.shell_loads[q] = lc.shell_loads[q] + weight * down;
    }
    // weightless is a set, so a material without density is reported once per load case however
    // many elements use it.
    for (std::size_t m : weightless)
      problem(at + ": asks for self-weight, but material \"" + model_.materials[m].name + "\" has no density (rho)");
  }

  const StoredModel& stored_;
  const Setup& setup_;
  AnalysisModel model_;
  std::vector<std::string> problems_;
  // Maps a stored node number to its index in model_.nodes.
  std::map<std::int32_t, std::size_t> node_index_;
  std::map<std::string, std::size_t> material_index_;
  // These point into stored_, so they stay valid as long as the StoredModel does.
  std::map<std::int32_t, const StoredSection*> sections_;
  std::map<std::int32_t, const StoredLine*> lines_;
  std::map<std::int32_t, const StoredArea*> areas_;
};

}  // namespace

AnalysisModel build_analysis(const StoredModel& stored, const Setup& setup) { return Builder(stored, setup).build(); }

}  // namespace feasolve
