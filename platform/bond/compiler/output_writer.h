#pragma once

#include <string>
#include <vector>

#include "compiler.h"

namespace bondc {

// Writes every file into `dir` (created if missing). Each goes to a temporary
// name first and all are renamed into place only once all are written, so a
// full disk or a missing permission leaves no half-written header behind.
// Throws std::runtime_error with the reason on failure.
void write_outputs(const std::string& dir, const std::vector<GeneratedFile>& files);

}  // namespace bondc
