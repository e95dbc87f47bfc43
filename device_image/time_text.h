#pragma once
// The device clock as text: "YYYY-MM-DD hh:mm:ss", the form set-clock takes and every action
// prints.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/records/device_records.h"

namespace trv {

// The device keeps years of this range (the card's file stamps count years from 2000).
inline constexpr int kFirstDeviceYear = 2000;
inline constexpr int kLastDeviceYear = 2099;

// Exactly "YYYY-MM-DD hh:mm:ss" naming a real moment (months of their length, February 29 only
// in leap years) within the device's years; none for anything else.
std::optional<STrvDateTime> ParseDeviceTime(std::string_view text);

// The record as "YYYY-MM-DD hh:mm:ss" (fields printed as they are, whatever the device sent).
std::string DeviceTimeText(const STrvDateTime& time);

// This computer's local time now.
STrvDateTime LocalTimeNow();

}  // namespace trv
