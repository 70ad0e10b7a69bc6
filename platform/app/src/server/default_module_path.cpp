#include "default_module_path.h"

namespace qor::app::server {

std::filesystem::path default_module_path() {
  // The executable's own path, not argv[0], which may be relative to a
  // directory the server has left or name a link elsewhere.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  return executable.parent_path() / "tessarin.model.fea.ProjectService-70.so";
}

std::filesystem::path default_web_folder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "web";
}

}  // namespace qor::app::server
