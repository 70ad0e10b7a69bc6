// Turns one schema file's text into its syntax tree. Names stay unresolved
// here; imports are recorded as written and followed by the loader.
#pragma once

#include <memory>
#include <string>

#include "ast.h"

namespace bondc {

// Throws CompileError at the first syntax error.
std::unique_ptr<SchemaFile> parse_schema(const std::string& source, const std::string& file_name);

}  // namespace bondc
