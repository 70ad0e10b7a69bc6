// Reads the schema files named on the command line and, transitively, every
// file they import.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ast.h"

namespace bondc {

struct LoadedSchemas {
  std::vector<std::unique_ptr<SchemaFile>> files;  // each file once, imports before importers
  std::vector<const SchemaFile*> inputs;           // in command-line order
};

// An import is searched beside the importing file first, then in each import
// directory in turn. Throws CompileError for an unreadable file, a syntax
// error, a missing import or an import cycle.
LoadedSchemas load_schemas(const std::vector<std::string>& input_paths,
                           const std::vector<std::string>& import_dirs);

}  // namespace bondc
