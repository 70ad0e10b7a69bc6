#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Writes nodes, then beams, then quads, all in one transaction: a number that
// is taken in its table fails the request and nothing of it stays.
void add_finite_elements(const ProjectContext& project, AddFiniteElements request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
