/*
 * Fits 64-bit byte counts to a bar's signed 32-bit range by one shared right shift.
 */
#include "operations/progress_scale.h"

#include <algorithm>

namespace trv {

unsigned ProgressShift(std::uint64_t value) {
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    unsigned shift = 0;
    while ((value >> shift) >= kLimit) ++shift;
    return shift;
}

SBarPosition BarPosition(std::uint64_t done, std::uint64_t total) {
    const unsigned shift = ProgressShift(total);
    // done is clamped to total before the shift, so the value never passes the maximum.
    return {static_cast<int>(total >> shift), static_cast<int>(std::min(done, total) >> shift)};
}

}  // namespace trv
