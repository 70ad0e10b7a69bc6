/*
 * Turns bondc's arguments into CompileOptions plus an output directory. Each argument is tried
 * against the three value-taking options in turn. What is left is either rejected as an unknown
 * option or kept as an input file. Every problem is thrown as std::invalid_argument carrying its
 * reason.
 */
#include "command_line.h"

#include <stdexcept>

namespace bondc {

const char* const kUsage =
    "usage: bondc [--import-dir DIR]... [--using NAME=C++TYPE]... --output-dir DIR FILE.bond...\n";

CommandLine parse_command_line(int argc, const char* const argv[]) {
  CommandLine result;
  // Both "--option value" and "--option=value" are accepted.
  auto value_of = [&](int& i, const std::string& option) -> std::optional<std::string> {
    std::string argument = argv[i];
    if (argument == option) {
      if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
      return std::string(argv[++i]);
    }
    // Matching the option followed by "=" keeps "--import-dirx" from being read as --import-dir.
    if (argument.rfind(option + "=", 0) == 0) return argument.substr(option.size() + 1);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (auto dir = value_of(i, "--import-dir")) {
      result.options.import_dirs.push_back(*dir);
    } else if (auto dir = value_of(i, "--output-dir")) {
      result.output_dir = *dir;
    } else if (auto mapping = value_of(i, "--using")) {
      size_t equals = mapping->find('=');
      // Only the first '=' splits and both sides must be non-empty. "A=" and "=B" are rejected,
      // while "A=x=y" maps A to "x=y".
      if (equals == std::string::npos || equals == 0 || equals + 1 == mapping->size()) {
        throw std::invalid_argument("--using takes NAME=C++TYPE, not '" + *mapping + "'");
      }
      // A repeated NAME keeps the last mapping given.
      result.options.alias_overrides[mapping->substr(0, equals)] = mapping->substr(equals + 1);
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw std::invalid_argument("unknown option '" + argument + "'");
    } else {
      result.options.inputs.push_back(argument);
    }
  }
  // This also rejects an explicit empty value such as "--output-dir=".
  if (result.output_dir.empty()) throw std::invalid_argument("--output-dir is required");
  if (result.options.inputs.empty()) throw std::invalid_argument("no schema files given");
  return result;
}

}  // namespace bondc
