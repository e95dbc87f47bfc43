#pragma once
// The values of a configuration file checked before they go to a device. The window's fields
// only let a user pick from their lists, but a file can hold anything: a speed code without a
// speed, an address the device could never be reached at again, a number too wide for its
// register (70000 would arrive as 4464), a code outside its list, a time of 25:61. Such a file is
// refused as a whole. Values a device may well hold (a time-out below the window's 10 ms, a
// negative decimal point for a float channel) pass: a configuration read from a device must
// always go back to it.

#include <optional>
#include <string>

#include "settings/configuration.h"

namespace trv {

struct SInvalidValue {
    std::string element;  // "device_address", "archiving_channel[3]/protocol", "range[2]/start"
    std::string value;
};

// The first value outside the limits of its field, in file order; none when all fit.
std::optional<SInvalidValue> FindInvalidValue(const CConfigurationData& configuration);

}  // namespace trv
