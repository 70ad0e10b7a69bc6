/*
 * Runs a real fea-server as a child process inside a fresh temporary directory and learns its port
 * from the first line of its standard output. The constructor builds the command line, passes any
 * token through the environment, reads the listening line and checks it against a fixed pattern.
 * If the line does not match, it stops the child and throws with the captured stderr. terminate
 * and kill_now both reset pid_ to -1, which turns later calls and the destructor's stop into
 * no-ops. The destructor stops a still-running server and then removes the whole directory.
 */
#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "child_process.h"

namespace e2e {
namespace {

// A file that cannot be opened yields an empty string rather than an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the first line of standard output, the listening line.
std::string read_first_line(int fd, std::chrono::milliseconds limit) {
  // The remaining time is recomputed on every pass, so the total wait never exceeds the limit,
  // however many reads the line takes.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd pfd{fd, POLLIN, 0};
    // A timeout (0) or an interrupted poll (-1) loops back to the deadline check instead of
    // reading.
    if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A read of 0 is end of file: the server exited or closed its standard output before finishing
    // the line.
    if (n <= 0) break;  // the server exited
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Bytes after the first newline are dropped. Without a newline, find gives npos and the whole
  // text read so far is returned.
  return text.substr(0, text.find('\n'));
}

}  // namespace

// Both paths are compiled in as macros, so nothing is looked up at run time.
std::string server_executable() { return FEA_SERVER_EXECUTABLE; }
std::string feactl_executable() { return FEACTL_EXECUTABLE; }

std::filesystem::path make_temp_directory() {
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "fea-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// projects_ may default to a path under directory_ because directory_ is declared first and is
// therefore initialised first.
ServerProcess::ServerProcess(ServerConfig config)
    : directory_(make_temp_directory()),
      projects_(config.projects.empty() ? directory_ / "projects" : config.projects),
      token_(config.token) {
  Command command;
  command.open_file_limit = config.open_file_limit;
  command.arguments = {server_executable(), "--port", "0", "--projects", projects_.string(), "--log-file",
                       (directory_ / "server.log").string()};
  command.arguments.insert(command.arguments.end(), config.flags.begin(), config.flags.end());
  command.environment = config.environment;
  // The token travels in the environment rather than as a flag.
  if (!token_.empty()) command.environment.push_back("FEA_SERVER_TOKEN=" + token_);

  const Started started = start(command, (directory_ / "stderr.log").string());
  pid_ = started.pid;
  listening_line_ = read_first_line(started.out_fd, std::chrono::seconds(30));
  // Nothing else is read from standard output; a closed pipe would only
  // matter to a server that printed more.
  close(started.out_fd);

  // regex_match must cover the whole line. It requires the loopback address and captures the port
  // digits, and it is compiled only once.
  static const std::regex listening(R"(fea-server listening on http://127\.0\.0\.1:(\d+) \(projects in .+\))");
  std::smatch match;
  if (!std::regex_match(listening_line_, match, listening)) {
    // A constructor that throws never reaches the destructor, so the child is stopped here before
    // the exception leaves.
    terminate(std::chrono::seconds(5));
    throw std::runtime_error("fea-server did not start; its output: \"" + listening_line_ +
                             "\", its errors: " + stderr_text());
  }
  port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
}

ServerProcess::~ServerProcess() {
  // pid_ is positive only while no terminate or kill_now has run.
  if (pid_ > 0) terminate(std::chrono::seconds(10));
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(directory_, ignored);
}

std::string ServerProcess::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

int ServerProcess::terminate(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  // pid_ is reset even when the wait ends by timeout, so a second call sends no signal.
  const int code = wait_for_exit(pid_, limit);
  pid_ = -1;
  return code;
}

void ServerProcess::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  wait_for_exit(pid_, std::chrono::seconds(10));
  pid_ = -1;
}

// Each call reads the file afresh, so the text reflects the log as it stands at that moment.
std::string ServerProcess::log_text() const { return read_file(directory_ / "server.log"); }
std::string ServerProcess::stderr_text() const { return read_file(directory_ / "stderr.log"); }

}  // namespace e2e
