#pragma once

#include <chrono>
#include <optional>

namespace tessarin::model::fea {

// How long one statement of caller-written SQL may run: the host's setting
// "sql-time-limit" in seconds (fractions allowed), 10 s when the host gives
// none, no limit for 0. Read for every statement, so that a host, or a test,
// that changes the setting is heeded from the next statement on.
std::optional<std::chrono::duration<double>> sql_time_limit();

}  // namespace tessarin::model::fea
