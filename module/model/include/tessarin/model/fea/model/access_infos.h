#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores the access records, then their titles, each list all or none in a
// transaction of its own, and makes sure the view access_infos_demo exists.
// A failing list leaves what the lists before it stored.
void add_access_infos(const ProjectContext& project, AddAccessInfosRequest request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
