/*
 * Turns the settings page's period field into hours and back, and steps it for the up-down
 * control. Text is read with commas taken as points, up to the first character that is not part of
 * a number, and then limited to 0.1 .. 24 hours; values below one hour are shown to one decimal
 * and the rest as whole hours.
 */
#include "operations/sync_period.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace trv {
namespace {

// The number at the start of the text, read without the locale; 0 when there is none.
double LeadingNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    // std::from_chars accepts no leading space or '+', so both are stripped first; "12h" reads as
    // 12, and "abc" reads as 0.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

// SyncPeriodOf("0") gives 0.1 and SyncPeriodOf("1e3") gives 24.
double Clamp(double hours) { return std::clamp(hours, kMinSyncPeriodHours, kMaxSyncPeriodHours); }

}  // namespace

std::string SyncPeriodText(double hours) {
    char text[32];
    // Values from one hour up are truncated, so 3.7 shows as "3".
    if (hours < 1.0)
        std::snprintf(text, sizeof text, "%.1f", hours);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(hours));
    return text;
}

double SyncPeriodOf(std::string_view text) {
    std::string points(text);
    std::replace(points.begin(), points.end(), ',', '.');
    return Clamp(LeadingNumber(points));
}

std::string NormalizeSyncPeriodText(std::string_view text) { return SyncPeriodText(SyncPeriodOf(text)); }

double StepSyncPeriod(double hours, bool up) {
    double next = 0;
    // Traces: 3.7 up gives floor 3 + 1 = 4; 0.3 down gives round(3 - 1) / 10 = 0.2; 0.1 down gives
    // 0, which Clamp raises to 0.1.
    if (hours > 1.0)
        next = std::floor(hours) + (up ? 1.0 : -1.0);
    else if (hours < 1.0)
        next = std::round(hours * 10.0 + (up ? 1.0 : -1.0)) / 10.0;
    else
        next = up ? 2.0 : 0.9;
    return Clamp(next);
}

}  // namespace trv
