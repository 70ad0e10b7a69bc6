/*
 * Shared fixture for the solver tests: one server process for the whole suite, and a check in each
 * test that ccx is on the PATH. Helpers run fea-solve with a setup file written next to the
 * server, and read back a beam's forces, the first row of a raw SQL query, or a table's row count
 * through the service's calls. at_station picks a result at a station, and compared prints and
 * returns the relative difference from an exact value.
 */
#include "solve_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace solve_test {

std::unique_ptr<e2e::ServerProcess> SolveTest::server_;

namespace {

// Splits PATH at colons and looks in each non-empty folder for an executable ccx; an unset PATH
// counts as empty.
bool ccx_on_path() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((std::filesystem::path(folder) / "ccx").c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

// One server is started for the whole suite; SetUp fails each test if it is missing.
void SolveTest::SetUpTestSuite() { server_ = std::make_unique<e2e::ServerProcess>(); }

void SolveTest::SetUp() {
  // Fails rather than skips: CI installs the solver, and a run without it
  // would pass without having checked anything.
  ASSERT_TRUE(ccx_on_path()) << "ccx (CalculiX) is not on the PATH: run scripts/install-deps.sh "
                                "(Debian package calculix-ccx)";
  ASSERT_NE(server_, nullptr) << "the server did not start";
}

e2e::Finished SolveTest::solve(const std::string& project_file, const std::string& setup,
                               std::vector<std::string> environment) {
  // A counter shared by all tests in the process gives each run its own setup file, so a run never
  // reads an earlier test's setup.
  static int count = 0;
  const auto setup_file = server_->directory() / ("setup-" + std::to_string(++count) + ".json");
  std::ofstream(setup_file) << setup;
  e2e::Command command;
  command.arguments = {FEA_SOLVE_EXECUTABLE, project_file, "--setup", setup_file.string()};
  // FEA_SERVER is appended to the caller's entries, so runs that set PATH still reach the suite's
  // server.
  environment.push_back("FEA_SERVER=" + server_->url());
  command.environment = std::move(environment);
  return e2e::run(command);
}

std::vector<fea::ForcesResult> SolveTest::forces(e2e::ProjectSession& project, const std::string& guid, int loadcase) {
  fea::GetEntityResultRequest request;
  request.guid = guid;
  request.loadcase = loadcase;
  auto reply = project.call<fea::ForcesResultReply>("get_object_result", request);
  // Stable sorting by station keeps entries with the same s in their stored order, which
  // at_station depends on to tell the first from the last.
  std::stable_sort(reply.forces.begin(), reply.forces.end(),
                   [](const auto& a, const auto& b) { return a.s < b.s; });
  return reply.forces;
}

std::vector<std::optional<double>> SolveTest::row(e2e::ProjectSession& project, const std::string& sql) {
  tessarin::model::table::GET_TABLE request;
  request.kind = "sql:raw";
  request.parameters["query"].value_string.set() = sql;
  const auto table = project.call<tessarin::model::table::TABLE>("query_table", request);
  std::vector<std::optional<double>> values;
  // A query with no rows gives an empty vector. Otherwise only the first row is read: doubles as
  // they are, int32 values converted, and anything else as nullopt.
  if (table.rows.empty()) return values;
  for (const auto& cell : table.rows[0]) {
    if (cell.value_double.hasvalue()) values.emplace_back(cell.value_double.value());
    else if (cell.value_int32.hasvalue()) values.emplace_back(cell.value_int32.value());
    else values.emplace_back(std::nullopt);
  }
  return values;
}

double SolveTest::count(e2e::ProjectSession& project, const std::string& table) {
  fea::CountRequest request;
  request.table = table;
  return project.call<fea::CountReply>("count", request).count;
}

// Among the entries within 1e-9 of s, before = true returns the first and before = false the last;
// if none matches it throws.
const fea::ForcesResult& at_station(const std::vector<fea::ForcesResult>& forces, double s, bool before) {
  const fea::ForcesResult* found = nullptr;
  for (const auto& f : forces) {
    if (std::abs(f.s - s) > 1e-9) continue;
    if (found == nullptr || !before) found = &f;
    if (before) break;
  }
  if (found == nullptr) throw std::runtime_error("no result at station " + std::to_string(s));
  return *found;
}

double compared(const std::string& what, double solver, double exact) {
  // Relative difference from the exact value, printed as a table row in percent; solver 1.01
  // against exact 1.00 gives +1.00 %.
  const double difference = (solver - exact) / std::abs(exact);
  std::printf("| %s | %.5g | %.5g | %+.2f %% |\n", what.c_str(), solver, exact, 100 * difference);
  return difference;
}

}  // namespace solve_test
