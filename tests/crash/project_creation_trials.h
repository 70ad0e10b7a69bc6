#pragma once

#include <filesystem>
#include <random>

#include "tally.h"

namespace crash {

// Each trial: a server start (which removes the unfinished projects earlier
// kills left), then `open` of one new project after the other until a kill;
// then the checks: every project file in the folder is whole, every answered
// open's file among them, and the open in flight left a whole file or none.
Tally run_project_creation_trials(int trials, const std::filesystem::path& projects, std::mt19937& random);

}  // namespace crash
