#pragma once

#include <filesystem>
#include <random>

#include "tally.h"

namespace crash {

// Each trial: a new project, bulk writes (add_finite_elements and add_result
// in turn, each request's rows in a number range of its own) until a kill;
// then a restart that opens the project again, and the checks: the integrity
// check passes, every answered request is whole, the request in flight is
// whole or absent, and nothing later is there.
Tally run_bulk_write_trials(int trials, const std::filesystem::path& projects, std::mt19937& random);

}  // namespace crash
