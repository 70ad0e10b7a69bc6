// What caller-written SQL may do, action by action, as SQLite's authorizer
// reports the actions of a statement while it is compiled.
#pragma once

#include <optional>
#include <string>

#include "tessarin/model/fea/query/caller_sql.h"

namespace tessarin::model::fea {

// Why the action is refused, in words for the caller, or nothing when it is
// allowed. `first`, `second` and `database` are the authorizer's arguments
// for it.
std::optional<std::string> refusal_of(CallerSqlAccess access, int action, const char* first, const char* second,
                                      const char* database);

}  // namespace tessarin::model::fea
