#pragma once

#include <cstdint>
#include <string>

#include <bond/core/maybe.h>

#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Deletes the row of `table` that a reference names: by id when it has one
// (a uid beside it is ignored), else by uid; neither is "id or uid
// required". A row that does not exist is no error. `table` is one of ours,
// never caller text.
void delete_by_ref(const ProjectContext& project, const std::string& table, const bond::maybe<int32_t>& id,
                   const bond::maybe<std::string>& uid);

}  // namespace tessarin::model::fea
