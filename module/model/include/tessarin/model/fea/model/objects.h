#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores every entity with its guid normalised; the batch is stored whole or
// not at all.
void add_object(const ProjectContext& project, CREATE request, tessarin::GenericReply& reply);

void get_objects(const ProjectContext& project, GET_ALL_ENTITIES request, ALL_ENTITIES& reply);

void get_objects_id(const ProjectContext& project, GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply);

}  // namespace tessarin::model::fea
