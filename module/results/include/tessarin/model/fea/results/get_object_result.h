#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The beam section forces of one entity, named by guid (with or without its
// "guid:128:" marker), in one load case. A guid that is empty once
// normalised leaves the reply untouched.
void get_object_result(const ProjectContext& project, GetEntityResultRequest request, ForcesResultReply& reply);

}  // namespace tessarin::model::fea
