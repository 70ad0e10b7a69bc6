// A real fea-server, started as a child process on a free loopback port with
// its own temporary projects folder and log file.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rpc_client.h"

namespace e2e {

struct ServerConfig {
  std::vector<std::string> flags;        // added to --port 0 --projects ... --log-file ...
  std::vector<std::string> environment;  // "NAME=value"
  std::string token;                     // passed as FEA_SERVER_TOKEN when set
  std::optional<rlim_t> open_file_limit = {};  // the server's, soft and hard
  std::filesystem::path projects = {};         // empty: a new folder of its own
};

class ServerProcess {
 public:
  // Fails the calling test (by throwing) when the server does not print its
  // listening line within the time limit.
  explicit ServerProcess(ServerConfig config = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url() const;
  feactl::Endpoint endpoint() const { return {url(), token_}; }
  const std::filesystem::path& directory() const { return directory_; }  // holds everything below
  const std::filesystem::path& projects() const { return projects_; }
  const std::string& listening_line() const { return listening_line_; }

  // SIGTERM, then the exit code once the server has stopped (-1 if it had
  // to be killed).
  int terminate(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // SIGKILL, as a crash would end it, and waits until it is gone.
  void kill_now();
  std::string log_text() const;     // the --log-file
  std::string stderr_text() const;  // the console log

 private:
  std::filesystem::path directory_;
  std::filesystem::path projects_;
  std::string token_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string listening_line_;
};

// The built executables, from the build's compile definitions.
std::string server_executable();
std::string feactl_executable();

// A fresh directory under the system's temporary folder; the caller removes it.
std::filesystem::path make_temp_directory();

}  // namespace e2e
