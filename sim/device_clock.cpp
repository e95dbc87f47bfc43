/*
 * Converts between validated clock fields and civil seconds through timegm/gmtime_r, so all
 * arithmetic happens in UTC. DeviceClock keeps the seconds it was last set to, plus the monotonic
 * instant of that set, and adds whole elapsed seconds unless it is held.
 */
#include "sim/device_clock.h"

#include <cstdio>
#include <ctime>

namespace trv::sim {

std::optional<CivilSeconds> ToCivilSeconds(const ClockFields& f) {
    if (f.second < 0 || f.second > 59 || f.minute < 0 || f.minute > 59 || f.hour < 0 || f.hour > 23 ||
        f.month < 1 || f.month > 12 || f.day < 1 || f.year < 2000 || f.year > 2099)
        return std::nullopt;
    std::tm tm{};
    tm.tm_sec = f.second;
    tm.tm_min = f.minute;
    tm.tm_hour = f.hour;
    tm.tm_mday = f.day;
    tm.tm_mon = f.month - 1;
    tm.tm_year = f.year - 1900;
    const std::time_t t = timegm(&tm);
    // timegm normalises 31 April into 1 May: a day that moved was not a day of that month.
    if (tm.tm_mday != f.day || tm.tm_mon != f.month - 1) return std::nullopt;
    return static_cast<CivilSeconds>(t);
}

ClockFields ToClockFields(CivilSeconds seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return ClockFields{tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

// The local broken-down time is re-read as if it were UTC. ToClockFields, which uses gmtime_r,
// then gives back the host's local wall-clock fields.
CivilSeconds HostLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<CivilSeconds>(timegm(&tm));
}

std::optional<CivilSeconds> ParseCivilTime(const std::string& text) {
    ClockFields f;
    char sep = 0;
    int consumed = 0;
    // %n records how many characters were consumed. Requiring that count to equal the length
    // rejects trailing text, and the separator may only be a space or "T".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &f.year, &f.month, &f.day, &sep, &f.hour,
                    &f.minute, &f.second, &consumed) != 7 ||
        (sep != ' ' && sep != 'T') || static_cast<std::size_t>(consumed) != text.size())
        return std::nullopt;
    return ToCivilSeconds(f);
}

DeviceClock::DeviceClock(CivilSeconds start, bool hold) : base_(start), setAt_(SteadyClock::now()), hold_(hold) {}

CivilSeconds DeviceClock::Now() const {
    if (hold_) return base_;
    // duration_cast truncates, so 2.7 s after Set the clock has advanced by 2 s.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(SteadyClock::now() - setAt_);
    return base_ + elapsed.count();
}

void DeviceClock::Set(CivilSeconds now) {
    base_ = now;
    setAt_ = SteadyClock::now();
}

}  // namespace trv::sim
