// fea-solve against cases whose exact answers beam theory gives. Each case
// prints its rows of the README's table: solver value, exact value and
// their difference. Forces are compared at the element ends that the
// solver's results reach by equilibrium from each beam's midpoint, which is
// exact for the linear and parabolic force lines of these loads; meshes are
// fine enough that shear deformation, which beam theory leaves out, stays
// below 0.5 %.
#include <cmath>

#include "frame_model.h"
#include "solve_fixture.h"

namespace solve_test {
namespace {

constexpr double tolerance = 0.01;

using Textbook = SolveTest;

// A cantilever along x, fixed at x = 0, with a tip load in all three
// directions and a torque: every local axis gets a force and a moment, so
// that a sign or an axis mixed up in the mapping shows.
TEST_F(Textbook, CantileverWithTipLoadsInThreeDirections) {
  FrameModel model;
  const double L = 6, fx = 5, fy = 4, fz = -10, torque = 2;
  model.members = {{1, {0, 0, 0}, {L, 0, 0}, 24}};
  model.points = {{0, 0, 0}};
  auto project = SolveTest::project("cantilever.db");
  model.store(project);
  const auto run = solve("cantilever.db", R"({
    "materials": {"sections": {"1": "C"}},
    "supports": {"1": ["X", "Y", "Z", "RX", "RY", "RZ"]},
    "load_cases": [{"number": 1, "title": "tip", "node_loads": [
      {"node": 25, "force": [5, 4, -10], "moment": [2, 0, 0]}]}]})");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const double EIy = model.elasticity() * model.iy(), EIz = model.elasticity() * model.iz();
  const auto tip = row(project, "SELECT uz, uy FROM node_result WHERE lc = 1 AND element = 25");
  EXPECT_LT(std::abs(compared("cantilever: tip deflection uz [m], PL³/3EI", *tip[0], fz * L * L * L / (3 * EIy))),
            tolerance);
  EXPECT_LT(std::abs(compared("cantilever: tip deflection uy [m]", *tip[1], fy * L * L * L / (3 * EIz))), tolerance);

  // On a line along x the local axes are y = -Y and z = -Z.
  const auto f = forces(project, line_guid(1), 1);
  const auto& root = at_station(f, 0, false);
  EXPECT_LT(std::abs(compared("cantilever: root moment My [kNm], PL", root.bending_moment_y, fz * L)), tolerance);
  EXPECT_LT(std::abs(compared("cantilever: root moment Mz [kNm]", root.bending_moment_z, -fy * L)), tolerance);
  EXPECT_LT(std::abs(compared("cantilever: N [kN]", root.normal_force, fx)), tolerance);
  EXPECT_LT(std::abs(compared("cantilever: Vy [kN]", root.shear_force_y, -fy)), tolerance);
  EXPECT_LT(std::abs(compared("cantilever: Vz [kN]", root.shear_force_z, -fz)), tolerance);
  EXPECT_LT(std::abs(compared("cantilever: Mt [kNm]", root.torsional_moment, torque)), tolerance);
  const auto& quarter = at_station(f, L / 4, true);
  EXPECT_NEAR(quarter.bending_moment_y, fz * 0.75 * L, tolerance * std::abs(fz * L));

  // The support holds the tip load: reactions oppose it.
  const auto reaction = row(project, "SELECT px, py, pz, mx, my, mz FROM node_result WHERE lc = 1 AND element = 1");
  EXPECT_NEAR(*reaction[2], -fz, tolerance * std::abs(fz));
  EXPECT_LT(std::abs(compared("cantilever: support moment my [kNm]", *reaction[4], fz * L)), tolerance);
  EXPECT_NEAR(*reaction[3], -torque, tolerance * torque);
  EXPECT_NEAR(*reaction[5], -fy * L, tolerance * fy * L);
}

TEST_F(Textbook, SimplySupportedBeamUnderUniformLoad) {
  FrameModel model;
  model.width = 0.25, model.height = 0.4;
  const double L = 10, w = 10;
  model.members = {{1, {0, 0, 0}, {L, 0, 0}, 20}};
  model.points = {{0, 0, 0}, {L, 0, 0}};
  auto project = SolveTest::project("simple.db");
  model.store(project);
  const auto run = solve("simple.db", R"({
    "materials": {"sections": {"1": "C"}},
    "supports": {"1": ["X", "Y", "Z", "RX"], "2": ["Y", "Z"]},
    "load_cases": [{"number": 1, "title": "w", "line_loads": [{"line": 1, "force": [0, 0, -10]}]}]})");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const double EI = model.elasticity() * model.iy();
  const auto middle = row(project, "SELECT uz FROM node_result WHERE lc = 1 AND element = 11");
  EXPECT_LT(std::abs(compared("simple beam: midspan deflection [m], 5wL⁴/384EI", *middle[0],
                              -5 * w * std::pow(L, 4) / (384 * EI))),
            tolerance);
  const auto f = forces(project, line_guid(1), 1);
  EXPECT_LT(std::abs(compared("simple beam: midspan moment My [kNm], wL²/8", at_station(f, L / 2, true).bending_moment_y,
                              w * L * L / 8)),
            tolerance);
  EXPECT_LT(std::abs(compared("simple beam: end shear Vz [kN], wL/2", at_station(f, 0, false).shear_force_z, w * L / 2)),
            tolerance);
  EXPECT_NEAR(at_station(f, L, true).bending_moment_y, 0, tolerance * w * L * L / 8);
}

TEST_F(Textbook, TwoSpanContinuousBeam) {
  FrameModel model;
  model.width = 0.25, model.height = 0.4;
  const double L = 6, w = 10;
  model.members = {{1, {0, 0, 0}, {2 * L, 0, 0}, 24}};
  model.points = {{0, 0, 0}, {L, 0, 0}, {2 * L, 0, 0}};
  auto project = SolveTest::project("continuous.db");
  model.store(project);
  const auto run = solve("continuous.db", R"({
    "materials": {"sections": {"1": "C"}},
    "supports": {"1": ["X", "Y", "Z", "RX"], "2": ["Y", "Z"], "3": ["Y", "Z"]},
    "load_cases": [{"number": 1, "title": "w", "line_loads": [{"line": 1, "force": [0, 0, -10]}]}]})");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const auto f = forces(project, line_guid(1), 1);
  EXPECT_LT(std::abs(compared("continuous beam: support moment My [kNm], -wL²/8", at_station(f, L, true).bending_moment_y,
                              -w * L * L / 8)),
            tolerance);
  EXPECT_NEAR(at_station(f, L, false).bending_moment_y, -w * L * L / 8, tolerance * w * L * L / 8);
  const auto support = row(project, "SELECT pz FROM node_result WHERE lc = 1 AND element = 13");
  EXPECT_LT(std::abs(compared("continuous beam: middle reaction [kN], 5wL/4", *support[0], 1.25 * w * L)), tolerance);
}

// Fixed feet, columns and beam of one section and one length (k = 1), a
// horizontal load at the top: the column moments are Hh/2 · 4/7 at the foot
// and Hh/2 · 3/7 at the top, of opposite sense.
TEST_F(Textbook, PortalFrameUnderHorizontalLoad) {
  FrameModel model;
  model.width = model.height = 0.1;
  const double h = 8, H = 10;
  model.members = {{1, {0, 0, 0}, {0, 0, h}, 5}, {2, {0, 0, h}, {h, 0, h}, 5}, {3, {h, 0, h}, {h, 0, 0}, 5}};
  model.points = {{0, 0, 0}, {h, 0, 0}};
  auto project = SolveTest::project("portal.db");
  model.store(project);
  const auto run = solve("portal.db", R"({
    "materials": {"sections": {"1": "C"}},
    "supports": {"1": ["X", "Y", "Z", "RX", "RY", "RZ"], "2": ["X", "Y", "Z", "RX", "RY", "RZ"]},
    "load_cases": [{"number": 1, "title": "H", "node_loads": [{"node": 6, "force": [10, 0, 0]}]}]})");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const auto column = forces(project, line_guid(1), 1);
  const double foot = at_station(column, 0, false).bending_moment_y, top = at_station(column, h, true).bending_moment_y;
  EXPECT_LT(std::abs(compared("portal frame: column foot moment |My| [kNm], Hh·2/7", std::abs(foot), H * h * 2 / 7)),
            tolerance);
  EXPECT_LT(std::abs(compared("portal frame: column top moment |My| [kNm], Hh·3/14", std::abs(top), H * h * 3 / 14)),
            tolerance);
  EXPECT_LT(foot * top, 0) << "the column's moment changes sign along it";
  EXPECT_NEAR(std::abs(at_station(column, 0, false).shear_force_z), H / 2, tolerance * H / 2);
  // The joint is in equilibrium: the beam takes the column's top moment.
  const auto beam = forces(project, line_guid(2), 1);
  EXPECT_NEAR(std::abs(at_station(beam, 0, false).bending_moment_y), std::abs(top), tolerance * std::abs(top));
}

}  // namespace
}  // namespace solve_test
