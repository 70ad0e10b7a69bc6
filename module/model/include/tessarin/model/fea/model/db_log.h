#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Records a calculation run, stamped with the current UTC date and the
// seconds since UTC midnight.
void add_db_log(const ProjectContext& project, AddDBLog request, tessarin::GenericReply& reply);

void get_db_log(const ProjectContext& project, GetDBLog request, DBLogReply& reply);

}  // namespace tessarin::model::fea
