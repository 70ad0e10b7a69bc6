#pragma once

#include <ctime>

#include "tessarin/model/fea/model/db_log.h"

namespace tessarin::model::fea {

// add_db_log with the time of the call given.
void add_db_log_at(const ProjectContext& project, const AddDBLog& request, std::time_t when);

}  // namespace tessarin::model::fea
