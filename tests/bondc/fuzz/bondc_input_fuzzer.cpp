// Runs the whole schema compiler (loader, lexer, parser, resolver and both
// generators) over arbitrary text. Whatever the text, compiling must end in
// generated files or in diagnostics: never a crash, a hang or undefined
// behaviour. Nothing is written but the text itself, as main.bond in a
// temporary folder of its own, removed at exit.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler.h"
#include "parser.h"

namespace {

namespace fs = std::filesystem;

class WorkFolder {
 public:
  WorkFolder() {
    std::string name = (fs::temp_directory_path() / "bondc_fuzz_XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) abort();
    path_ = name;
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// An import may name main.bond itself or one of the test schemas (the import
// folder); a path could reach any file of the machine, a device or /proc
// included, which is no part of the compiler's input.
bool imports_plain_names(const std::string& text) {
  try {
    auto file = bondc::parse_schema(text, "main.bond");
    for (const bondc::Import& import : file->imports) {
      if (import.path.find_first_of("/\\") != std::string::npos) return false;
    }
  } catch (const bondc::CompileError&) {
    // Reported again by the compile below, which is what is under test.
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const WorkFolder folder;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!imports_plain_names(text)) return 0;
  fs::path input = folder.path() / "main.bond";
  std::ofstream(input, std::ios::binary | std::ios::trunc) << text;
  bondc::CompileOptions options;
  options.inputs = {input.string()};
  options.import_dirs = {BONDC_FUZZ_IMPORT_DIR};
  bondc::compile(options);
  return 0;
}
