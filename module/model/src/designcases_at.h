#pragma once

#include <ctime>

#include "tessarin/model/fea/model/designcases.h"

namespace tessarin::model::fea {

// add_designcase with the time of the call given.
void add_designcase_at(const ProjectContext& project, const AddDesignCaseInfoRequest& request,
                       AddDesignCaseInfoReply& reply, std::time_t when);

}  // namespace tessarin::model::fea
