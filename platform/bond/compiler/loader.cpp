/*
 * Loads schema files depth-first: each file is parsed, then each of its imports is located and
 * loaded recursively before the file joins the result, so imports precede importers. Files are
 * keyed by a normalised path, so a file reached twice is parsed once. A key mapped to null marks a
 * file still loading, and meeting that key again is an import cycle.
 */
#include "loader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "parser.h"

namespace bondc {
namespace {

namespace fs = std::filesystem;

class Loader {
 public:
  explicit Loader(const std::vector<std::string>& import_dirs) : import_dirs_(import_dirs) {}

  const SchemaFile* load(const std::string& path, const Location& requested_at) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    // weakly_canonical resolves the parts that exist. When it fails, a lexically normalised
    // absolute path is used instead, so "a/../b.bond" and "b.bond" still share a key.
    std::string key = error ? fs::absolute(path).lexically_normal().string() : canonical.string();
    auto found = by_key_.find(key);
    if (found != by_key_.end()) {
      if (found->second == nullptr) {
        // Example: a imports b and b imports a. Loading a maps it to null, so b's import reaches
        // that entry and throws at b's import line.
        throw CompileError({requested_at, "import cycle: '" + path + "' imports itself"});
      }
      return found->second;
    }
    by_key_[key] = nullptr;  // marks the file as being loaded, for cycle detection

    std::unique_ptr<SchemaFile> file = parse_schema(read(path, requested_at), path);
    for (Import& import : file->imports) {
      import.file = load(locate(import, path), import.location);
    }
    const SchemaFile* loaded = file.get();
    // The null marker is replaced only after every import has loaded, so the file is pushed after
    // them.
    by_key_[key] = loaded;
    result_.files.push_back(std::move(file));
    return loaded;
  }

  LoadedSchemas take_result() { return std::move(result_); }

 private:
  static std::string read(const std::string& path, const Location& requested_at) {
    // Binary mode hands the bytes, carriage returns included, to the lexer unchanged.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    if (!stream || !(text << stream.rdbuf())) {
      // An input named on the command line has no location of its own.
      Location at = requested_at.line > 0 ? requested_at : Location{path, 0, 0};
      throw CompileError({at, "cannot read '" + path + "'"});
    }
    return text.str();
  }

  std::string locate(const Import& import, const std::string& importer) const {
    // The importer's own directory comes first, then each import directory in the given order; the
    // first regular file found wins.
    std::vector<fs::path> candidates{fs::path(importer).parent_path() / import.path};
    for (const std::string& dir : import_dirs_) candidates.push_back(fs::path(dir) / import.path);
    for (const fs::path& candidate : candidates) {
      if (fs::is_regular_file(candidate)) return candidate.lexically_normal().string();
    }
    throw CompileError({import.location, "cannot find imported file '" + import.path + "'"});
  }

  const std::vector<std::string>& import_dirs_;
  std::map<std::string, const SchemaFile*> by_key_;
  LoadedSchemas result_;
};

}  // namespace

LoadedSchemas load_schemas(const std::vector<std::string>& input_paths,
                           const std::vector<std::string>& import_dirs) {
  Loader loader(import_dirs);
  std::vector<const SchemaFile*> inputs;
  for (const std::string& path : input_paths) inputs.push_back(loader.load(path, {path, 0, 0}));
  // inputs are raw pointers to files owned by result.files; moving the vector of unique_ptrs
  // leaves those files where they are.
  LoadedSchemas result = loader.take_result();
  result.inputs = std::move(inputs);
  return result;
}

}  // namespace bondc
