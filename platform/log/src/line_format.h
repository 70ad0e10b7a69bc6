// The line the console and file sinks write for a record:
//
//   2025-03-14 09:26:53.589793 [info] Starting ProjectManager_Service_Impl
//
// local time to the microsecond, the severity's name (or its number when it
// has none) and the message.
#pragma once

#include <boost/log/core/record_view.hpp>
#include <boost/log/utility/formatting_ostream.hpp>

namespace qor::log {

void format_line(const boost::log::record_view& record,
                 boost::log::formatting_ostream& out);

}  // namespace qor::log
