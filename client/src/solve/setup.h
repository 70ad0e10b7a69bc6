// The setup file: what the stored model does not say and the solver needs.
// Which material each cross section and each area is made of, which
// directions the supports of structural points hold (where the stored
// supports are not what is meant), and the load cases with their loads. All
// directions are global; units are those of the README (kN, m).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vec3.h"

namespace feasolve {

struct NodeLoad {
  std::int32_t node = 0;
  Vec3 force, moment;
};

struct LineLoad {  // uniform along every beam of the line, per length
  std::int32_t line = 0;
  Vec3 force;
};

struct AreaLoad {  // positive pressure pushes against the normal of each quad
  std::int32_t area = 0;
  double pressure = 0;
};

struct LoadCaseSetup {
  std::int32_t number = 0;
  std::string title;
  bool self_weight = false;  // the weight of every element, downwards (-Z)
  std::vector<NodeLoad> node_loads;
  std::vector<LineLoad> line_loads;
  std::vector<AreaLoad> area_loads;
};

struct Setup {
  std::map<std::int32_t, std::string> section_materials;  // section number -> material name
  std::map<std::int32_t, std::string> area_materials;     // area number -> material name
  // Point number -> the degrees of freedom it holds (0..5: X, Y, Z, RX, RY,
  // RZ), in place of the point's stored supports.
  std::map<std::int32_t, std::vector<int>> point_supports;
  std::vector<LoadCaseSetup> load_cases;
};

// Throws ModelRefused with every problem found, each naming where in the
// file it is ("setup: load_cases[1].node_loads[0].force: ...").
Setup parse_setup(const std::string& json_text);

}  // namespace feasolve
