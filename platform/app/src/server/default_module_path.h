#pragma once

#include <filesystem>

namespace qor::app::server {

// The plug-in module is built into the same folder as the server, so that a
// build or an installed copy runs without any search path.
std::filesystem::path default_module_path();

// The browser page is staged beside the server for the same reason.
std::filesystem::path default_web_folder();

}  // namespace qor::app::server
