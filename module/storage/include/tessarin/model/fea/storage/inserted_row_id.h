#pragma once

#include <cstdint>

#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The row id of the project session's last insert, as "SELECT
// LAST_INSERT_ROWID()" reads it and narrowed as the connector narrows an
// integer read into an int32.
int32_t inserted_row_id(const ProjectContext& project);

}  // namespace tessarin::model::fea
