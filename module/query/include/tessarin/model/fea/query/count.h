#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Counts the rows of a table or view, optionally those matching a condition.
// Never throws: an empty table name gives "Missing name of table!", a
// failing query "Query failed", and one that the guard refused or interrupted
// "Query failed: " and the guard's reason, all with count 0. Table name and
// condition are the caller's SQL, so they run as one read-only query under
// the guard (caller_sql.h).
void count(const ProjectContext& project, CountRequest request, CountReply& reply);

}  // namespace tessarin::model::fea
