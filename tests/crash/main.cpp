// crash_trials TRIALS [SEED]: kills fea-server with SIGKILL at random instants,
// TRIALS times during bulk writes and TRIALS times during `open` of new
// projects, restarts it, and checks what the kills left (see the two kinds of
// trial). Prints what it found; exits 1 when anything was lost, partly stored
// or left broken.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "bulk_write_trials.h"
#include "project_creation_trials.h"
#include "server_process.h"

namespace {

void report(const std::string& kind, const crash::Tally& tally) {
  std::cout << kind << ": " << tally.kills << " kills; " << tally.in_flight << " met a request ("
            << tally.in_flight_whole << " then found whole, " << tally.in_flight_absent << " absent); "
            << tally.acknowledged << " answered requests found whole; " << tally.unfinished_left
            << " unfinished files left by kills; " << tally.violations.size() << " violations" << std::endl;
  for (const auto& violation : tally.violations) std::cout << "  VIOLATION " << violation << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 0;
  if (argc < 2 || argc > 3 || trials < 1) {
    std::cerr << "usage: crash_trials TRIALS [SEED]" << std::endl;
    return 2;
  }
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::stoul(argv[2])) : std::random_device{}();
  std::cout << "crash trials: " << trials << " of each kind, seed " << seed << std::endl;
  std::mt19937 random(seed);

  const auto folder = e2e::make_temp_directory();
  const auto bulk = crash::run_bulk_write_trials(trials, folder / "bulk", random);
  report("bulk writes", bulk);
  const auto creation = crash::run_project_creation_trials(trials, folder / "creation", random);
  report("opens of new projects", creation);
  std::filesystem::remove_all(folder);
  return bulk.violations.empty() && creation.violations.empty() ? 0 : 1;
}
