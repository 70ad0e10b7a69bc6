// One run of bondc from the schema files to the text of the headers. Nothing
// touches the output directory until every input has compiled.
#pragma once

#include <string>
#include <vector>

#include "cpp_types.h"
#include "diagnostic.h"

namespace bondc {

struct CompileOptions {
  std::vector<std::string> inputs;
  std::vector<std::string> import_dirs;
  AliasOverrides alias_overrides;
};

struct GeneratedFile {
  std::string name;  // relative to the output directory
  std::string content;
};

struct CompileResult {
  std::vector<Diagnostic> problems;  // empty on success
  std::vector<GeneratedFile> files;  // empty unless problems is
};

CompileResult compile(const CompileOptions& options);

}  // namespace bondc
