#pragma once

#include <Poco/Data/Session.h>

#include "table_query_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Runs the caller's one statement (this is the escape hatch for what no
// dedicated operation offers: it may read anything in the project and write
// its tables, within what caller_sql.h allows) and returns its result as
// typed columns and rows of Variant cells. A writing statement runs in a
// transaction of its own. Only the kind "sql:raw" is understood; another kind
// is logged and leaves the reply empty.
void query_table_impl(Poco::Data::Session& session, const table::GET_TABLE& request, table::TABLE& reply);

void query_table(const ProjectContext& project, table::GET_TABLE request, table::TABLE& reply);

// Not provided: throws "not implemented".
void query_value(const ProjectContext& project, table::GET_TABLE request, tessarin::Variant& reply);

}  // namespace tessarin::model::fea
