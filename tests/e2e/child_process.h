// Runs the real executables as child processes, always bounded in time: a
// child that outlives its limit is killed and the test fails instead of
// hanging.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Finished {
  int exit_code = -1;  // -1: killed after its time limit
  std::string out;
  std::string err;
};

struct Command {
  std::vector<std::string> arguments;  // the program first
  // Added to (or replacing in) the test's own environment, "NAME=value".
  std::vector<std::string> environment;
  // Removed from the child's environment, so that a developer's own settings
  // do not leak into a test.
  std::vector<std::string> unset = {"FEA_SERVER", "FEA_SERVER_TOKEN"};
  std::string input;  // written to standard input, which is then closed
  // The child's soft and hard limit of open files, when set.
  std::optional<rlim_t> open_file_limit;
};

Finished run(const Command& command, std::chrono::milliseconds limit = std::chrono::seconds(60));

// A child that keeps running: standard output is a pipe the caller reads,
// standard error goes to `error_file`.
struct Started {
  pid_t pid = -1;
  int out_fd = -1;
};
Started start(const Command& command, const std::string& error_file);

// Waits for the child to exit; kills it after `limit` and returns -1 then.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

}  // namespace e2e
