// Gives every name in the loaded schemas its meaning and checks what the
// grammar cannot: unknown or misused types, field ids and names, defaults that
// do not fit their field, enum values, clashing names, cyclic aliases and
// structs that would contain themselves.
#pragma once

#include <vector>

#include "diagnostic.h"
#include "loader.h"

namespace bondc {

// Links each TypeRef to its declaration and sets enum constant values.
// Returns every problem found; the schemas are fit for generation only when
// the result is empty.
std::vector<Diagnostic> resolve(LoadedSchemas& schemas);

// Follows non-generic aliases to the type they stand for. A generic alias is
// returned as it is: without its arguments substituted, nothing more is known.
const TypeRef& underlying(const TypeRef& type);

bool is_integer(TypeKind kind);
bool is_scalar(TypeKind kind);  // bool, integers, floating point

}  // namespace bondc
