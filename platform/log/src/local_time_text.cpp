/*
 * Appends a time stamp, reformatting the cached date and time only when the whole second differs
 * from the one cached.
 */
#include "local_time_text.h"

#include <cstdio>

namespace qor::log {

void local_time_text::append(std::chrono::system_clock::time_point time,
                             std::string& out) {
  using namespace std::chrono;
  // Flooring keeps times before the epoch in the right second, so the remainder below is never
  // negative.
  const auto second = floor<seconds>(time);
  const std::time_t seconds_since_epoch = system_clock::to_time_t(second);
  if (seconds_since_epoch != second_) {
    std::tm local{};
    localtime_r(&seconds_since_epoch, &local);
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
    up_to_second_.assign(text, static_cast<std::size_t>(length));
    second_ = seconds_since_epoch;
  }
  out += up_to_second_;

  auto micros = duration_cast<microseconds>(time - second).count();
  char digits[6];
  // Writes six digits right to left, zero-padded: 42 microseconds gives 000042.
  for (int i = 5; i >= 0; --i, micros /= 10) {
    digits[i] = static_cast<char>('0' + micros % 10);
  }
  out.append(digits, sizeof digits);
}

}  // namespace qor::log
