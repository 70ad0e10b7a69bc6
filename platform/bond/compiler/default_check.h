#pragma once

#include <optional>
#include <string>

#include "ast.h"

namespace bondc {

// Whether `value` can initialise a field of the resolved `type`; the error
// message when it cannot.
std::optional<std::string> check_default(const TypeRef& type, const DefaultValue& value);

}  // namespace bondc
