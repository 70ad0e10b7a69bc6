#include "node_motions.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace feasolve {
namespace {

// Finds, for each solid node, the original node it was made from: the
// nearest original node or beam midpoint, which is never farther than half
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

Vec3 value3(const NodeValues& block, int node) {
  const auto found = block.find(node);
  if (found == block.end() || found->second.size() < 3) return {};
  return {found->second[0], found->second[1], found->second[2]};
}

}  // namespace

std::vector<std::vector<NodeMotion>> node_motions(const AnalysisModel& model, const FrdResults& expanded) {
  std::vector<Vec3> owners;
  for (const auto& node : model.nodes) owners.push_back(node.position);
  for (const auto& beam : model.beams)
    owners.push_back(0.5 * (model.nodes[beam.start].position + model.nodes[beam.end].position));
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
    }
  }
  return motions;
}

}  // namespace feasolve
