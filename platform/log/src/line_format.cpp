#include "line_format.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "record_fields.h"

namespace qor::log {
namespace {

// The sinks are synchronous: a record is formatted within the logging call,
// so the time of formatting is the time of the record and no time stamp needs
// to be attached to every record of the process.
void write_now(boost::log::formatting_ostream& out) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto micros =
      duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(micros));
  out << text;
}

}  // namespace

void format_line(const boost::log::record_view& record,
                 boost::log::formatting_ostream& out) {
  write_now(out);
  out << " [";
  if (const auto severity = severity_of(record)) {
    const std::string_view name = severity_name(*severity);
    if (name.empty()) {
      out << static_cast<int>(*severity);
    } else {
      out << name;
    }
  }
  out << "] " << message_of(record);
}

}  // namespace qor::log
