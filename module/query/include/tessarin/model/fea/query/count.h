#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Counts the rows of a table or view, optionally those matching a condition.
// Never throws: an empty table name gives "Missing name of table!", any
// failing query (a refused one included) "Query failed", both with count 0.
// Table name and condition are the caller's SQL, so they run as one
// read-only query.
void count(const ProjectContext& project, CountRequest request, CountReply& reply);

}  // namespace tessarin::model::fea
