// Runs CalculiX (`ccx`, found on the PATH) on one input deck in a private
// temporary folder and returns its result file.
#pragma once

#include <stdexcept>
#include <string>

namespace feasolve {

// The solver could not be run or did not finish; what() carries the
// solver's own error lines where it wrote any.
class SolverFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of the .frd file. Throws SolverFailed.
std::string run_ccx(const std::string& deck);

}  // namespace feasolve
