#pragma once

#include <optional>
#include <string>

#include "ast.h"

namespace bondc {

struct BuiltinType {
  TypeKind kind;
  size_t arity;  // number of type arguments it takes
};

// The schema language's own type names: "int32", "list", "blob", ...
std::optional<BuiltinType> find_builtin_type(const std::string& name);

}  // namespace bondc
