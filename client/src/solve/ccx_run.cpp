/*
 * Runs the CalculiX solver on a deck and returns its result file as text. run_ccx makes a fresh
 * temporary folder and writes the deck there as job.inp. It starts ccx -i job in that folder with
 * its combined output in ccx.log, then reads back job.frd. A failure to start, a nonzero exit, any
 * *ERROR block or a missing job.frd throws SolverFailed. ScratchFolder's destructor removes the
 * folder on every path, the throwing ones included.
 */
#include "ccx_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace feasolve {
namespace {

namespace fs = std::filesystem;

constexpr const char* job = "job";

// A folder of its own per run, removed with everything ccx wrote into it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then holds
    // its path.
    std::string pattern = (fs::temp_directory_path() / "fea-solve-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw SolverFailed(std::string("cannot make a folder for the solver: ") + std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs ccx with `arguments` in `folder`, its output into `log`. Returns the
// exit status, or -1 when ccx could not be started at all.
int run_in(const fs::path& folder, const std::vector<std::string>& arguments, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin reads from /dev/null so the solver cannot wait for input; stderr is duplicated onto the
  // log after it opens, so both streams land in one file.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A process ended by a signal gives 128 plus its number, so signal 9 gives 137 and never 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ccx reports problems as "*ERROR ..." followed by indented lines; those
// are what the user needs, not the whole listing.
std::string error_lines(const std::string& output) {
  std::istringstream lines(output);
  std::string line, text;
  bool in_error = false;
  while (std::getline(lines, line)) {
    // A block starts at a line containing *ERROR and lasts through the following non-blank lines
    // without '*'; for "*ERROR in x", "  bad card", "" the result is the first two lines.
    const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
    if (line.find("*ERROR") != std::string::npos) in_error = true;
    else if (blank || line.find('*') != std::string::npos) in_error = false;
    if (in_error && !blank) text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

}  // namespace

std::string run_ccx(const std::string& deck) {
  ScratchFolder folder;
  std::ofstream(folder.path() / (std::string(job) + ".inp"), std::ios::binary) << deck;
  const fs::path log = folder.path() / "ccx.log";
  const int status = run_in(folder.path(), {"ccx", "-i", job}, log);
  if (status < 0)
    throw SolverFailed("ccx (CalculiX) cannot be run: it is not on the PATH (Debian package calculix-ccx, "
                       "installed by scripts/install-deps.sh)");
  const std::string output = read_file(log);
  const std::string errors = error_lines(output);
  const fs::path frd = folder.path() / (std::string(job) + ".frd");
  // Exit status 0 is not enough: error lines or a missing result file also count as failure.
  if (status != 0 || !errors.empty() || !fs::exists(frd)) {
    std::string message = "ccx failed (exit status " + std::to_string(status) + ")";
    if (!errors.empty()) message += ":\n" + errors;
    throw SolverFailed(message);
  }
  return read_file(frd);
}

}  // namespace feasolve
