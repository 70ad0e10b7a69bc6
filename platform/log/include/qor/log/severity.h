// Severities of log records. Records carry these values (0 for progress, 2
// for failures) to every sink and reader of the log, so they are fixed here
// and must not be renumbered.
#pragma once

#include <optional>
#include <string_view>

namespace qor::log {

enum severity_level : int {
  info = 0,
  warning = 1,
  error = 2,
};

// The name of a severity ("info", "warning", "error"), or empty for a number
// without a name.
std::string_view severity_name(severity_level level);

// The severity a name stands for, for settings that name a minimum level.
std::optional<severity_level> severity_from_name(std::string_view name);

}  // namespace qor::log
