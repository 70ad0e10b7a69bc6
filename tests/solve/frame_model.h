// Structural models for the solver's tests, built through the service as a
// client would: straight members of a rectangular section split into equal
// beams, their supported end points, and the setup file that goes with them.
#pragma once

#include <string>
#include <vector>

#include "project_session.h"

namespace solve_test {

struct Point {
  double x = 0, y = 0, z = 0;
};

struct Member {
  int line = 0;  // structural line number
  Point from, to;
  int beams = 1;
};

struct FrameModel {
  double width = 0.2, height = 0.3;  // the rectangle, along local y and z
  double emod = 30000.0;             // MPa
  double mue = 0.2;
  double rho = 2500.0;               // kg/m³
  std::vector<Member> members;
  std::vector<Point> points;  // structural points 1, 2, ... (their supports come from the setup)

  // Stores it all: material "C", section 1, points, lines, nodes, beams.
  void store(e2e::ProjectSession& project) const;
  double iy() const { return width * height * height * height / 12; }
  double iz() const { return height * width * width * width / 12; }
  double elasticity() const { return emod * 1000.0; }  // kN/m²
};

// The guid under which line `line` is stored.
std::string line_guid(int line);

}  // namespace solve_test
