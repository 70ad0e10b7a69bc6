/*
 * Turns argv into ServerSettings with Boost.Program_options. describe_flags binds each flag either
 * straight to a settings field or to a RawFlags slot. store and notify fill those slots, and
 * parse_command_line then range-checks the raw values and copies them across. The help's defaults
 * come from the ServerSettings initialisers, because the description is built from the settings
 * object before parsing. Every parse or range problem ends as a UsageError, while --help returns
 * the formatted text without checking anything else.
 */
#include "server_settings.h"

#include <cmath>
#include <sstream>

#include <boost/program_options.hpp>

namespace qor::app::server {
namespace {

namespace po = boost::program_options;

// Numbers are read signed: the unsigned readers turn "-1" into a huge value.
struct RawFlags {
  // Path flags are read as strings so that an empty value can mean "not given" and leave the
  // optional settings unset.
  std::string log_level, projects, log_file, module, web;
  // Each value is range-checked before it is narrowed. Otherwise --port 70000 would wrap to 4464
  // in a uint16_t.
  long long port = 0, body_limit = 0, upload_limit = 0, max_connections = 0, max_open_projects = 0;
};

// The description holds pointers into `s` and `raw`, so both must outlive any parse that uses it.
// Flags without default_value (token, log-file, module, web, node-name) leave their targets as
// they were when not given.
po::options_description describe_flags(ServerSettings& s, RawFlags& raw) {
  po::options_description flags("fea-server: serves finite-element project files over HTTP\n\nFlags");
  flags.add_options()
      ("help,h", "show this text and exit")
      ("listen", po::value(&s.listen_address)->default_value(s.listen_address),
       "address to listen on; anything but a loopback address needs a token")
      ("port", po::value(&raw.port)->default_value(s.port),
       "TCP port; 0 picks a free one (the listening line names it)")
      ("projects", po::value(&raw.projects)->default_value(s.projects_folder.string()),
       "folder that `open` resolves project names in; created when missing")
      ("allow-any-path", po::bool_switch(&s.allow_any_path),
       "let `open` take absolute paths and names outside the projects folder")
      ("token", po::value(&s.token),
       "bearer token every /rpc call must send (default: $FEA_SERVER_TOKEN); "
       "prefer the environment variable, a flag is visible to other local users")
      ("log-file", po::value(&raw.log_file), "also append the log to this file")
      ("log-level", po::value(&raw.log_level)->default_value("info"),
       "lowest severity written: info, warning or error")
      ("module", po::value(&raw.module),
       "plug-in module to load (default: tessarin.model.fea.ProjectService-70.so beside "
       "the executable)")
      ("web", po::value(&raw.web),
       "folder of the browser page served at / (default: web/ beside the executable); "
       "anyone who can connect may read it")
      ("body-limit", po::value(&raw.body_limit)->default_value(static_cast<long long>(s.body_limit)),
       "largest request body in bytes")
      ("upload-limit", po::value(&raw.upload_limit)->default_value(static_cast<long long>(s.upload_limit)),
       "largest project file in bytes that PUT /projects/<name>/snapshot takes (a fleet's move)")
      ("threads", po::value(&s.threads)->default_value(s.threads),
       "worker threads, i.e. calls run at the same time; open connections do not hold them")
      ("max-connections",
       po::value(&raw.max_connections)->default_value(static_cast<long long>(s.max_connections)),
       "connections served at once; more are answered 503 and closed")
      ("max-open-projects",
       po::value(&raw.max_open_projects)->default_value(static_cast<long long>(s.max_open_projects)),
       "projects kept open at once (each holds a file); beyond it the least recently used is closed "
       "and reopened by its next call")
      ("node-name", po::value(&s.node_name),
       "name sent as X-Fea-Node on every reply, so that clients behind a proxy learn which "
       "server answered (letters, digits, '.', '_', '-')")
      ("sql-time-limit", po::value(&s.sql_time_limit)->default_value(s.sql_time_limit),
       "seconds a statement of caller-written SQL (count, query_table, get_cross_section, "
       "get_objects_results) may run before it is interrupted; 0 for no limit");
  return flags;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv,
                                     const char* token_from_environment) {
  ParsedCommandLine parsed;
  ServerSettings& s = parsed.settings;
  RawFlags raw;
  // `flags` points into `s` and `raw`, which live until this function returns.
  const auto flags = describe_flags(s, raw);

  po::variables_map values;
  try {
    // store records the given and the default values, and notify then writes them through the
    // bound pointers. Nothing in `s` or `raw` changes before notify runs.
    po::store(po::command_line_parser(argc, argv).options(flags).run(), values);
    po::notify(values);
  } catch (const po::error& e) {
    // Unknown flags, missing values and text that does not convert to the flag's type all surface
    // as po::error. They are rethrown as UsageError carrying Boost's message.
    throw UsageError(e.what());
  }
  // Help is honoured before any range check, so --help together with --port 99999 still prints the
  // text.
  if (values.count("help")) {
    std::ostringstream text;
    text << flags;
    parsed.help_requested = true;
    parsed.help_text = text.str();
    return parsed;
  }

  const auto level = qor::log::severity_from_name(raw.log_level);
  if (!level)
    throw UsageError("--log-level must be info, warning or error, not \"" + raw.log_level + "\"");
  s.log_level = *level;
  if (raw.port < 0 || raw.port > 65535) throw UsageError("--port must be between 0 and 65535");
  s.port = static_cast<std::uint16_t>(raw.port);
  if (raw.body_limit < 1) throw UsageError("--body-limit must be at least 1");
  s.body_limit = static_cast<std::size_t>(raw.body_limit);
  if (raw.upload_limit < 1) throw UsageError("--upload-limit must be at least 1");
  s.upload_limit = static_cast<std::uint64_t>(raw.upload_limit);
  if (s.threads < 1) throw UsageError("--threads must be at least 1");
  if (raw.max_connections < 1) throw UsageError("--max-connections must be at least 1");
  s.max_connections = static_cast<std::size_t>(raw.max_connections);
  if (raw.max_open_projects < 1) throw UsageError("--max-open-projects must be at least 1");
  s.max_open_projects = static_cast<std::size_t>(raw.max_open_projects);
  // Rejects negative values as well as infinite and NaN ones.
  if (!std::isfinite(s.sql_time_limit) || s.sql_time_limit < 0)
    throw UsageError("--sql-time-limit must be a number of seconds, 0 for no limit");
  // The default is non-empty, so only an explicit empty --projects reaches this throw.
  if (raw.projects.empty()) throw UsageError("--projects must name a folder");
  s.projects_folder = raw.projects;
  // An empty value leaves the optional unset, so --log-file "" means the same as leaving the flag
  // out; the same holds for --module and --web below.
  if (!raw.log_file.empty()) s.log_file = raw.log_file;
  if (!raw.module.empty()) s.module_path = raw.module;
  if (!raw.web.empty()) s.web_folder = raw.web;
  // "token" has no default, so values counts it only when it was given on the command line, and a
  // given flag wins over the environment. A null pointer means the variable was unset.
  if (!values.count("token") && token_from_environment) s.token = token_from_environment;
  return parsed;
}

}  // namespace qor::app::server
