// fea-solve: solves a project's stored model with CalculiX and stores the
// results in the project as one calculation run.
//
// Exit codes, for scripts: 0 done, 1 the server answered with an error,
// 2 the command line is wrong, 3 no server could be reached, 4 the model or
// the setup cannot be solved, 5 the solver failed. Only 0 leaves anything
// stored.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_model.h"
#include "call_errors.h"
#include "ccx_run.h"
#include "model_reader.h"
#include "model_refused.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "run_store.h"
#include "setup.h"
#include "solution.h"
#include "typed_call.h"

namespace {

// Values main returns for each failure class; success and --help return 0 directly.
constexpr int exit_call_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_cannot_connect = 3;
constexpr int exit_refused = 4;
constexpr int exit_solver_failed = 5;

// Printed verbatim for -h or --help.
constexpr const char* usage_text = R"(usage: fea-solve [--server URL] [--token TOKEN] PROJECT --setup SETUP.json

Reads the structural model of project PROJECT (a file name, as for
feactl open) from a running fea-server, solves it with CalculiX (ccx) for the
load cases of SETUP.json and stores the results in the project as one
calculation run. The README describes the setup file, units and axes.

Flags:
  --setup FILE    the setup: materials, supports, load cases (required)
  --server URL    server address (default $FEA_SERVER, else http://127.0.0.1:8640)
  --token TOKEN   bearer token (default $FEA_SERVER_TOKEN)
  -h, --help      show this text

Exit codes: 0 done, 1 the server answered with an error, 2 wrong command line,
3 no server reached, 4 model or setup refused, 5 the solver failed.
Only 0 leaves anything stored.
)";

// Derives from std::invalid_argument so that main can catch it first and add the help hint, while
// other invalid_argument errors map to the same exit code without the hint.
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct CommandLine {
  feactl::Endpoint endpoint;
  std::string project;
  std::string setup;
  bool help = false;
};

// Environment values are read first so that flags replace them; a flag given twice keeps its last
// value.
CommandLine parse(int argc, char** argv) {
  CommandLine line;
  if (const char* url = std::getenv("FEA_SERVER")) line.endpoint.url = url;
  if (const char* token = std::getenv("FEA_SERVER_TOKEN")) line.endpoint.token = token;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Accepts both "--flag value" and "--flag=value"; the first form advances i past the value, so
    // that word is never taken as PROJECT. A flag given as the last word throws.
    const auto value = [&](const std::string& flag) -> std::optional<std::string> {
      if (argument == flag) {
        if (i + 1 >= argc) throw UsageError(flag + " needs a value");
        return std::string(argv[++i]);
      }
      if (argument.starts_with(flag + "=")) return argument.substr(flag.size() + 1);
      return std::nullopt;
    };
    // Flags are tested before the "--" catch-all, so an unknown flag is refused instead of being
    // taken as the project; a word with a single dash, such as "-x", becomes a project word.
    if (argument == "-h" || argument == "--help") line.help = true;
    else if (auto url = value("--server")) line.endpoint.url = *url;
    else if (auto token = value("--token")) line.endpoint.token = *token;
    else if (auto setup = value("--setup")) line.setup = *setup;
    else if (argument.starts_with("--")) throw UsageError("unknown flag " + argument);
    else words.push_back(argument);
  }
  // With --help, a missing project or setup is not an error.
  if (line.help) return line;
  if (words.size() != 1) throw UsageError("expected one PROJECT");
  if (line.setup.empty()) throw UsageError("--setup is required");
  line.project = words[0];
  return line;
}

// Binary mode keeps the file byte for byte; an unreadable file is a usage error, exit 2.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read the setup file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void run(const CommandLine& line) {
  // The setup is parsed before any client is made, so a setup that fails to parse stops the run
  // before the server is contacted.
  const feasolve::Setup setup = feasolve::parse_setup(file_text(line.setup));
  feactl::RpcClient client(line.endpoint);
  client.set_project(line.project);
  tessarin::model::OpenProjectRequest open;
  open.filename = line.project;
  // Opens the project through the project manager's global instance; the returned instance id, not
  // the file name, addresses every later call.
  const std::string project =
      feactl::call<tessarin::model::OpenProjectResponse>(
          client, tessarin::model::fea::ProjectManager_Metadata::GlobalInstanceID, "open", open)
          .instance_id;

  // Reading, building, solving and storing run in this order, each feeding the next; storing comes
  // last, so an exception in any earlier step leaves nothing stored.
  const feasolve::AnalysisModel model = feasolve::build_analysis(feasolve::read_model(client, project), setup);
  std::cout << "model: " << model.nodes.size() << " nodes, " << model.beams.size() << " beams, "
            << model.shells.size() << " quads, " << model.load_cases.size() << " load cases" << std::endl;
  const feasolve::Solution solution = feasolve::solve(model);
  std::cout << "solved with ccx" << std::endl;
  const auto stored = feasolve::store_run(client, project, model, solution, line.setup);
  std::cout << "stored run " << stored.run_id << " in " << project << ": load cases";
  // stored.load_case_ids is indexed like model.load_cases, which lets the loop print each number
  // beside its id.
  for (std::size_t k = 0; k < stored.load_case_ids.size(); ++k)
    std::cout << (k ? ", " : " ") << model.load_cases[k].number << " (id " << stored.load_case_ids[k] << ")";
  std::cout << "; " << stored.node_results << " node results, " << stored.beam_results << " beam results"
            << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const CommandLine line = parse(argc, argv);
    if (line.help) {
      std::cout << usage_text;
      return 0;
    }
    run(line);
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "fea-solve: " << e.what() << " (see fea-solve --help)" << std::endl;
    return exit_usage;
  } catch (const feasolve::ModelRefused& e) {
    std::cerr << "fea-solve: the model cannot be solved; nothing was stored:\n" << e.what() << std::endl;
    return exit_refused;
  } catch (const feasolve::SolverFailed& e) {
    std::cerr << "fea-solve: " << e.what() << "\nnothing was stored" << std::endl;
    return exit_solver_failed;
  } catch (const feactl::CannotConnect& e) {
    std::cerr << "fea-solve: " << e.what() << std::endl;
    return exit_cannot_connect;
  } catch (const std::invalid_argument& e) {  // a server URL that is not one
    std::cerr << "fea-solve: " << e.what() << std::endl;
    return exit_usage;
  } catch (const std::exception& e) {
    std::cerr << "fea-solve: " << e.what() << std::endl;
    return exit_call_failed;
  }
}
