// What the operator chose for the modules the host loads, such as the most
// projects a module keeps open ("max-open-projects"), keyed by the server's
// flag names without their dashes.
//
// One instance for the process: it lives in a shared library of its own that
// the server and every module link, because the static qor_app is copied into
// each of them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qor::app {

// Replaces every setting. The host calls it before it starts a module.
void set_module_settings(std::map<std::string, std::string> settings);

// The value set for `name`, or nothing.
std::optional<std::string> module_setting(std::string_view name);

}  // namespace qor::app
