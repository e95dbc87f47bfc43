#pragma once
// The device clock: civil date and time without a time zone, running with the host's monotonic
// clock from the moment it was last set. A held clock stays at the time it was set to (a test
// that replays a recorded conversation needs the clock to read exactly what was recorded).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/monotonic_clock.h"

namespace trv::sim {

struct ClockFields {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 1;
    int month = 1;
    int year = 2000;
};

// Seconds since 2000-01-01 00:00:00 would do as well; the civil seconds of timegm() are used so that
// the C library converts both ways.
using CivilSeconds = std::int64_t;

// Validated conversion: none when a field is out of range or the year is outside 2000..2099 (the
// card's entry records keep the year as year - 2000 in one byte; the clock chip keeps two digits).
std::optional<CivilSeconds> ToCivilSeconds(const ClockFields& fields);
ClockFields ToClockFields(CivilSeconds seconds);

// The host's local time now, as civil seconds.
CivilSeconds HostLocalNow();

// Parses "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS".
std::optional<CivilSeconds> ParseCivilTime(const std::string& text);

class DeviceClock {
public:
    DeviceClock(CivilSeconds start, bool hold);

    CivilSeconds Now() const;
    ClockFields Fields() const { return ToClockFields(Now()); }
    void Set(CivilSeconds now);

private:
    CivilSeconds base_;
    SteadyClock::time_point setAt_;
    bool hold_;
};

}  // namespace trv::sim
