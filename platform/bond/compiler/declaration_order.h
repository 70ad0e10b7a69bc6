// C++ needs a struct complete before another struct holds it by value or
// derives from it, and an alias declared before its first use. The generated
// header declares every struct up front, so references through containers,
// nullable<> and bonded<> need no particular order.
#pragma once

#include <vector>

#include "ast.h"

namespace bondc {

// The file's enums, then its structs and aliases so that each comes after
// what it needs complete; otherwise source order. Services are left out.
// Throws CompileError when structs would contain themselves by value.
std::vector<const Declaration*> order_declarations(const SchemaFile& file);

}  // namespace bondc
