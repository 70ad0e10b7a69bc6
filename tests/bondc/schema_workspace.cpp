/*
 * Each workspace makes a randomly named folder under the system temp directory, writes schema text
 * into it, and compiles named files from it in-process with no import folders. On destruction it
 * removes the folder and everything in it.
 */
#include "schema_workspace.h"

#include <fstream>
#include <random>

namespace bondc::testing {

namespace fs = std::filesystem;

SchemaWorkspace::SchemaWorkspace() {
  std::random_device random;
  dir_ = fs::temp_directory_path() / ("bondc_test_" + std::to_string(random()));
  fs::create_directories(dir_);
}

SchemaWorkspace::~SchemaWorkspace() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

std::string SchemaWorkspace::write(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
  return (dir_ / name).string();
}

CompileResult SchemaWorkspace::compile(const std::vector<std::string>& names) const {
  CompileOptions options;
  for (const std::string& name : names) options.inputs.push_back((dir_ / name).string());
  return bondc::compile(options);
}

std::string short_form(const Diagnostic& diagnostic) {
  Diagnostic shortened = diagnostic;
  // Only the location's file is shortened; paths inside the message stay whole.
  shortened.location.file = fs::path(diagnostic.location.file).filename().string();
  return format(shortened);
}

}  // namespace bondc::testing
