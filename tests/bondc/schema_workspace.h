// A temporary directory holding a few schema files written by a test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compiler.h"

namespace bondc::testing {

class SchemaWorkspace {
 public:
  SchemaWorkspace();
  ~SchemaWorkspace();
  SchemaWorkspace(const SchemaWorkspace&) = delete;
  SchemaWorkspace& operator=(const SchemaWorkspace&) = delete;

  // Writes `text` to `name` inside the workspace and returns its full path.
  std::string write(const std::string& name, const std::string& text) const;
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  // Compiles the named files of the workspace in-process.
  CompileResult compile(const std::vector<std::string>& names) const;

 private:
  std::filesystem::path dir_;
};

// "main.bond:3:7: error: ..." with the workspace directory left out.
std::string short_form(const Diagnostic& diagnostic);

}  // namespace bondc::testing
