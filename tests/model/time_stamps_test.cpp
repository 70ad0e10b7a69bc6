/*
 * Tests utc_stamp, which splits a moment into its UTC date and the seconds since UTC midnight, and
 * design_case_date, which writes the local time as an English weekday, day.month.year and clock
 * time. Each TimeZone object sets the zone that its case runs under.
 */
#include "time_stamps.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "time_zone.h"
#include "utc_time.h"

using tessarin::model::fea::design_case_date;
using tessarin::model::fea::utc_stamp;

namespace {

using tessarin::test::TimeZone;

TEST(UtcStamp, SplitsIntoUtcDateAndSecondsSinceMidnight) {
    struct Case {
        std::time_t when;
        // sec counts seconds since UTC midnight: 13:05:09 gives 13 * 3600 + 5 * 60 + 9 = 47109,
        // and the last second of a day gives 86399.
        int yyyy, mm, dd, sec;
    } cases[] = {
        {utc_time(2024, 1, 2, 13, 5, 9), 2024, 1, 2, 13 * 3600 + 5 * 60 + 9},
        {utc_time(2023, 12, 31, 23, 59, 59), 2023, 12, 31, 86399},
        {utc_time(2024, 2, 29, 0, 0, 0), 2024, 2, 29, 0},
    };
    for (const Case& c : cases) {
        auto stamp = utc_stamp(c.when);
        EXPECT_EQ(stamp.yyyy, c.yyyy);
        EXPECT_EQ(stamp.mm, c.mm);
        EXPECT_EQ(stamp.dd, c.dd);
        EXPECT_EQ(stamp.sec, c.sec);
    }
}

// XYZ-10 is ten hours east of UTC in POSIX notation, where local time at 20:00 UTC on 31 January
// is already 1 February. The stamp must still read 31 January and 72000 s, which is 20 hours.
TEST(UtcStamp, IgnoresTheLocalTimeZone) {
    TimeZone zone("XYZ-10");
    auto stamp = utc_stamp(utc_time(2024, 1, 31, 20, 0, 0));
    EXPECT_EQ(stamp.dd, 31);
    EXPECT_EQ(stamp.mm, 1);
    EXPECT_EQ(stamp.sec, 72000);
}

TEST(DesignCaseDate, FormatsLocalTimeWithEnglishWeekdays) {
    struct Case {
        const char* zone;
        std::time_t when;
        const char* text;
    } cases[] = {
        {"UTC0", utc_time(2024, 1, 1, 0, 30, 0), "Mon, 01.01.2024 00:30:00"},
        // Five hours west the same instant is still the last evening of 2023.
        {"EST5", utc_time(2024, 1, 1, 0, 30, 0), "Sun, 31.12.2023 19:30:00"},
        {"UTC0", utc_time(2025, 3, 5, 9, 7, 3), "Wed, 05.03.2025 09:07:03"},
        {"UTC0", utc_time(2024, 6, 1, 23, 59, 59), "Sat, 01.06.2024 23:59:59"},
    };
    for (const Case& c : cases) {
        // The zone is set inside the loop, so each case formats under its own zone only.
        TimeZone zone(c.zone);
        EXPECT_EQ(design_case_date(c.when), c.text) << c.zone;
    }
}

}  // namespace
