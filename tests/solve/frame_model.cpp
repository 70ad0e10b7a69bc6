/*
 * Writes a FrameModel into a project through the service's calls, in this order: material, cross
 * section, structural entities (points, then lines), then finite element nodes and beams. Each
 * member is split into equal beams. Members share nodes wherever their positions agree to a
 * millionth, so members that meet at a point are connected.
 */
#include "frame_model.h"

#include <cmath>
#include <map>
#include <tuple>

namespace solve_test {
namespace {

namespace fea = e2e::fea;
namespace geometry = tessarin::model::geometry;

geometry::Point3d point3d(Point p) {
  geometry::Point3d q;
  q.x = p.x, q.y = p.y, q.z = p.z;
  return q;
}

}  // namespace

std::string line_guid(int line) { return "5e1f0000-0000-4000-8000-" + std::string(11, '0') + std::to_string(line); }

void FrameModel::store(e2e::ProjectSession& project) const {
  fea::Material material;
  material.name = "C";
  material.emod = emod;
  material.mue = mue;
  material.rho = rho;
  project.call<fea::MaterialRef>("create_material", material);

  fea::CreateCrossSection section;
  section.cross_section.number = 1;
  section.cross_section.area = width * height;
  section.cross_section.iy = iy();
  section.cross_section.iz = iz();
  project.call<fea::CrossSectionCreated>("create_cross_section", section);

  fea::CREATE entities;
  for (std::size_t i = 0; i < points.size(); ++i) {
    fea::Entity entity;
    entity.type = 0;
    entity.no = static_cast<int>(i) + 1;
    // Point i's last group is "1000000000" followed by 10 + i, e.g. "100000000010" for the first
    // point, so it cannot match a line's guid.
    entity.guid = "5e1f0000-0000-4000-8000-1000000000" + std::to_string(10 + i);
    entity.spt.set().position = point3d(points[i]);
    entities.entities.push_back(entity);
  }
  for (const Member& member : members) {
    fea::Entity entity;
    entity.type = 1;
    entity.no = member.line;
    entity.guid = line_guid(member.line);
    auto& line = entity.sln.set();
    // Every line uses profile 1, the single section stored above.
    line.member.set().start.profile = 1;
    auto& curve = line.geometry.emplace_back().line.set();
    curve.from = point3d(member.from);
    curve.to = point3d(member.to);
    entities.entities.push_back(entity);
  }
  project.call<tessarin::GenericReply>("add_object", entities);

  // Members meet at shared nodes, found by position.
  fea::AddFiniteElements elements;
  std::map<std::tuple<long, long, long>, int> node_at;
  const auto node = [&](Point p) {
    // Coordinates are scaled by 1e6 and rounded, so 2.0000001 and 2.0 both give the key 2000000
    // and share one node.
    const auto key = std::tuple{std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)};
    // The new number is taken from the size before insertion, so nodes are numbered 1, 2, ... in
    // first-seen order. emplace finds an existing key and returns its number without adding a
    // node.
    const auto [found, added] = node_at.emplace(key, static_cast<int>(node_at.size()) + 1);
    if (added) {
      fea::FENode n;
      n.number = found->second;
      n.position = point3d(p);
      elements.nodes.push_back(n);
    }
    return found->second;
  };
  int beam_number = 1;
  for (const Member& member : members) {
    for (int i = 0; i < member.beams; ++i) {
      // Point at fraction k / beams along the member; for a member from x = 0 to 2 with 2 beams,
      // at(1) is (1, 0, 0).
      const auto at = [&](int k) {
        const double t = static_cast<double>(k) / member.beams;
        return Point{member.from.x + t * (member.to.x - member.from.x), member.from.y + t * (member.to.y - member.from.y),
                     member.from.z + t * (member.to.z - member.from.z)};
      };
      fea::FEBeam beam;
      // Beam numbers run on across all members instead of starting again for each.
      beam.number = beam_number++;
      beam.node0 = node(at(i));
      beam.node1 = node(at(i + 1));
      beam.structural_line = member.line;
      elements.beams.push_back(beam);
    }
  }
  project.call<tessarin::GenericReply>("add_finite_elements", elements);
}

}  // namespace solve_test
