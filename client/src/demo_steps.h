// The step runner behind `feactl demo`: a model is built through the remote
// API one call per step, so that a failure names the step (and with it the
// operation) that the server could not do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "rpc_client.h"
#include "typed_call.h"

namespace feactl {

struct DemoState {
  DemoState(RpcClient& client, Encoding encoding) : client(client), encoding(encoding) {}

  RpcClient& client;
  Encoding encoding;
  std::string project;
  std::int32_t calculation_run_id = 0;
  // Entity row ids of the structural lines by their number: results name
  // their line by row id, which only the server knows.
  std::map<std::int32_t, std::int32_t> line_ids;

  template <typename Reply, typename Request>
  Reply call(const std::string& operation, const Request& request) {
    return feactl::call<Reply>(client, project, operation, request, encoding);
  }
};

struct Step {
  const char* what;
  const char* operation;
  // Returns a few words on what came back, for the progress line.
  std::function<std::string(DemoState&, const char* operation)> run;
};

// The steps every demo begins with: open the project, record the small
// demo's calculation run, find its id and add its load cases.
std::vector<Step> first_steps(const std::string& project_file);
// Reads back the entity row ids of the project's lines.
Step find_line_ids_step();

inline std::string stored() { return "stored"; }

template <typename Reply, typename Request>
Step store(const char* what, const char* operation, Request (*build)()) {
  return {what, operation, [build](DemoState& state, const char* op) {
            state.call<Reply>(op, build());
            return stored();
          }};
}

// Runs the steps in order, one progress line each. A failing step ends the
// run with CallFailed or CannotConnect whose text names the step; what the
// earlier steps stored stays in the project.
void run_steps(DemoState& state, const std::vector<Step>& steps, std::ostream& progress);

}  // namespace feactl
