// fea-server: hosts the project service plug-in and serves it over HTTP.
//
// Lifecycle: load the module, start the plug-in (which makes its services
// callable), listen; on SIGINT or SIGTERM stop the transport first (it closes
// idle and half-sent connections at once, lets calls in flight finish and
// refuses new ones), and only then stop the plug-in, whose services those
// calls were using. Calls still running after a grace period are asked to
// end: the module interrupts their statements, whose writes SQLite rolls
// back, so the server exits in bounded time with every project file intact.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "default_module_path.h"
#include "open_file_limit.h"
#include "qor/app/module_interruption.h"
#include "qor/app/module_loader.h"
#include "qor/app/module_settings.h"
#include "qor/log/global_log.h"
#include "qor/log/sinks.h"
#include "qor/rpc4/http_server.h"
#include "qor/rpc4/path_policy.h"
#include "server_settings.h"
#include "shutdown_signal.h"
#include "token_argument.h"

namespace {

using namespace qor::app::server;

// Calls still running this long after the signal are reported and their
// statements interrupted; the server then waits for them to end before it
// stops the plug-in.
constexpr std::chrono::seconds shutdown_grace{10};

// Beyond the connections and the open projects' database files: the log
// files, the module and its libraries, and the journals of the calls that
// write.
constexpr std::uint64_t descriptors_besides_connections_and_projects = 256;

std::string url_of(const std::string& address, std::uint16_t port) {
  const bool ipv6 = address.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

void serve_until_signalled(const ServerSettings& settings, const std::filesystem::path& projects) {
  qor::rpc4::ServerOptions options;
  options.address = settings.listen_address;
  options.port = settings.port;
  options.token = settings.token;
  options.body_limit = settings.body_limit;
  options.upload_limit = settings.upload_limit;
  options.threads = settings.threads;
  options.max_connections = settings.max_connections;
  options.node_name = settings.node_name;
  options.static_folder = settings.web_folder.value_or(default_web_folder());
  qor::rpc4::HttpServer http(options);

  // Scripts and tests read this line to learn the port when it was 0.
  std::cout << "fea-server listening on " << url_of(settings.listen_address, http.port())
            << " (projects in " << projects.string() << ")" << std::endl;

  const int signal_number = wait_for_shutdown_signal();
  QOR_LOG(qor::log::info) << "fea-server: signal " << signal_number << ", finishing calls in flight";
  if (!http.shut_down(shutdown_grace)) {
    QOR_LOG(qor::log::warning) << "fea-server: calls still running " << shutdown_grace.count()
                               << " s after the signal; interrupting their statements";
    qor::app::request_module_interruption();
  }
  http.stop();
}

int run(const ServerSettings& settings) {
  block_shutdown_signals();
  const auto console = qor::log::add_console_sink(settings.log_level, std::clog);
  if (settings.log_file) qor::log::add_file_sink(settings.log_level, *settings.log_file);
  qor::log::set_threshold(settings.log_level);
  if (const auto warning = raise_open_file_limit(settings.max_connections + settings.max_open_projects +
                                                  descriptors_besides_connections_and_projects))
    QOR_LOG(qor::log::warning) << "fea-server: " << *warning;

  std::filesystem::create_directories(settings.projects_folder);
  const auto projects = std::filesystem::canonical(settings.projects_folder);
  qor::rpc4::set_path_policy({projects, settings.allow_any_path});
  // One call: each call replaces every setting.
  char time_limit[32];
  std::snprintf(time_limit, sizeof time_limit, "%g", settings.sql_time_limit);
  qor::app::set_module_settings({{"max-open-projects", std::to_string(settings.max_open_projects)},
                                 {"projects", projects.string()},
                                 {"sql-time-limit", time_limit}});

  const auto module = settings.module_path.value_or(default_module_path());
  const auto plugin = qor::app::load_service(module.string(), "fea_project_manager");
  plugin->start();
  try {
    serve_until_signalled(settings, projects);
  } catch (...) {
    plugin->stop();
    throw;
  }
  plugin->stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine parsed;
  try {
    parsed = parse_command_line(argc, argv, std::getenv("FEA_SERVER_TOKEN"));
  } catch (const UsageError& e) {
    std::cerr << "fea-server: " << e.what() << " (see --help)" << std::endl;
    return 2;
  }
  if (parsed.help_requested) {
    std::cout << parsed.help_text;
    return 0;
  }
  scrub_token_argument(argc, argv);
  try {
    return run(parsed.settings);
  } catch (const std::exception& e) {
    std::cerr << "fea-server: " << e.what() << std::endl;
    return 1;
  }
}
