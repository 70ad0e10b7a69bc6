#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores node, beam and beam reinforcement results, the whole request in one
// transaction: a failing row (a load case or entity that does not exist, for
// example) stores none of them. Every field present in a record is stored in
// its column, absent ones as NULL.
void add_result(const ProjectContext& project, AddResultRequest request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
