// The backend of the console and file sinks: one line per record,
//
//   2025-03-14 09:26:53.589793 [info] Starting ProjectManager_Service_Impl
//
// local time to the microsecond, the severity's name (or its number when it
// has none) and the message in UTF-8, ended by a newline unless the message
// already ends with one. Each line is handed to the stream in one write and
// flushed, so that nothing is lost when the process dies and lines of
// processes sharing a file do not interleave within a line.
#pragma once

#include <ostream>
#include <string>

#include <boost/log/core/record_view.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/smart_ptr/shared_ptr.hpp>

#include "local_time_text.h"

namespace qor::log {

class text_line_backend : public boost::log::sinks::basic_sink_backend<
                              boost::log::sinks::synchronized_feeding> {
 public:
  explicit text_line_backend(boost::shared_ptr<std::ostream> out);

  // The sinks are synchronous: a record is written within the logging call,
  // so the time of writing is the time of the record and no time stamp needs
  // to be attached to every record of the process.
  void consume(const boost::log::record_view& record);

 private:
  boost::shared_ptr<std::ostream> out_;
  local_time_text time_;
  std::string line_;  // kept for its capacity
};

}  // namespace qor::log
