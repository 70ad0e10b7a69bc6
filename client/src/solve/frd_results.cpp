/*
 * Parses the ASCII result text line by line, choosing each line's meaning by its leading record
 * prefix. A "    2C" line opens the node coordinate block, a " -4" line opens a named result
 * block, " -1" lines carry one node's fixed-column values, and a " -3" line closes whichever block
 * is open. The only state carried between lines is `in_nodes` and the pointer to the current
 * result block, so data lines outside both are ignored. Each repeat of a block name goes to the
 * next step.
 */
#include "frd_results.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace feasolve {
namespace {

// Data lines are fixed columns: " -1", the node in 10 characters, then
// values of 12 characters each, which may touch ("1.0E+00-2.0E+00").
constexpr std::size_t first_value = 13;
constexpr std::size_t value_width = 12;

// Reads the 10 characters after the " -1" as the node number; atoi gives 0 for a field with no
// digits.
int node_of(const std::string& line) { return std::atoi(line.substr(3, 10).c_str()); }

std::vector<double> values_of(const std::string& line) {
  std::vector<double> values;
  // Steps through fixed 12-character fields rather than splitting on spaces, because a negative
  // value can touch the one before it; a last field shorter than 12 characters is still read. For
  // example, a line of 13 + 36 characters yields three values.
  for (std::size_t at = first_value; at < line.size(); at += value_width) {
    const std::string field = line.substr(at, value_width);
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // strtod cannot read past the field, so a touching value's sign never merges into this one; a
    // field with nothing numeric at its start, blank ones included, throws and names the whole
    // line.
    if (end == field.c_str()) throw std::runtime_error("result file: not a number in \"" + line + "\"");
    values.push_back(value);
  }
  return values;
}

bool starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

// A step past the end and a missing name both end in the same error, which counts load cases from
// 1.
const NodeValues& FrdResults::block(std::size_t step, const std::string& name) const {
  if (step < steps.size()) {
    const auto found = steps[step].find(name);
    if (found != steps[step].end()) return found->second;
  }
  throw std::runtime_error("the solver wrote no " + name + " results for load case " + std::to_string(step + 1));
}

FrdResults read_frd(const std::string& text) {
  FrdResults results;
  std::map<std::string, std::size_t> seen;  // block name -> how many so far
  std::istringstream lines(text);
  std::string line;
  bool in_nodes = false;
  NodeValues* block = nullptr;
  while (std::getline(lines, line)) {
    if (starts(line, "    2C")) {
      in_nodes = true;
    } else if (starts(line, " -4")) {
      std::istringstream header(line.substr(3));
      std::string name;
      header >> name;
      // seen[name]++ yields the count before the increment, so the first DISP block goes to step 0
      // and the second to step 1; steps grows to fit.
      const std::size_t step = seen[name]++;
      if (results.steps.size() <= step) results.steps.resize(step + 1);
      block = &results.steps[step][name];
    } else if (starts(line, " -1")) {
      if (in_nodes) {
        const auto xyz = values_of(line);
        if (xyz.size() < 3) throw std::runtime_error("result file: a node without three coordinates");
        // Only the first three values are kept as x, y, z; a repeated node number overwrites the
        // earlier one.
        results.coordinates[node_of(line)] = {xyz[0], xyz[1], xyz[2]};
      } else if (block != nullptr) {
        (*block)[node_of(line)] = values_of(line);
      }
    } else if (starts(line, " -3")) {
      // Clearing both here means data lines after a block's end are skipped until the next header.
      in_nodes = false;
      block = nullptr;
    }
  }
  // Text with no coordinate lines, an empty string included, is taken as not a result file.
  if (results.coordinates.empty()) throw std::runtime_error("the solver's result file holds no nodes");
  return results;
}

}  // namespace feasolve
