// Byte counts on progress bars: the shift that brings a range below 2^31, and a count on it.

#include "operations/progress_scale.h"

#include <gtest/gtest.h>

#include <limits>

namespace trv {
namespace {

TEST(ProgressScaleTest, RangesAreShiftedBelowTwoToTheThirtyFirst) {
    constexpr std::uint64_t k2e31 = std::uint64_t{1} << 31;
    const std::pair<std::uint64_t, unsigned> shifts[] = {
        {0, 0}, {k2e31 - 1, 0}, {k2e31, 1}, {2 * k2e31 - 1, 1}, {2 * k2e31, 2},
        {std::numeric_limits<std::uint64_t>::max(), 33}};
    for (const auto& [value, shift] : shifts) EXPECT_EQ(ProgressShift(value), shift) << value;

    EXPECT_EQ(BarPosition(50, 100).maximum, 100);
    EXPECT_EQ(BarPosition(50, 100).value, 50);
    EXPECT_EQ(BarPosition(k2e31, 4 * k2e31).maximum, static_cast<int>(k2e31 >> 1));
    EXPECT_EQ(BarPosition(k2e31, 4 * k2e31).value, static_cast<int>(k2e31 >> 3));
    EXPECT_EQ(BarPosition(200, 100).value, 100);
}

}  // namespace
}  // namespace trv
