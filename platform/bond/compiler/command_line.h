#pragma once

#include <optional>
#include <string>

#include "compiler.h"

namespace bondc {

struct CommandLine {
  CompileOptions options;
  std::string output_dir;
};

extern const char* const kUsage;

// Throws std::invalid_argument with the reason when the arguments are wrong.
CommandLine parse_command_line(int argc, const char* const argv[]);

}  // namespace bondc
