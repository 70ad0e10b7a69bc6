// What the operator chose on the command line and in the environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "qor/log/severity.h"

namespace qor::app::server {

struct ServerSettings {
  std::string listen_address = "127.0.0.1";
  std::uint16_t port = 8640;
  std::filesystem::path projects_folder = "projects";
  bool allow_any_path = false;
  std::string token;  // never printed or logged
  std::optional<std::filesystem::path> log_file;
  qor::log::severity_level log_level = qor::log::info;
  std::optional<std::filesystem::path> module_path;  // empty: beside the executable
  std::optional<std::filesystem::path> web_folder;   // empty: web/ beside the executable
  std::size_t body_limit = std::size_t{256} << 20;
  std::uint64_t upload_limit = std::uint64_t{4} << 30;
  int threads = 8;
  std::size_t max_connections = 1024;
  // Projects whose database stays open; the least recently used beyond it is
  // closed and opened again by its next call.
  std::size_t max_open_projects = 256;
  std::string node_name;  // empty: replies do not name the node
  double sql_time_limit = 10;  // seconds; 0 for none
};

// The command line could not be understood; what() is the line to show.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ParsedCommandLine {
  ServerSettings settings;
  bool help_requested = false;
  std::string help_text;
};

// Reads the flags; the token falls back to `token_from_environment` (the
// value of FEA_SERVER_TOKEN, or null when unset). Throws UsageError.
ParsedCommandLine parse_command_line(int argc, const char* const* argv,
                                     const char* token_from_environment);

}  // namespace qor::app::server
