#pragma once

#include <filesystem>

namespace qor::app::server {

// The plug-in module is built into the same folder as the server, so that a
// build or an installed copy runs without any search path.
std::filesystem::path default_module_path();

}  // namespace qor::app::server
