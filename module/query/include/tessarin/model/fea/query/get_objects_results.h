#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The beam section forces of the entities that `where_clause` selects (SQL
// that brings its own WHERE keyword, run as one read-only query), one element
// per entity and load case, ordered by entity id and load case.
void get_objects_results(const ProjectContext& project, GetEntitiesResultsRequest request,
                         EntitiesForcesResultsReply& reply);

}  // namespace tessarin::model::fea
