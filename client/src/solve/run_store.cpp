/*
 * Writes a solution as one run: it picks load case ids above the highest stored one, builds the
 * result request, adds a calculation-log row with a random tag in its remark, finds that row's id
 * by the remark, then adds the load cases and the results with that id as their source. A failure
 * of either of those last two writes deletes the log row and rethrows with a message saying so.
 * The ids and result counts come back in a StoredRun.
 */
#include "run_store.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "call_errors.h"
#include "project_service_services.h"
#include "result_request.h"
#include "table_rows.h"
#include "typed_call.h"

namespace feasolve {
namespace {

namespace fea = tessarin::model::fea;

constexpr auto encoding = feactl::Encoding::compact_binary_v2;

// Tells this run's log row apart from every other: the service does not
// return the id of the row it adds.
std::string run_tag() {
  std::random_device random;
  char text[33];
  // Four values of eight hex digits fill 32 characters, plus the terminating zero in the 33-byte
  // buffer.
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
  return text;
}

template <typename Item, typename Number>
std::int32_t smallest(const std::vector<Item>& items, Number number) {
  // An empty list gives 0.
  if (items.empty()) return 0;
  std::int32_t least = number(items.front());
  for (const auto& item : items) least = std::min(least, number(item));
  return least;
}

std::int32_t next_load_case_id(feactl::RpcClient& client, const std::string& project) {
  const auto rows = query_numbers(client, project, "SELECT id FROM loadcase_info ORDER BY id DESC LIMIT 1");
  // An empty table or a NULL id starts at 1; otherwise the first id is one above the highest, so
  // highest 41 gives 42.
  return rows.empty() || rows[0].empty() || !rows[0][0] ? 1 : static_cast<std::int32_t>(*rows[0][0]) + 1;
}

std::int32_t log_row_id(feactl::RpcClient& client, const std::string& project, const std::string& remark) {
  const auto rows = query_numbers(client, project, "SELECT id FROM db_log WHERE remark = " + sql_text(remark));
  // Exactly one row must carry the run's remark; with none or several this throws CallFailed
  // before any load case is written.
  if (rows.size() != 1 || rows[0].empty() || !rows[0][0])
    throw feactl::CallFailed(200, "operation_failed",
                             "the run's calculation-log row was not found after it was added (" +
                                 std::to_string(rows.size()) + " rows carry its remark)");
  return static_cast<std::int32_t>(*rows[0][0]);
}

// Returns quietly when the delete succeeds, so the caller still throws its own failure; only a
// failing delete throws here, with the row id for removing it by hand.
void undo(feactl::RpcClient& client, const std::string& project, std::int32_t run_id, const std::string& failure) {
  try {
    query_numbers(client, project, "DELETE FROM db_log WHERE id = " + std::to_string(run_id));
  } catch (const std::exception& e) {
    throw feactl::CallFailed(500, "operation_failed",
                             failure + "\nand removing the partial run failed too (" + e.what() +
                                 "): delete calculation-log row " + std::to_string(run_id) + " by hand");
  }
}

}  // namespace

StoredRun store_run(feactl::RpcClient& client, const std::string& project, const AnalysisModel& model,
                    const Solution& solution, const std::string& source) {
  StoredRun stored;
  const std::int32_t first_id = next_load_case_id(client, project);
  fea::AddLoadcasesRequest cases;
  cases.dc = 0;  // the default design case
  for (std::size_t k = 0; k < model.load_cases.size(); ++k) {
    fea::LoadcaseInfo info;
    // Ids are consecutive in the model's order: first_id 42 with three load cases gives 42, 43 and
    // 44, and those same ids key the results built below.
    info.id = first_id + static_cast<std::int32_t>(k);
    info.number = model.load_cases[k].number;
    info.title = model.load_cases[k].title;
    cases.loadcases.push_back(info);
    stored.load_case_ids.push_back(info.id);
  }
  // Built before the first write, so that nothing can fail between writes
  // but the calls themselves.
  const fea::AddResultRequest results = result_request(model, solution, stored.load_case_ids);
  stored.node_results = results.node_results.size();
  stored.beam_results = results.beam_results.size();

  fea::AddDBLog log;
  log.impact = "ccx";
  // Each of these is the smallest stored number of its kind, or 0 when the model has none of it.
  log.lc_0 = smallest(model.load_cases, [](const LoadCase& lc) { return lc.number; });
  log.node_0 = smallest(model.nodes, [](const AnalysisNode& n) { return n.number; });
  log.beam_0 = smallest(model.beams, [](const AnalysisBeam& b) { return b.number; });
  log.quad_0 = smallest(model.shells, [](const AnalysisShell& s) { return s.number; });
  log.source = source;
  log.model_version = "ccx";
  log.remark = "linear static, run " + run_tag();
  feactl::call<tessarin::GenericReply>(client, project, "add_db_log", log, encoding);
  stored.run_id = log_row_id(client, project, log.remark);
  // The load cases name the run as their source, so this can be set only once the log row's id is
  // known.
  cases.src = stored.run_id;

  // Catches CallFailed and CannotConnect apart so that each is rethrown as the same type, keeping
  // the status and type of a CallFailed.
  const auto step = [&](const char* operation, const auto& request) {
    try {
      feactl::call<tessarin::GenericReply>(client, project, operation, request, encoding);
    } catch (const feactl::CallFailed& e) {
      const std::string failure = std::string(operation) + " failed: " + e.what();
      undo(client, project, stored.run_id, failure);
      throw feactl::CallFailed(e.status(), e.type(), failure + " (nothing of the run was kept)");
    } catch (const feactl::CannotConnect& e) {
      const std::string failure = std::string(operation) + " failed: " + e.what();
      undo(client, project, stored.run_id, failure);
      throw feactl::CannotConnect(failure + " (nothing of the run was kept)");
    }
  };
  // Load cases go before results because each result refers to its load case's id.
  step("add_loadcases", cases);
  step("add_result", results);
  return stored;
}

}  // namespace feasolve
