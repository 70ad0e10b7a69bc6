// Stores a solution as one calculation run, all or nothing.
//
// The service offers no transaction across calls, so the writes are ordered
// for a clean undo: first the run's calculation-log row, then its load
// cases, then every result in one request. Load cases belong to their run
// and results to their load case through cascading foreign keys, so deleting
// the run's row removes whatever of it was stored; that is done when a later
// write fails. Only fea-solve itself dying between two writes can leave a
// partial run behind; its log row names it ("run" and a tag in the remark).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis_model.h"
#include "rpc_client.h"
#include "solution.h"

namespace feasolve {

struct StoredRun {
  std::int32_t run_id = 0;
  std::vector<std::int32_t> load_case_ids;  // in the model's order
  std::size_t node_results = 0, beam_results = 0;
};

// `source` is recorded as the run's source (the setup file). Throws
// CallFailed or CannotConnect; a failure after the log row was written has
// been undone, or its message says that the undo failed too.
StoredRun store_run(feactl::RpcClient& client, const std::string& project, const AnalysisModel& model,
                    const Solution& solution, const std::string& source);

}  // namespace feasolve
