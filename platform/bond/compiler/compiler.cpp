/*
 * Runs the stages in order. Loading stops at its first CompileError, resolving collects every
 * problem, and generation then runs once for each distinct input file. Output is only collected in
 * memory, and any problem empties the list, so a caller never gets a partial set of files.
 */
#include "compiler.h"

#include <map>
#include <set>

#include "cpp_generator.h"
#include "loader.h"
#include "resolver.h"
#include "service_generator.h"

namespace bondc {

CompileResult compile(const CompileOptions& options) {
  CompileResult result;
  LoadedSchemas schemas;
  try {
    schemas = load_schemas(options.inputs, options.import_dirs);
  } catch (const CompileError& error) {
    result.problems.push_back(error.diagnostic());
    return result;
  }
  result.problems = resolve(schemas);
  if (!result.problems.empty()) return result;

  std::set<const SchemaFile*> done;
  std::map<std::string, const SchemaFile*> writers;
  for (const SchemaFile* file : schemas.inputs) {
    if (!done.insert(file).second) continue;  // named twice on the command line
    std::string name = types_header_name(file->path);
    // Two inputs with the same base name in different folders would write the same header. The
    // second is reported and skipped, and the clear at the end then drops every file.
    if (auto [first, inserted] = writers.emplace(name, file); !inserted) {
      result.problems.push_back({{file->path, 0, 0}, "'" + first->second->path + "' also writes '" + name + "'"});
      continue;
    }
    result.files.push_back({name, generate_types_header(*file, options.alias_overrides)});
    result.files.push_back({reflection_header_name(file->path), generate_reflection_header(*file)});
    // The services header and source are produced only for files that declare services; every
    // input gets a types header and a reflection header.
    if (declares_services(*file)) {
      result.files.push_back({services_header_name(file->path), generate_services_header(*file, options.alias_overrides)});
      result.files.push_back({services_source_name(file->path), generate_services_source(*file, options.alias_overrides)});
    }
  }
  // Problems found during generation discard even the files of inputs that succeeded.
  if (!result.problems.empty()) result.files.clear();
  return result;
}

}  // namespace bondc
