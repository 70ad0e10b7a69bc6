// The one logger of the process. It lives in this shared library, so the
// server, every loaded module and the tests all write to the same instance.
//
//   QOR_LOG(qor::log::info) << id << ": get_mesh()";
//
// QOR_LOG takes a severity_level (or a plain number, for a severity without
// a name) and opens a record only when the logging core accepts it;
// otherwise nothing after it is evaluated or formatted. Every QOR_LOG
// statement is one record on the logger, whose message attribute holds the
// wide text, so any sink can read it.
//
// Records are wide, text is mostly narrow. Narrow text streamed after QOR_LOG
// is read as UTF-8 (bytes that are not valid UTF-8 are kept as they are), and
// the sinks of this library write UTF-8, so narrow text comes out exactly as
// it went in. Records opened with plain BOOST_LOG_SEV convert narrow text
// with the stream's default locale, which refuses anything beyond ASCII.
#pragma once

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include "qor/log/line.h"
#include "qor/log/severity.h"

namespace qor::log {

using logger_type = boost::log::sources::wseverity_logger_mt<severity_level>;

logger_type& get_global_log();

// Lets the logging core take only records of at least `lowest` severity;
// records without a severity, from other loggers, still pass. QOR_LOG refuses
// a line below it with one comparison, where a line refused by the sinks'
// filters costs a pass through the core: a server that logs at warning writes
// millions of info lines it never shows. For that to agree with the core, its
// filter is set only here. Until this is called every severity is taken.
void set_threshold(severity_level lowest);

namespace detail {
// The severity most recently passed to set_threshold, or the lowest int.
int threshold() noexcept;
}  // namespace detail

}  // namespace qor::log

// The loop body runs at most once: push() empties the line. A statement that
// throws while streaming leaves the record unpushed.
#define QOR_LOG(level)                                                     \
  for (::qor::log::line qor_log_line_(                                     \
           static_cast<::qor::log::severity_level>(level));                \
       qor_log_line_; qor_log_line_.push())                                \
  qor_log_line_
