// A second translation unit that logs, to show that every call site writes to
// one logger.
#pragma once

#include "qor/log/global_log.h"

namespace qor::log::testing {

logger_type* logger_seen_elsewhere();
void log_elsewhere(const char* text);

}  // namespace qor::log::testing
