/*
 * Starts executables as child processes with fork and execve, in an environment taken from the
 * test's own, minus the unset names and the overridden entries. run writes the fixed input through
 * a pipe, then reads stdout and stderr together with poll until both close or the deadline passes.
 * On timeout it kills the child, and in every case it reaps the child through wait_for_exit. start
 * leaves a child running with stdin from /dev/null, stderr in a file and stdout as a pipe returned
 * to the caller. Every pipe is opened with O_CLOEXEC, so only the dup2 copies reach the new
 * program.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// An inherited entry, named by the text before '=', is dropped when the name is in unset or also
// set by command.environment. The command's entries go last, so "FEA_SERVER=x" replaces an
// inherited FEA_SERVER instead of appearing twice.
std::vector<std::string> child_environment(const Command& command) {
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool drop = false;
    for (const auto& name : command.unset) drop = drop || name_of(text) == name;
    for (const auto& added : command.environment) drop = drop || name_of(text) == name_of(added);
    if (!drop) result.push_back(text);
  }
  result.insert(result.end(), command.environment.begin(), command.environment.end());
  return result;
}

// The pointers point into texts, which must outlive the result and must not be resized. The
// trailing nullptr ends the list, as execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

// Forks and execs; in the child, stdin/stdout/stderr become the given fds.
pid_t spawn(const Command& command, int in_fd, int out_fd, int err_fd) {
  // Everything is built before fork, so between fork and execve the child only calls setrlimit,
  // dup2, execve and _exit.
  auto arguments = command.arguments;
  auto environment = child_environment(command);
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (command.open_file_limit) {
      const rlimit limit{*command.open_file_limit, *command.open_file_limit};
      // The child exits with 126 if the limit cannot be set and with 127 if execve returns. _exit
      // skips the exit handlers and flushes of the forked copy.
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    // argv[0] is used as a path with no PATH search, so arguments must start with the program's
    // full path.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// A child killed by a signal reports 128 plus the signal number; SIGKILL, number 9, gives 137.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

Finished run(const Command& command, std::chrono::milliseconds limit) {
  int in[2], out[2], err[2];
  make_pipe(in);
  make_pipe(out);
  make_pipe(err);
  const pid_t pid = spawn(command, in[0], out[1], err[1]);
  // The parent closes the child's ends, so reads end at EOF once the child closes its copies.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Small inputs only: the pipe buffer takes them whole.
  if (!command.input.empty() && write(in[1], command.input.data(), command.input.size()) < 0)
    throw std::runtime_error("cannot write the child's input");
  // Closing the write end gives the child EOF on stdin.
  close(in[1]);

  Finished finished;
  const auto deadline = Clock::now() + limit;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&finished.out, &finished.err};
  int open_fds = 2;
  bool timed_out = false;
  while (open_fds > 0) {
    // The time left is recomputed on each pass, so repeated wake-ups never extend the overall
    // limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    // EINTR just goes round the loop again. Any other poll error stops reading.
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so the final zero-byte read closes that stream. A closed
      // stream's fd is set to -1, which poll ignores.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (const auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  // On timeout the child is killed before the wait. exit_code -1 then replaces the signal code, so
  // callers see that the limit was reached.
  if (timed_out) kill(pid, SIGKILL);
  const int code = wait_for_exit(pid, std::chrono::seconds(10));
  finished.exit_code = timed_out ? -1 : code;
  return finished;
}

Started start(const Command& command, const std::string& error_file) {
  int out[2];
  make_pipe(out);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || err < 0) throw std::runtime_error("cannot open the child's stdin or stderr file");
  const pid_t pid = spawn(command, in, out[1], err);
  close(in);
  close(err);
  close(out[1]);
  return {pid, out[0]};
}

// waitpid is polled every 10 ms. A waitpid error gives -1. Past the deadline, SIGKILL and a
// blocking waitpid reap the child so that no zombie remains.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return exit_code_of(status);
    if (done < 0) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace e2e
