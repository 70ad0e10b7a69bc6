/*
 * Groups the nodes into connected parts through the elements, then turns each held degree of
 * freedom of a part into a row of the six rigid-body motions it stops and counts the independent
 * rows. A part whose rows reach rank six cannot move as a rigid body; every other part gives one
 * message. Nodes that no beam or shell uses belong to no part and are never checked.
 */
#include "rigid_body_check.h"

#include <array>
#include <cmath>
#include <map>
#include <numeric>

namespace feasolve {
namespace {

// Union-find over node indices: every index starts as its own root, and join hangs one root under
// the other.
class Parts {
 public:
  explicit Parts(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
  std::size_t root(std::size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

 private:
  std::vector<std::size_t> parent_;
};

using Row = std::array<double, 6>;

// A held translation d at point p stops the motions t + w × p with
// d·t + (p × d)·w = 0; a held rotation about d stops those with d·w = 0.
// Coordinates are taken about the part's first node and scaled by its size,
// so that the rank does not depend on where the model lies or its units.
std::vector<Row> restraint_rows(const AnalysisModel& model, const std::vector<std::size_t>& nodes) {
  const Vec3 origin = model.nodes[nodes.front()].position;
  double size = 0;
  for (std::size_t n : nodes) size = std::max(size, length(model.nodes[n].position - origin));
  // A part of one node, or of nodes all at one place, has size 0 and keeps scale 1. Example: nodes
  // at (10,0,0) and (14,3,0) give size 5, so the second node sits at (0.8,0.6,0).
  const double scale = size > 0 ? 1.0 / size : 1.0;
  const std::array<Vec3, 3> axes = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  std::vector<Row> rows;
  for (std::size_t n : nodes) {
    const Vec3 p = scale * (model.nodes[n].position - origin);
    for (int dof = 0; dof < 6; ++dof) {
      if (!model.nodes[n].held[dof]) continue;
      // dof % 3 picks the axis for translations 0..2 and for rotations 3..5 alike.
      const Vec3 d = axes[dof % 3];
      // Example: X held at p = (0,1,0) gives d = (1,0,0), m = p × d = (0,0,-1), so the row is
      // {1,0,0, 0,0,-1}.
      const Vec3 m = dof < 3 ? cross(p, d) : d;
      rows.push_back(dof < 3 ? Row{d.x, d.y, d.z, m.x, m.y, m.z} : Row{0, 0, 0, m.x, m.y, m.z});
    }
  }
  return rows;
}

// Takes the rows by value because elimination overwrites them; no rows give rank 0.
int rank_of(std::vector<Row> rows) {
  int rank = 0;
  for (int column = 0; column < 6 && rank < static_cast<int>(rows.size()); ++column) {
    std::size_t pivot = rank;
    for (std::size_t r = rank; r < rows.size(); ++r)
      if (std::abs(rows[r][column]) > std::abs(rows[pivot][column])) pivot = r;
    // Coordinates are scaled to at most 1, so one fixed tolerance fits every model; a column with
    // no entry above it adds nothing to the rank.
    if (std::abs(rows[pivot][column]) < 1e-9) continue;
    std::swap(rows[pivot], rows[rank]);
    for (std::size_t r = rank + 1; r < rows.size(); ++r) {
      const double factor = rows[r][column] / rows[rank][column];
      for (int c = column; c < 6; ++c) rows[r][c] -= factor * rows[rank][c];
    }
    ++rank;
  }
  return rank;
}

}  // namespace

std::vector<std::string> free_rigid_bodies(const AnalysisModel& model) {
  Parts parts(model.nodes.size());
  std::vector<bool> used(model.nodes.size(), false);
  for (const auto& beam : model.beams) {
    parts.join(beam.start, beam.end);
    used[beam.start] = used[beam.end] = true;
  }
  for (const auto& shell : model.shells) {
    for (std::size_t k = 0; k < 4; ++k) {
      // Joining each corner to the first corner puts all four nodes of a shell into one part.
      parts.join(shell.nodes[k], shell.nodes[0]);
      used[shell.nodes[k]] = true;
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> nodes_of_part;
  for (std::size_t n = 0; n < model.nodes.size(); ++n)
    if (used[n]) nodes_of_part[parts.root(n)].push_back(n);

  std::vector<std::string> problems;
  // The map is ordered by root index, so the messages come in that order.
  for (const auto& [root, nodes] : nodes_of_part) {
    const int held = rank_of(restraint_rows(model, nodes));
    if (held == 6) continue;
    std::int32_t lowest = model.nodes[nodes.front()].number;
    for (std::size_t n : nodes) lowest = std::min(lowest, model.nodes[n].number);
    problems.push_back("mechanism: the part of the structure with node " + std::to_string(lowest) +
                       " can move freely; its supports hold " + std::to_string(held) +
                       " of its 6 rigid-body motions");
  }
  return problems;
}

}  // namespace feasolve
