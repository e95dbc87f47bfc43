#pragma once
// The period of the periodic synchronization as the settings page shows and edits it: hours from
// 0.1 to 24, tenths below one hour, whole hours from one hour up.

#include <string>
#include <string_view>

namespace trv {

inline constexpr double kMinSyncPeriodHours = 0.1;
inline constexpr double kMaxSyncPeriodHours = 24.0;
// The period field takes at most this many characters.
inline constexpr int kSyncPeriodFieldLength = 3;

// "0.5" below one hour, "3" (the whole part) from one hour up.
std::string SyncPeriodText(double hours);

// The field's text normalised: commas read as points, the number read as far as it goes
// (nothing readable is 0), limited to 0.1 .. 24, shown as SyncPeriodText does.
std::string NormalizeSyncPeriodText(std::string_view text);

// The number the field's text holds (commas as points), limited to 0.1 .. 24.
double SyncPeriodOf(std::string_view text);

// One step of the up-down control: whole hours above one hour, tenths below; from exactly one
// hour a step down gives 0.9 and a step up 2. Limited to 24 (and 0.1).
double StepSyncPeriod(double hours, bool up);

}  // namespace trv
