// The two ways the project stamps a record with the time of the call. Both
// take the time as a parameter so that a fixed instant can be checked.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tessarin::model::fea {

// "%a, %d.%m.%Y %H:%M:%S" in local time, with English weekday names whatever
// the process locale says: the text is stored and compared by clients.
std::string design_case_date(std::time_t when);

// A calculation run's date in UTC, with the time of day as seconds since
// UTC midnight, as the db_log columns hold it.
struct UtcStamp {
    int32_t yyyy;
    int32_t mm;
    int32_t dd;
    int32_t sec;
};
UtcStamp utc_stamp(std::time_t when);

}  // namespace tessarin::model::fea
