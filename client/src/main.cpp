// feactl: the command-line client of fea-server.
//
// Exit codes, for scripts: 0 done, 1 the server answered with an error,
// 2 the command line is wrong, 3 no server could be reached.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "call_errors.h"
#include "commands.h"
#include "demo.h"
#include "dump/project_load.h"
#include "project_copies.h"
#include "fleet.h"
#include "fleet_rebalance.h"
#include "rpc_client.h"

namespace {

constexpr int exit_call_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_cannot_connect = 3;

// Printed by main only once parse has succeeded. So "--help" combined with an unknown flag or a
// bad --size still fails with exit 2, and a valid line with --help prints this text and runs
// nothing.
constexpr const char* usage_text = R"(usage: feactl [--server URL] [--token TOKEN] COMMAND [ARGUMENTS]

Commands:
  open FILE                           open (or create) a project; prints its service id
  list                                the open projects: service id and file
  ops                                 the services and their operations
  call SERVICE OPERATION [REQUEST]    call an operation with a JSON request and print
                                      the JSON reply; REQUEST is JSON text (default {}),
                                      @FILE or - for standard input; SERVICE is
                                      "manager", a project index or a full service id
  demo [--size small|large] FILE      build a complete model in project FILE: small
                                      (16 nodes) or of a real floor's size (100,608
                                      quads, 2,060 lines, results on every line)
  snapshot NAME FILE                  copy the server's project NAME (a name as for
                                      open) into FILE, consistent while it is in use
  dump PROJECT [--out FILE]           the project file PROJECT as one JSON document,
                                      to FILE or standard output; with --remote,
                                      PROJECT names the server's project instead
  load DUMP NEW                       build the new project file NEW from a dump
  fleet-list NODE_URL...              which node of a fleet holds which project: one
                                      line "node TAB URL TAB project" per project file,
                                      asking each node directly
  fleet-rebalance PROXY_URL NODE_URL...
                                      move each project whose file is on another
                                      node than the one the proxy sends it to onto
                                      that node (after a node was added): copied,
                                      checked through the proxy, then removed from
                                      the old node; one line per project moved

Flags:
  --server URL    server address (default $FEA_SERVER, else http://127.0.0.1:8640)
  --token TOKEN   bearer token (default $FEA_SERVER_TOKEN)
  --project NAME  the project (as opened) that a call concerns, so that a proxy in
                  front of several servers routes it to the one holding it; open
                  and demo name their FILE themselves
  --out FILE      where dump writes (replaced once the dump is whole)
  --remote        dump a project of the server, from a snapshot
  -h, --help      show this text

Exit codes: 0 done, 1 the server answered with an error, 2 wrong command line,
3 no server reached.
)";

// Flags may appear anywhere among the words, since parse sends every non-flag argument to `words`
// in order. When a flag is repeated, the last one wins.
struct CommandLine {
  feactl::Endpoint endpoint;
  std::string project;
  std::vector<std::string> words;  // the command and its arguments
  std::optional<std::string> out;  // dump's --out
  bool remote = false;             // dump's --remote
  std::string demo_size = "small";
  bool help = false;
};

// An unset variable gives nullopt. A variable that is set but empty gives an empty string, so
// FEA_SERVER="" replaces the default URL with "". RpcClient then rejects that URL, which ends in
// exit 2.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The environment is read first, so --server and --token given on the line override FEA_SERVER and
// FEA_SERVER_TOKEN.
CommandLine parse(int argc, char** argv) {
  CommandLine line;
  line.endpoint.url = environment("FEA_SERVER").value_or(line.endpoint.url);
  line.endpoint.token = environment("FEA_SERVER_TOKEN").value_or("");
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // The lambda captures `i` by reference, so taking a separate value also skips it in the loop.
    // For example, "--token abc list" gives the token "abc" and words ["list"]. The next argument
    // is taken as the value even if it looks like a flag: "--token --server" makes "--server" the
    // token.
    const auto flag_value = [&](const std::string& flag) -> std::optional<std::string> {
      if (argument == flag) {
        if (i + 1 >= argc) throw feactl::UsageError(flag + " needs a value");
        return std::string(argv[++i]);
      }
      // In the joined form the value starts after the '='. For example, "--size=large" gives
      // substr(7), which is "large".
      if (argument.starts_with(flag + "=")) return argument.substr(flag.size() + 1);
      return std::nullopt;
    };
    if (argument == "-h" || argument == "--help") {
      line.help = true;
    } else if (auto url = flag_value("--server")) {
      line.endpoint.url = *url;
    } else if (auto token = flag_value("--token")) {
      line.endpoint.token = *token;
    } else if (auto out = flag_value("--out")) {
      line.out = *out;
    } else if (argument == "--remote") {
      line.remote = true;
    } else if (auto size = flag_value("--size")) {
      // --size is checked whatever the command is, but only demo reads it. Any other command
      // ignores a valid size.
      if (*size != "small" && *size != "large") throw feactl::UsageError("--size is small or large");
      line.demo_size = *size;
    } else if (auto project = flag_value("--project")) {
      line.project = *project;
    } else if (argument.starts_with("--")) {
      throw feactl::UsageError("unknown flag " + argument);
    } else {
      line.words.push_back(argument);
    }
  }
  return line;
}

// `given` counts the arguments after the command. run checks that `words` is not empty before
// calling this, so the subtraction cannot wrap. For example, "call manager" gives 1, which is
// below the least of 2, so it throws.
void require_arguments(const std::vector<std::string>& words, std::size_t least, std::size_t most) {
  const std::size_t given = words.size() - 1;
  if (given < least || given > most)
    throw feactl::UsageError("wrong number of arguments for " + words[0]);
}

void run(const CommandLine& line) {
  const auto& words = line.words;
  if (words.empty()) throw feactl::UsageError("no command given");
  const std::string& command = words[0];
  if (command != "open" && command != "list" && command != "ops" && command != "call" && command != "demo" &&
      command != "snapshot" && command != "dump" && command != "load" && command != "fleet-list" &&
      command != "fleet-rebalance")
    throw feactl::UsageError("unknown command " + command);
  // The flag check comes before any dispatch, so "--out" with any command other than dump is
  // refused.
  if ((line.out || line.remote) && command != "dump")
    throw feactl::UsageError("--out and --remote belong to dump");
  // The fleet commands read only the token from the endpoint. They take node URLs as arguments and
  // ignore --server.
  if (command == "fleet-list") {
    if (words.size() < 2) throw feactl::UsageError("fleet-list needs the URL of at least one node");
    const std::vector<std::string> nodes(words.begin() + 1, words.end());
    // A partial listing still prints what it could. The failure then maps to exit 3.
    if (!feactl::list_fleet(nodes, line.endpoint.token, std::cout, std::cerr))
      throw feactl::CannotConnect("not every node could be listed");
    return;
  }
  if (command == "fleet-rebalance") {
    if (words.size() < 3) throw feactl::UsageError("fleet-rebalance needs the proxy's URL and at least one node's");
    const std::vector<std::string> nodes(words.begin() + 2, words.end());
    // A failed rebalance is reported as CallFailed with status 0, so it ends in exit 1, unlike
    // fleet-list's exit 3.
    if (!feactl::rebalance_fleet(words[1], nodes, line.endpoint.token, std::cout, std::cerr))
      throw feactl::CallFailed(0, "", "not every project could be moved");
    return;
  }

  // load, and dump without --remote, work on local files and return before any RpcClient is built.
  // An unusable --server URL therefore does not stop them.
  if (command == "load") {
    require_arguments(words, 2, 2);
    feactl::dump::load_project(words[1], words[2]);
    return;
  }
  if (command == "dump" && !line.remote) {
    require_arguments(words, 1, 1);
    feactl::dump_project_file(words[1], line.out, std::cout);
    return;
  }
  feactl::RpcClient client(line.endpoint);
  client.set_project(line.project);
  if (command == "open") {
    require_arguments(words, 1, 1);
    feactl::open_project(client, words[1], std::cout);
  } else if (command == "list") {
    require_arguments(words, 0, 0);
    feactl::list_projects(client, std::cout);
  } else if (command == "ops") {
    require_arguments(words, 0, 0);
    feactl::list_operations(client, std::cout);
  } else if (command == "call") {
    require_arguments(words, 2, 3);
    // words.size() > 3 means the optional REQUEST was given. Without it the request "{}" is sent.
    const std::string request = words.size() > 3 ? feactl::request_text(words[3], std::cin) : "{}";
    feactl::call_operation(client, words[1], words[2], request, std::cout);
  } else if (command == "snapshot") {
    require_arguments(words, 2, 2);
    feactl::snapshot_project(client, words[1], words[2]);
  } else if (command == "dump") {
    require_arguments(words, 1, 1);
    feactl::dump_server_project(client, words[1], line.out, std::cout);
  } else {
    require_arguments(words, 1, 1);
    // Any size other than "large" picks the small model. parse has already limited the value to
    // small or large.
    const auto result = line.demo_size == "large" ? feactl::run_large_demo(client, words[1], std::cout)
                                                  : feactl::run_demo(client, words[1], std::cout);
    std::cout << "demo model built in " << result.project << '\n';
  }
}

}  // namespace

// The handlers are tried in order, so the specific exceptions are matched before the
// std::exception catch-all at the end.
int main(int argc, char** argv) {
  try {
    const CommandLine line = parse(argc, argv);
    if (line.help) {
      std::cout << usage_text;
      return 0;
    }
    run(line);
    return 0;
  } catch (const feactl::UsageError& e) {
    std::cerr << "feactl: " << e.what() << " (see feactl --help)" << std::endl;
    return exit_usage;
  } catch (const std::invalid_argument& e) {  // a server URL that is not one
    std::cerr << "feactl: " << e.what() << std::endl;
    return exit_usage;
  } catch (const feactl::CannotConnect& e) {
    std::cerr << "feactl: " << e.what() << std::endl;
    return exit_cannot_connect;
  } catch (const feactl::CallFailed& e) {
    std::cerr << "feactl: " << e.what() << std::endl;
    return exit_call_failed;
  } catch (const std::exception& e) {
    std::cerr << "feactl: " << e.what() << std::endl;
    return exit_call_failed;
  }
}
