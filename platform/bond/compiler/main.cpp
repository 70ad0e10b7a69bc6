// bondc: compiles Bond schema files into C++ headers.

#include <iostream>
#include <stdexcept>

#include "command_line.h"
#include "compiler.h"
#include "output_writer.h"

int main(int argc, char* argv[]) {
  bondc::CommandLine command_line;
  try {
    command_line = bondc::parse_command_line(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "bondc: error: " << error.what() << '\n' << bondc::kUsage;
    // Exit code 2 means command-line misuse; 1 means schema problems or a failed write.
    return 2;
  }
  bondc::CompileResult result = bondc::compile(command_line.options);
  for (const bondc::Diagnostic& problem : result.problems) std::cerr << bondc::format(problem) << '\n';
  // When any problem was reported, nothing is written, so previously generated headers stay as
  // they were.
  if (!result.problems.empty()) return 1;
  try {
    bondc::write_outputs(command_line.output_dir, result.files);
  } catch (const std::exception& error) {
    std::cerr << "bondc: error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
