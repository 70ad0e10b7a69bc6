/*
 * Runs crash trials against the opening of new projects. Each trial starts a server, checks that
 * no unfinished project files are left in the folder, then opens new projects one after another
 * until the kill. It then checks that every .db file in the folder is a whole project, every
 * answered open left its file, and whether the open in flight left one.
 */
#include "project_creation_trials.h"

#include <string>

#include "file_checks.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "typed_call.h"
#include "writes_until_killed.h"

namespace crash {

namespace fs = std::filesystem;

namespace {

// Trial 2, request 5 gives "new-2-5.db", so names never repeat across trials.
std::string name_of(int trial, int number) {
  return "new-" + std::to_string(trial) + "-" + std::to_string(number) + ".db";
}

void open_new(feactl::RpcClient& client, const std::string& name) {
  tessarin::model::OpenProjectRequest request;
  request.filename = name;
  feactl::call<tessarin::model::OpenProjectResponse>(
      client, tessarin::model::fea::ProjectManager_Metadata::GlobalInstanceID, "open", request);
}

void check(const fs::path& projects, int trial, const Writes& writes, Tally& tally) {
  const auto violation = [&](const std::string& what) { tally.violations.push_back(what); };
  // Checks every .db file in the folder, including those from earlier trials, so a later start
  // that damaged one would show here.
  for (const auto& entry : fs::directory_iterator(projects)) {
    if (entry.path().extension() != ".db") continue;
    if (const auto defect = project_defect(entry.path())) violation(entry.path().string() + ": " + *defect);
  }
  for (const int number : writes.acknowledged) {
    ++tally.acknowledged;
    if (!fs::exists(projects / name_of(trial, number))) violation(name_of(trial, number) + " answered, missing");
  }
  if (!writes.in_flight) return;
  ++tally.in_flight;
  // The in-flight open counts as whole when its file exists. Any defect in that file was already
  // reported by the loop above.
  ++(fs::exists(projects / name_of(trial, *writes.in_flight)) ? tally.in_flight_whole : tally.in_flight_absent);
}

}  // namespace

Tally run_project_creation_trials(int trials, const fs::path& projects, std::mt19937& random) {
  Tally tally;
  e2e::ServerConfig config;
  config.projects = projects;
  // Runs trials + 1 starts, so even the last kill's leftovers face a start's clean-up check.
  for (int trial = 0; trial <= trials; ++trial) {
    e2e::ServerProcess server(config);
    if (const int left = unfinished_files_in(projects); left > 0)
      tally.violations.push_back(std::to_string(left) + " unfinished project files kept after a start");
    // The last start only checks clean-up. It opens and kills nothing.
    if (trial == trials) break;  // the last start only shows its clean-up

    const Writes writes = write_until_killed(
        server, 0, [&](feactl::RpcClient& client, int number) { open_new(client, name_of(trial, number)); },
        random);
    ++tally.kills;
    if (!writes.unexpected.empty()) tally.violations.push_back("error reply: " + writes.unexpected);
    // Counted right after the kill, before the next start removes them.
    tally.unfinished_left += unfinished_files_in(projects);
    check(projects, trial, writes, tally);
  }
  return tally;
}

}  // namespace crash
