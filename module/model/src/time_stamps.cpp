/*
 * Turns a time_t into the two stored forms: local text for design cases and UTC fields for db_log.
 * A failed conversion throws std::runtime_error.
 */
#include "time_stamps.h"

#include <cstdio>
#include <stdexcept>

namespace tessarin::model::fea {

std::string design_case_date(std::time_t when) {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) throw std::runtime_error("Could not convert the time to local time");
    char text[64];
    // The % 7 keeps the weekday index inside the seven names.
    std::snprintf(text, sizeof text, "%s, %02d.%02d.%04d %02d:%02d:%02d", weekdays[local.tm_wday % 7],
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

UtcStamp utc_stamp(std::time_t when) {
    std::tm utc{};
    if (gmtime_r(&when, &utc) == nullptr) throw std::runtime_error("Could not convert the time to UTC");
    // Months from gmtime count from 0 and years from 1900, hence the +1 and +1900. For example,
    // 13:05:09 gives sec 47109.
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec};
}

}  // namespace tessarin::model::fea
