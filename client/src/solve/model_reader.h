// Reads a project's structural model through the service's own operations:
// entities, cross sections and materials by their operations, the finite
// elements through the table query, as any client may.
#pragma once

#include <string>

#include "rpc_client.h"
#include "stored_model.h"

namespace feasolve {

// `project` is the instance id of an open project. Throws CallFailed or
// CannotConnect from the calls, and ModelRefused (model_refused.h) when a
// stored record cannot be read as the solver needs it.
StoredModel read_model(feactl::RpcClient& client, const std::string& project);

}  // namespace feasolve
