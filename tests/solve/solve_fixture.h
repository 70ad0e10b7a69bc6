// One fea-server for a suite of solver tests, fea-solve run as a child
// process against it, and the readers of what the run stored.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "project_session.h"
#include "server_process.h"

namespace solve_test {

namespace fea = e2e::fea;

class SolveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override;

  // Runs fea-solve on `project_file` with `setup` as its setup file; extra
  // "NAME=value" settings go into its environment.
  static e2e::Finished solve(const std::string& project_file, const std::string& setup,
                             std::vector<std::string> environment = {});
  static e2e::ProjectSession project(const std::string& file) { return {server_->endpoint(), file}; }

  // The beam forces stored for a line in a load case, in station order.
  static std::vector<fea::ForcesResult> forces(e2e::ProjectSession& project, const std::string& guid, int loadcase);
  // One number per cell of the first row of a query; nothing for NULL.
  static std::vector<std::optional<double>> row(e2e::ProjectSession& project, const std::string& sql);
  static double count(e2e::ProjectSession& project, const std::string& table);

  static std::unique_ptr<e2e::ServerProcess> server_;
};

// The force at station `s` on the side that the beam ending there reports
// (`before`) or the one starting there.
const fea::ForcesResult& at_station(const std::vector<fea::ForcesResult>& forces, double s, bool before);

// Prints a row of the README's table of textbook cases and returns the
// relative difference.
double compared(const std::string& what, double solver, double exact);

}  // namespace solve_test
