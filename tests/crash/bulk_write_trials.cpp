/*
 * Runs crash trials against bulk writes. Each trial opens a fresh project, adds a run and load
 * case 1, and sends numbered requests from write_until_killed until the server is killed. Requests
 * alternate between element writes and result writes, and each writes a row range of its own. A
 * second server then opens the same file, and check counts each request's rows to sort it as
 * whole, absent or partial. It records every answered request that is not whole, a partly stored
 * request in flight, and a failed integrity check as violations in the Tally.
 */
#include "bulk_write_trials.h"

#include <algorithm>
#include <string>
#include <vector>

#include "file_checks.h"
#include "project_service_types.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "typed_call.h"
#include "writes_until_killed.h"

namespace crash {

namespace fs = std::filesystem;
namespace fea = tessarin::model::fea;

namespace {

// Rows per request: enough that a write takes a while, few enough for many
// requests per trial.
constexpr int kRows = 500;

// Returns the instance id that later calls on this project go to.
std::string open_project(feactl::RpcClient& client, const std::string& name) {
  tessarin::model::OpenProjectRequest request;
  request.filename = name;
  return feactl::call<tessarin::model::OpenProjectResponse>(client, fea::ProjectManager_Metadata::GlobalInstanceID,
                                                            "open", request)
      .instance_id;
}

// A calculation run and its load case 1, which the results refer to.
void add_load_case(feactl::RpcClient& client, const std::string& project) {
  // Results added in send name lc 1, so this must run before any result request.
  fea::AddDBLog run;
  run.impact = "crash trial";
  feactl::call<tessarin::GenericReply>(client, project, "add_db_log", run);
  fea::AddLoadcasesRequest cases;
  cases.src = 1;
  fea::LoadcaseInfo first;
  first.id = 1;
  first.title = "load case 1";
  first.number = 1;
  cases.loadcases.push_back(first);
  feactl::call<tessarin::GenericReply>(client, project, "add_loadcases", cases);
}

// Even numbers write nodes and beams, odd numbers write node results. Request 0 is the first, so
// it writes elements.
bool writes_elements(int number) { return number % 2 == 0; }

void send(feactl::RpcClient& client, const std::string& project, int number) {
  // Request 3, for example, starts at 3 * 500 + 1 = 1501 and covers 1501..2000, so no two requests
  // share a number.
  const int first = number * kRows + 1;
  constexpr auto encoding = feactl::Encoding::compact_binary_v1;
  if (writes_elements(number)) {
    fea::AddFiniteElements request;
    for (int n = first; n < first + kRows; ++n) {
      fea::FENode node;
      node.number = n;
      node.position.x = n;
      request.nodes.push_back(node);
      fea::FEBeam beam;
      beam.number = n;
      // Each beam joins the previous node to its own, and the first beam of a range names its own
      // node twice, so it never refers to a node from another request.
      beam.node0 = n == first ? n : n - 1;
      beam.node1 = n;
      beam.structural_line = 1;
      request.beams.push_back(beam);
    }
    feactl::call<tessarin::GenericReply>(client, project, "add_finite_elements", request, encoding);
  } else {
    fea::AddResultRequest request;
    for (int n = first; n < first + kRows; ++n) {
      fea::NodeResult result;
      result.element = n;
      // Every result refers to load case 1, which add_load_case created.
      result.lc = 1;
      result.ux = n;
      request.node_results.push_back(result);
    }
    feactl::call<tessarin::GenericReply>(client, project, "add_result", request, encoding);
  }
}

// How many rows of request `number` the file holds, in every table it writes
// to; a whole request holds kRows in each.
std::vector<long long> rows_of(const fs::path& file, int number) {
  // The same range that send used. Request 2 gives BETWEEN 1001 AND 1500.
  const std::string range = " BETWEEN " + std::to_string(number * kRows + 1) + " AND " +
                            std::to_string((number + 1) * kRows);
  if (writes_elements(number))
    return {number_from(file, "SELECT count(*) FROM node WHERE number" + range),
            number_from(file, "SELECT count(*) FROM beam WHERE number" + range)};
  return {number_from(file, "SELECT count(*) FROM node_result WHERE element" + range)};
}

enum class Stored { whole, absent, partial };

Stored stored(const fs::path& file, int number) {
  const auto rows = rows_of(file, number);
  // Whole needs 500 rows in every table. Counts such as node 500 with beam 0 match neither test
  // here and count as partial.
  if (std::all_of(rows.begin(), rows.end(), [](long long r) { return r == kRows; })) return Stored::whole;
  if (std::all_of(rows.begin(), rows.end(), [](long long r) { return r == 0; })) return Stored::absent;
  return Stored::partial;
}

void check(const fs::path& file, const Writes& writes, Tally& tally) {
  const auto violation = [&](const std::string& what) { tally.violations.push_back(file.string() + ": " + what); };
  // Any answer other than "ok" is a violation, but the row checks still run.
  if (const std::string found = integrity(file); found != "ok") violation("integrity check: " + found);
  for (const int number : writes.acknowledged) {
    ++tally.acknowledged;
    if (stored(file, number) != Stored::whole) violation("answered request " + std::to_string(number) + " not whole");
  }
  // With no request in flight there is nothing more to sort.
  if (!writes.in_flight) return;
  ++tally.in_flight;
  switch (stored(file, *writes.in_flight)) {
    case Stored::whole: ++tally.in_flight_whole; break;
    case Stored::absent: ++tally.in_flight_absent; break;
    // Only a partly stored request in flight is a violation. Whole and absent are both allowed
    // outcomes and are only counted.
    case Stored::partial: violation("request in flight " + std::to_string(*writes.in_flight) + " partly stored");
  }
}

}  // namespace

Tally run_bulk_write_trials(int trials, const fs::path& projects, std::mt19937& random) {
  Tally tally;
  e2e::ServerConfig config;
  config.projects = projects;
  for (int trial = 0; trial < trials; ++trial) {
    // A new file name in each trial, so no trial sees rows from an earlier one.
    const std::string name = "bulk-" + std::to_string(trial) + ".db";
    Writes writes;
    {
      e2e::ServerProcess server(config);
      feactl::RpcClient client(server.endpoint());
      const std::string project = open_project(client, name);
      add_load_case(client, project);
      // Numbering starts at 0, and the lambda routes each number to its kind of request through
      // send.
      writes = write_until_killed(
          server, 0, [&](feactl::RpcClient& writer, int number) { send(writer, project, number); }, random);
      ++tally.kills;
    }
    // An error reply is recorded, but the file is still checked.
    if (!writes.unexpected.empty()) tally.violations.push_back(name + ": error reply " + writes.unexpected);

    // The restarted server's opening rolls back what the kill left unfinished.
    e2e::ServerProcess server(config);
    feactl::RpcClient client(server.endpoint());
    // The instance id is not needed. Only the open's effect on the file matters.
    open_project(client, name);
    // Reads the file through a connection of its own after the reopen.
    check(projects / name, writes, tally);
    server.terminate();
  }
  return tally;
}

}  // namespace crash
