#include "local_time_text.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "time_zone.h"

namespace qor::log {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

using tessarin::test::TimeZone;

system_clock::time_point at(std::int64_t unix_seconds, std::int64_t micros) {
  return system_clock::time_point(seconds(unix_seconds)) + microseconds(micros);
}

TEST(LocalTimeTextTest, FollowsTheClockAcrossSecondsInBothDirections) {
  // Central European time, which moves from 02:00 to 03:00 at 01:00 UTC on
  // 2025-03-30 (1743296400).
  TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    system_clock::time_point time;
    const char* expected;
  };
  const Case cases[] = {
      {at(1741944413, 589793), "2025-03-14 10:26:53.589793"},
      {at(1741944413, 999999), "2025-03-14 10:26:53.999999"},
      {at(1741944414, 0), "2025-03-14 10:26:54.000000"},
      {at(1741944414, 7), "2025-03-14 10:26:54.000007"},
      {at(1741944413, 500000), "2025-03-14 10:26:53.500000"},  // clock set back
      {at(1743296399, 999999), "2025-03-30 01:59:59.999999"},
      {at(1743296400, 1), "2025-03-30 03:00:00.000001"},
      {at(1767221999, 999999), "2025-12-31 23:59:59.999999"},
      {at(1767222000, 0), "2026-01-01 00:00:00.000000"},
  };
  // One instance for all, as a sink keeps one for all its lines.
  local_time_text text;
  for (const auto& c : cases) {
    std::string out = "before ";
    text.append(c.time, out);
    EXPECT_EQ(out, std::string("before ") + c.expected);
  }
}

}  // namespace
}  // namespace qor::log
