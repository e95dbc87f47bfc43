#pragma once
// Byte counts on a progress bar, whose range is a signed 32-bit number: the count and its range
// are shifted right together until the range fits.

#include <cstdint>

namespace trv {

// The smallest shift that brings value below 2^31.
unsigned ProgressShift(std::uint64_t value);

struct SBarPosition {
    int maximum = 0;
    int value = 0;
};

// done of total on a bar: both shifted by ProgressShift(total); done beyond total shows full.
SBarPosition BarPosition(std::uint64_t done, std::uint64_t total);

}  // namespace trv
