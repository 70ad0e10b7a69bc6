#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Stores a design case stamped with the local time of the call and replies
// with its row id.
void add_designcase(const ProjectContext& project, AddDesignCaseInfoRequest request,
                    AddDesignCaseInfoReply& reply);

// Id 0 lists every design case; any other id replies with exactly one record,
// which is empty when no design case has that id.
void get_designcase(const ProjectContext& project, GetDesignCaseInfoRequest request, DesignCaseInfoReply& reply);

}  // namespace tessarin::model::fea
