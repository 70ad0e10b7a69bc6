#include "node_motions.h"

#include "ccx_deck.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace feasolve {
namespace {

// Finds, for each solid node, the original node it was made from: the
// nearest original node or inner beam node, which is never farther than half
// the diagonal of a section or half a shell's thickness.
class NearestOwner {
 public:
  NearestOwner(std::vector<Vec3> owners, double reach) : owners_(std::move(owners)), cell_(reach) {
    for (std::size_t i = 0; i < owners_.size(); ++i) cells_[key(owners_[i], 0, 0, 0)].push_back(i);
  }

  // The owner's index, or -1 when none is within reach.
  long find(Vec3 p) const {
    long best = -1;
    double best_distance = cell_;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto found = cells_.find(key(p, dx, dy, dz));
          if (found == cells_.end()) continue;
          for (std::size_t i : found->second) {
            const double distance = length(owners_[i] - p);
            if (distance <= best_distance) best = static_cast<long>(i), best_distance = distance;
          }
        }
    return best;
  }

 private:
  struct Key {
    long long x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
  };
  Key key(Vec3 p, int dx, int dy, int dz) const {
    return {static_cast<long long>(std::floor(p.x / cell_)) + dx, static_cast<long long>(std::floor(p.y / cell_)) + dy,
            static_cast<long long>(std::floor(p.z / cell_)) + dz};
  }
  std::vector<Vec3> owners_;
  double cell_;
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> cells_;
};

double reach_of(const AnalysisModel& model) {
  double reach = 0;
  for (const auto& beam : model.beams) reach = std::max(reach, 0.5 * std::hypot(beam.width, beam.height));
  for (const auto& shell : model.shells) reach = std::max(reach, 0.5 * shell.thickness);
  return 1.01 * reach;
}

// Solves a symmetric 3 x 3 system; a direction the system does not see
// (the normal of a shell) gets no rotation, through the small shift.
Vec3 solve(std::array<std::array<double, 3>, 3> a, Vec3 b) {
  const double shift = 1e-9 * (a[0][0] + a[1][1] + a[2][2]);
  for (int i = 0; i < 3; ++i) a[i][i] += shift;
  std::array<double, 3> r = {b.x, b.y, b.z};
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int i = c + 1; i < 3; ++i)
      if (std::abs(a[i][c]) > std::abs(a[pivot][c])) pivot = i;
    std::swap(a[c], a[pivot]);
    std::swap(r[c], r[pivot]);
    if (a[c][c] == 0) return {};
    for (int i = c + 1; i < 3; ++i) {
      const double f = a[i][c] / a[c][c];
      for (int j = c; j < 3; ++j) a[i][j] -= f * a[c][j];
      r[i] -= f * r[c];
    }
  }
  std::array<double, 3> x{};
  for (int i = 2; i >= 0; --i) {
    double sum = r[i];
    for (int j = i + 1; j < 3; ++j) sum -= a[i][j] * x[j];
    x[i] = sum / a[i][i];
  }
  return {x[0], x[1], x[2]};
}

// The share of a quad's uniform load that its corner `k` carries: the
// integral of its bilinear shape function, by 2 x 2 Gauss points (exact).
double corner_share(const AnalysisModel& model, const AnalysisShell& shell, int k) {
  const double g = 1 / std::sqrt(3.0);
  const double corner_xi[4] = {-1, 1, 1, -1}, corner_eta[4] = {-1, -1, 1, 1};
  double share = 0;
  for (double xi : {-g, g}) {
    for (double eta : {-g, g}) {
      Vec3 d_xi, d_eta;
      for (int c = 0; c < 4; ++c) {
        const Vec3 p = model.nodes[shell.nodes[c]].position;
        d_xi = d_xi + (0.25 * corner_xi[c] * (1 + corner_eta[c] * eta)) * p;
        d_eta = d_eta + (0.25 * corner_eta[c] * (1 + corner_xi[c] * xi)) * p;
      }
      share += 0.25 * (1 + corner_xi[k] * xi) * (1 + corner_eta[k] * eta) * length(cross(d_xi, d_eta));
    }
  }
  return share;
}

// What the load case puts on each node directly. The solver's reaction
// forces include it (they are the element forces at the held node), so it
// is taken off to leave what the support carries.
std::vector<NodalLoad> loads_on_nodes(const AnalysisModel& model, const LoadCase& lc) {
  std::vector<NodalLoad> on(model.nodes.size());
  for (const NodalLoad& load : lc.nodal) {
    on[load.node].force = on[load.node].force + load.force;
    on[load.node].moment = on[load.node].moment + load.moment;
  }
  for (std::size_t b = 0; b < model.beams.size(); ++b) {
    const Vec3 end_share = (model.beams[b].length() / (2 * beam_parts)) * lc.beam_loads[b];
    on[model.beams[b].start].force = on[model.beams[b].start].force + end_share;
    on[model.beams[b].end].force = on[model.beams[b].end].force + end_share;
  }
  for (std::size_t q = 0; q < model.shells.size(); ++q)
    for (int k = 0; k < 4; ++k) {
      auto& force = on[model.shells[q].nodes[k]].force;
      force = force + corner_share(model, model.shells[q], k) * lc.shell_loads[q];
    }
  return on;
}

Vec3 value3(const NodeValues& block, int node) {
  const auto found = block.find(node);
  if (found == block.end() || found->second.size() < 3) return {};
  return {found->second[0], found->second[1], found->second[2]};
}

}  // namespace

std::vector<std::vector<NodeMotion>> node_motions(const AnalysisModel& model, const FrdResults& expanded) {
  std::vector<Vec3> owners;
  for (const auto& node : model.nodes) owners.push_back(node.position);
  for (const auto& beam : model.beams) {
    const Vec3 start = model.nodes[beam.start].position, end = model.nodes[beam.end].position;
    for (int k = 1; k < beam_parts; ++k) owners.push_back(start + (static_cast<double>(k) / beam_parts) * (end - start));
  }
  const double reach = reach_of(model);
  const NearestOwner nearest(owners, reach);

  // Solid nodes per original node, with their offsets from it.
  std::vector<std::vector<std::pair<int, Vec3>>> solids(model.nodes.size());
  for (const auto& [id, position] : expanded.coordinates) {
    const long owner = nearest.find(position);
    if (owner < 0 || owner >= static_cast<long>(model.nodes.size())) continue;
    const Vec3 offset = position - model.nodes[owner].position;
    if (length(offset) > 1e-9 * reach) solids[owner].push_back({id, offset});
  }

  std::vector<std::vector<NodeMotion>> motions(model.load_cases.size(), std::vector<NodeMotion>(model.nodes.size()));
  for (std::size_t step = 0; step < model.load_cases.size(); ++step) {
    const NodeValues& displacements = expanded.block(step, "DISP");
    const NodeValues& reactions = expanded.block(step, "FORC");
    const std::vector<NodalLoad> applied = loads_on_nodes(model, model.load_cases[step]);
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const auto& around = solids[n];
      if (around.empty()) continue;
      NodeMotion& motion = motions[step][n];
      for (const auto& [id, offset] : around)
        motion.displacement = motion.displacement + (1.0 / around.size()) * value3(displacements, id);
      std::array<std::array<double, 3>, 3> a{};
      Vec3 b;
      for (const auto& [id, offset] : around) {
        const double r[3] = {offset.x, offset.y, offset.z};
        const double rr = dot(offset, offset);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) a[i][j] += (i == j ? rr : 0.0) - r[i] * r[j];
        b = b + cross(offset, value3(displacements, id) - motion.displacement);
        const Vec3 force = value3(reactions, id);
        motion.force = motion.force + force;
        motion.moment = motion.moment + cross(offset, force);
      }
      motion.rotation = solve(a, b);
      motion.force = motion.force - applied[n].force;
      motion.moment = motion.moment - applied[n].moment;
    }
  }
  return motions;
}

}  // namespace feasolve
