/*
 * A second translation unit that hands back the global logger it sees and logs text as a warning.
 */
#include "other_call_site.h"

namespace qor::log::testing {

logger_type* logger_seen_elsewhere() { return &get_global_log(); }

void log_elsewhere(const char* text) { QOR_LOG(1) << text; }

}  // namespace qor::log::testing
