// Sinks that write the global log as text lines, one per record:
//
//   2025-03-14 09:26:53.589793 [info] Starting ProjectManager_Service_Impl
//
// local time to the microsecond, severity and message, in UTF-8. Each line is
// flushed as it is written, so nothing is lost when the process dies. A sink
// stays attached until it is passed to boost::log::core::remove_sink.
#pragma once

#include <filesystem>
#include <iosfwd>

#include <boost/log/sinks/sink.hpp>
#include <boost/smart_ptr/shared_ptr.hpp>

#include "qor/log/severity.h"

namespace qor::log {

using sink_handle = boost::shared_ptr<boost::log::sinks::sink>;

// Writes records of at least `minimum` severity to `out`, which must outlive
// the sink.
sink_handle add_console_sink(severity_level minimum, std::ostream& out);

// Appends records of at least `minimum` severity to the file at `path`, which
// is taken literally. Throws std::runtime_error "Could not open log file: "
// followed by the path when it cannot be opened for appending.
sink_handle add_file_sink(severity_level minimum,
                          const std::filesystem::path& path);

}  // namespace qor::log
