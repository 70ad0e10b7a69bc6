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

// "dir/name.bond" -> "name_reflection.h": the header through which programs
// include a schema's types together with their metadata, both of which
// NAME_types.h already holds, so this one only includes it.
std::string reflection_header_name(const std::string& schema_path);
std::string generate_reflection_header(const SchemaFile& file);

}  // namespace bondc
