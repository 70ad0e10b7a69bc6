#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/database/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Records a calculation run, stamped with the current UTC date and the
// seconds since UTC midnight.
void add_db_log(const ProjectContext& project, AddDBLog request, tessarin::GenericReply& reply);

void get_db_log(const ProjectContext& project, GetDBLog request, DBLogReply& reply);

// Stores the access records, then their titles, each list all or none in a
// transaction of its own, and makes sure the view access_infos_demo exists.
// A failing list leaves what the lists before it stored.
void add_access_infos(const ProjectContext& project, AddAccessInfosRequest request, tessarin::GenericReply& reply);

// Writes a client's message into the server log at severity 0, whatever its
// level; the level shows as a number in the line.
void log(const ProjectContext& project, LogEntry request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
