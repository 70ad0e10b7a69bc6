// Writes NAME_types.h for one schema file: its enums, aliases and structs,
// each struct with the out-of-line `Schema` that <bond/core/schema.h>
// describes. Services generate nothing here.
#pragma once

#include <string>

#include "ast.h"
#include "cpp_types.h"

namespace bondc {

// "dir/name.bond" -> "name_types.h"
std::string types_header_name(const std::string& schema_path);

// `file` must have been resolved without problems.
std::string generate_types_header(const SchemaFile& file, const AliasOverrides& overrides);

}  // namespace bondc
