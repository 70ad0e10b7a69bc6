#pragma once

#include "project_service_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores the load cases of one calculation run (`src`, a db_log row) in one
// design case (`dc`, 0 for the default design case 1), all or none.
void add_loadcases(const ProjectContext& project, AddLoadcasesRequest request, tessarin::GenericReply& reply);

void get_loadcases(const ProjectContext& project, GetLoadcaseInfoRequest request, LoadcaseInfoReply& reply);

// Load cases joined with their calculation run. A load case whose number
// differs from its id is titled with the run's source file name as well.
void get_loadcases_ext(const ProjectContext& project, GetLoadcaseExtInfoRequest request,
                       LoadcaseExtInfoReply& reply);

}  // namespace tessarin::model::fea
