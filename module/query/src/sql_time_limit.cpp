/*
 * Turns the host's sql-time-limit setting into the limit for one statement, reading and checking
 * it again on every call; no setting gives the default, and zero gives no limit at all.
 */
#include "sql_time_limit.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "qor/app/module_settings.h"

namespace tessarin::model::fea {

namespace {

constexpr double kDefaultSeconds = 10;

double seconds_in(const std::string& text) {
    std::size_t used = 0;
    double seconds = -1;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception&) {
    }
    // std::stod may stop early: "2.5s" parses 2.5 with 3 of 4 characters used, so it is refused; a
    // failed parse leaves used at 0 and seconds at -1, also refused.
    if (used != text.size() || !std::isfinite(seconds) || seconds < 0)
        throw std::runtime_error("sql-time-limit is not a number of seconds: " + text);
    return seconds;
}

}  // namespace

std::optional<std::chrono::duration<double>> sql_time_limit() {
    const std::optional<std::string> setting = qor::app::module_setting("sql-time-limit");
    const double seconds = setting ? seconds_in(*setting) : kDefaultSeconds;
    if (seconds == 0) return std::nullopt;
    return std::chrono::duration<double>(seconds);
}

}  // namespace tessarin::model::fea
