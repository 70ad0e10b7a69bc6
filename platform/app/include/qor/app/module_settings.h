// Settings the host passes to the modules it loads, by the name of the
// server flag that sets them without its dashes ("sql-time-limit").
//
// One instance for the process: this lives in a shared library of its own
// (qor_module_host) so that the server and a module loaded with dlopen, which
// keeps its static libraries to itself, read and write the same map.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qor::app {

// Replaces every setting; the host calls it before it starts a module.
void set_module_settings(std::map<std::string, std::string> settings);

// The setting's text as the host gave it, or nothing when it gave none.
std::optional<std::string> module_setting(std::string_view name);

}  // namespace qor::app
