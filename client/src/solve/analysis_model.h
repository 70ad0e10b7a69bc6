// The model the solver takes: the stored model checked against the setup and
// turned into what a linear static analysis needs, in kN and m. Built
// completely before anything runs, so that a model the solver cannot take is
// refused with every reason at once and nothing is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "setup.h"
#include "stored_model.h"
#include "vec3.h"

namespace feasolve {

struct AnalysisNode {
  std::int32_t number = 0;
  Vec3 position;
  std::array<bool, 6> held{};  // X, Y, Z, RX, RY, RZ
  bool supported() const { return held[0] || held[1] || held[2] || held[3] || held[4] || held[5]; }
};

struct AnalysisMaterial {
  std::string name;
  double elasticity = 0;      // kN/m²
  double poisson = 0;
  double weight_density = 0;  // kN/m³
};

// One beam element, oriented along its structural line: `start` is the end
// the line reaches first.
struct AnalysisBeam {
  std::int32_t number = 0;
  std::int32_t line = 0;
  std::int32_t entity_id = 0;
  std::size_t start = 0, end = 0;  // node indices
  double s_start = 0, s_end = 0;   // stations along the line
  Frame frame;
  std::int32_t section = 0;
  double area = 0;                 // of the stored section, for its weight
  double width = 0, height = 0;    // the rectangle with the section's iz and iy, along y and z
  std::size_t material = 0;
  double length() const { return s_end - s_start; }
};

struct AnalysisShell {
  std::int32_t number = 0;
  std::int32_t area = 0;
  std::array<std::size_t, 4> nodes{};
  double thickness = 0;
  std::size_t material = 0;
  Vec3 normal;  // by the right-hand rule over the node order
};

struct NodalLoad {
  std::size_t node = 0;
  Vec3 force, moment;
};

struct LoadCase {
  std::int32_t number = 0;
  std::string title;
  std::vector<NodalLoad> nodal;
  std::vector<Vec3> beam_loads;   // per beam, force per length
  std::vector<Vec3> shell_loads;  // per shell, force per area
};

struct AnalysisModel {
  std::vector<AnalysisNode> nodes;
  std::vector<AnalysisMaterial> materials;
  std::vector<AnalysisBeam> beams;
  std::vector<AnalysisShell> shells;
  std::vector<LoadCase> load_cases;
};

// Throws ModelRefused naming each element, section, material, point or load
// that the solver cannot take, and each part of the structure that can move
// without resistance.
AnalysisModel build_analysis(const StoredModel& stored, const Setup& setup);

}  // namespace feasolve
