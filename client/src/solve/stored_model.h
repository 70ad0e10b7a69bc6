// A project's structural model as fea-solve reads it from the service: the
// finite elements, the entities they belong to, cross sections and
// materials. Plain values only; what they mean for the solver is decided
// when the analysis model is built from them and the setup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vec3.h"

namespace feasolve {

struct StoredNode {
  std::int32_t number = 0;
  Vec3 position;
};

struct StoredBeam {
  std::int32_t number = 0;
  std::int32_t node0 = 0, node1 = 0;
  std::int32_t line = 0;  // the `no` of its structural line
  Vec3 local_z;
};

struct StoredQuad {
  std::int32_t number = 0;
  std::int32_t nodes[4] = {0, 0, 0, 0};
  std::int32_t area = 0;  // the `no` of its structural area
};

struct StoredSection {
  std::int32_t number = 0;
  double area = 0, iy = 0, iz = 0, iyz = 0, it = 0;
};

struct StoredMaterial {
  std::string name;
  double emod = 0, gmod = 0, rho = 0;
  std::optional<double> mue;
};

// The stored supports of a structural point, as (direction, kind, reference)
// in the values of SupportDirection, SupportKind and SupportReference.
struct StoredSupport {
  int direction = 0, kind = 1, reference = 0;
};

struct StoredPoint {
  std::int32_t number = 0;
  Vec3 position;
  std::vector<StoredSupport> supports;
  bool rotated_system = false;  // its coordinate system differs from the global one
};

struct StoredLine {
  std::int32_t number = 0;
  std::int32_t entity_id = 0;  // the entity row, which beam results name
  std::string guid;
  std::int32_t start_profile = 0, end_profile = 0;  // 0: no member or no section
  std::optional<Vec3> start;  // where its geometry begins, when it has any
};

struct StoredArea {
  std::int32_t number = 0;
  double thickness = 0;
};

struct StoredModel {
  std::vector<StoredNode> nodes;
  std::vector<StoredBeam> beams;
  std::vector<StoredQuad> quads;
  std::vector<StoredSection> sections;
  std::vector<StoredMaterial> materials;
  std::vector<StoredPoint> points;
  std::vector<StoredLine> lines;
  std::vector<StoredArea> areas;
};

}  // namespace feasolve
