#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Writes a client's message into the server log at severity info, whatever
// its level; the level shows as a number in the line.
void log(const ProjectContext& project, LogEntry request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
