// The one logger of the process. It lives in this shared library, so the
// server, every loaded module and the tests all write to the same instance.
//
//   QOR_LOG(0) << id << ": get_mesh()";
//
// QOR_LOG takes a plain number or a severity_level and opens a record only
// when the logging core accepts it; otherwise nothing after it is evaluated
// or formatted.
//
// Records are wide, text is mostly narrow. Narrow text streamed after QOR_LOG
// is read as UTF-8 (bytes that are not valid UTF-8 are kept as they are), and
// the sinks of this library write UTF-8, so narrow text comes out exactly as
// it went in. Records opened with plain BOOST_LOG_SEV convert narrow text
// with the stream's default locale, which refuses anything beyond ASCII.
#pragma once

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include "qor/log/severity.h"

namespace qor::log {

using logger_type = boost::log::sources::wseverity_logger_mt<severity_level>;

logger_type& get_global_log();

// Streamed first into a record, makes narrow text that follows it UTF-8.
struct utf8_narrow_text {};
boost::log::wrecord_ostream& operator<<(boost::log::wrecord_ostream& stream,
                                        utf8_narrow_text);

}  // namespace qor::log

#define QOR_LOG(level)                                                     \
  BOOST_LOG_SEV(::qor::log::get_global_log(),                              \
                static_cast<::qor::log::severity_level>(level))            \
      << ::qor::log::utf8_narrow_text {}
