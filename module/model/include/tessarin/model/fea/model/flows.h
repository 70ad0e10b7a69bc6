#pragma once

#include "dataflow_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Creates a flow under a new id when it carries none; otherwise stores it
// under its own id, replacing the flow stored there if there is one. Replies
// with the id either way.
void put_flow(const ProjectContext& project, dataflow::PutFlow request, dataflow::PutFlowResult& reply);

// An id that no flow has gives an empty flow, not an error.
void get_flow(const ProjectContext& project, dataflow::GetFlow request, dataflow::GetFlowResult& reply);

void list_flows(const ProjectContext& project, dataflow::ListFlows request, dataflow::ListFlowsResult& reply);

}  // namespace tessarin::model::fea
