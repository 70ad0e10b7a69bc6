// Builds a demo model in a project through the remote API, one step per
// call, so that a failure names the step (and with it the operation) that
// the server could not do.
#pragma once

#include <ostream>
#include <string>

#include "rpc_client.h"
#include "typed_call.h"

namespace feactl {

struct DemoResult {
  std::string project;  // instance id of the project service
};

// Prints one line per finished step to `progress`. A failing step ends the
// run with CallFailed or CannotConnect whose text names the step; what the
// earlier steps stored stays in the project.
DemoResult run_demo(RpcClient& client, const std::string& project_file, std::ostream& progress,
                    Encoding encoding = Encoding::json);

// The same for a model of the size engineers work with (large_model.h):
// about 100,000 quads, 2,000 lines and 200,000 results.
DemoResult run_large_demo(RpcClient& client, const std::string& project_file, std::ostream& progress);

}  // namespace feactl
