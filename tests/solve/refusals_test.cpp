// What fea-solve refuses or fails on, and that each time the project keeps
// nothing of the run: no calculation-log row, no load case, no result.
#include <fstream>
#include <filesystem>

#include "analysis_model.h"
#include "frame_model.h"
#include "rpc_client.h"
#include "run_store.h"
#include "solve_fixture.h"

namespace solve_test {
namespace {

// Works with the cantilever: section 1 is of material C, point 1 is fixed in all six directions,
// and one load case pushes node 3 down by 1.
constexpr const char* good_setup = R"({
  "materials": {"sections": {"1": "C"}},
  "supports": {"1": ["X", "Y", "Z", "RX", "RY", "RZ"]},
  "load_cases": [{"number": 1, "node_loads": [{"node": 3, "force": [0, 0, -1]}]}]})";

// One 2 m member along x split into 2 beams, giving nodes 1, 2, 3 at x = 0, 1, 2, so node 3 is the
// free tip. Its single point is the fixed end.
FrameModel cantilever() {
  FrameModel model;
  model.members = {{1, {0, 0, 0}, {2, 0, 0}, 2}};
  model.points = {{0, 0, 0}};
  return model;
}

class Refusals : public SolveTest {
 protected:
  // The calculation log, load cases and results a run would write must all stay empty.
  static void expect_nothing_stored(e2e::ProjectSession& project) {
    for (const char* table : {"db_log", "loadcase_info", "node_result", "beam_result"})
      EXPECT_EQ(count(project, table), 0) << table;
  }
};

TEST_F(Refusals, BadSetupsAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::string setup;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", "setup: not JSON"},
      {"misspelt key", R"({"load_case": []})", "setup: the file: unknown key \"load_case\""},
      {"no load case", R"({"materials": {"sections": {"1": "C"}}})", "setup: load_cases: no load case to solve"},
      {"section without material", R"({"supports": {"1": ["X","Y","Z","RX","RY","RZ"]}, "load_cases": [{"number": 1}]})",
       "section 1: the setup gives it no material (materials.sections.1)"},
      {"unknown material", R"({"materials": {"sections": {"1": "S235"}}, "supports": {"1": ["X","Y","Z","RX","RY","RZ"]},
         "load_cases": [{"number": 1}]})", "material \"S235\" is not in the project"},
      {"mechanism", R"({"materials": {"sections": {"1": "C"}}, "supports": {"1": ["X", "Y", "Z"]},
         "load_cases": [{"number": 1}]})", "mechanism: the part of the structure with node 1 can move freely; its supports hold 3 of its 6"},
      {"load on a missing node", R"({"materials": {"sections": {"1": "C"}}, "supports": {"1": ["X","Y","Z","RX","RY","RZ"]},
         "load_cases": [{"number": 1, "node_loads": [{"node": 99, "force": [0, 0, 1]}]}]})",
       "load case 1: node 99 is not part of any element"},
      {"bad direction", R"({"materials": {"sections": {"1": "C"}}, "supports": {"1": ["UP"]}, "load_cases": [{"number": 1}]})",
       "\"UP\" is none of X, Y, Z, RX, RY, RZ"},
  };
  // Every case runs against this one stored project, so each refusal must leave nothing behind for
  // the next.
  auto project = SolveTest::project("refused.db");
  cantilever().store(project);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = solve("refused.db", c.setup);
    // Refused setups exit with 4, and the reason must appear somewhere in stderr.
    EXPECT_EQ(run.exit_code, 4) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  expect_nothing_stored(project);
}

TEST_F(Refusals, ModelsWithoutSectionValuesAreRefused) {
  FrameModel model = cantilever();
  // Zero height makes area = width × height, iy = width × height³ / 12 and iz = height × width³ /
  // 12 all 0.
  model.height = 0;  // area, iy and iz all 0
  auto project = SolveTest::project("no-values.db");
  model.store(project);
  const auto run = solve("no-values.db", good_setup);
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_NE(run.err.find("section 1: needs positive area, iy and iz"), std::string::npos) << run.err;
  expect_nothing_stored(project);
}

// A solver that reports an error, and one that is not there at all, stand
// in for ccx through the PATH.
TEST_F(Refusals, SolverFailuresAreReportedAndStoreNothing) {
  const auto fake = server_->directory() / "fake-ccx";
  std::filesystem::create_directories(fake);
  // A script that prints a solver error line and exits with 201.
  std::ofstream(fake / "ccx") << "#!/bin/sh\necho ' *ERROR reading *STEP: something the solver disliked'\nexit 201\n";
  std::filesystem::permissions(fake / "ccx", std::filesystem::perms::owner_all);
  const auto empty = server_->directory() / "no-ccx";
  std::filesystem::create_directories(empty);

  auto project = SolveTest::project("failing.db");
  cantilever().store(project);
  // PATH holds only the fake's folder, and for the second run only an empty folder. Both runs exit
  // with 5.
  const auto failed = solve("failing.db", good_setup, {"PATH=" + fake.string()});
  EXPECT_EQ(failed.exit_code, 5);
  EXPECT_NE(failed.err.find("*ERROR reading *STEP: something the solver disliked"), std::string::npos) << failed.err;
  const auto missing = solve("failing.db", good_setup, {"PATH=" + empty.string()});
  EXPECT_EQ(missing.exit_code, 5);
  EXPECT_NE(missing.err.find("ccx (CalculiX) cannot be run: it is not on the PATH"), std::string::npos) << missing.err;
  expect_nothing_stored(project);
}

// A write that fails after the run's log row was added takes the row, and
// with it everything of the run, away again: here the results name a line
// entity that does not exist.
TEST_F(Refusals, AFailingWriteUndoesTheRun) {
  auto project = SolveTest::project("undo.db");
  feasolve::AnalysisModel model;
  // The model and solution are built by hand and passed straight to store_run, without running the
  // solver. Beam entity_id 999 names no entity, so the write fails after the log row was added.
  model.nodes = {{1, {0, 0, 0}, {true, true, true, true, true, true}}, {2, {1, 0, 0}, {}}};
  feasolve::AnalysisBeam beam;
  beam.number = 1, beam.end = 1, beam.s_end = 1, beam.entity_id = 999;
  model.beams = {beam};
  model.load_cases = {{1, "lc", {}, {{}}, {}}};
  feasolve::Solution solution{{std::vector<feasolve::NodeMotion>(2)}, {{{}}}};

  feactl::RpcClient client(server_->endpoint());
  EXPECT_THROW(feasolve::store_run(client, project.id(), model, solution, "setup.json"), feactl::CallFailed);
  expect_nothing_stored(project);
}

TEST_F(Refusals, TheDemoModelSolvesAndItsReactionsCarryItsWeight) {
  auto project = SolveTest::project("demo.db");
  e2e::Command demo;
  // feactl's demo command fills demo.db, which is then solved with the demo's setup file.
  demo.arguments = {FEACTL_EXECUTABLE, "--server", server_->url(), "demo", "demo.db"};
  ASSERT_EQ(e2e::run(demo).exit_code, 0);
  std::ifstream setup_file(DEMO_SETUP);
  const std::string setup((std::istreambuf_iterator<char>(setup_file)), std::istreambuf_iterator<char>());
  const auto run = solve("demo.db", setup);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Load cases 1 and 2 are stored under ids 3 and 4; the queries below use those ids.
  EXPECT_NE(run.out.find("load cases 1 (id 3), 2 (id 4)"), std::string::npos) << run.out;

  // Slab 8 m² × 0.25 m and edge beam 3 m × 0.15 m², of 2500 kg/m³.
  const double weight = (8 * 0.25 + 3 * 0.15) * 2500 * 9.80665 / 1000;
  double held = 0;
  // The vertical reactions at the four corner nodes, in load case id 3, must sum to that weight
  // within 0.1 %.
  for (int corner : {1, 4, 13, 16})
    held += row(project, "SELECT pz FROM node_result WHERE lc = 3 AND element = " + std::to_string(corner)).at(0).value();
  EXPECT_NEAR(held, weight, 0.001 * weight);
  // The forces of the entity with this guid in load case id 4 come at six stations.
  const auto beam = forces(project, "6d1c2b70-0000-4000-8000-000000000010", 4);
  EXPECT_EQ(beam.size(), 6u);
}

}  // namespace
}  // namespace solve_test
