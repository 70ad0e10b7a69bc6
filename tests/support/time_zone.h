// Sets the process's time zone for one test and puts the previous one back,
// so that local time has a known offset and daylight saving change.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessarin::test {

class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace tessarin::test
