// Writes a point in time as the local time to the microsecond,
//
//   2025-03-14 09:26:53.589793
//
// for the time stamps of log lines. Converting to local time and formatting
// the date costs more than the rest of a line, and lines come many per
// second, so the text up to the seconds is kept and redone only when the
// second changes (in either direction: the clock may be set back). Not
// thread-safe: each sink keeps its own, under its own lock.
#pragma once

#include <chrono>
#include <ctime>
#include <limits>
#include <string>

namespace qor::log {

class local_time_text {
 public:
  void append(std::chrono::system_clock::time_point time, std::string& out);

 private:
  std::time_t second_ = std::numeric_limits<std::time_t>::min();
  std::string up_to_second_;  // "2025-03-14 09:26:53."
};

}  // namespace qor::log
