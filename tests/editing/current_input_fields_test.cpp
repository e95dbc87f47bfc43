// The current inputs table's rules: the filter and physical values as committed and shown, and
// the marks of a row against the device copy.

#include "editing/current_input_fields.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

// FilterOnCommit takes the leading integer and keeps it within 100 to 65535. "500x" gives 500, and
// "12a" gives 12, which is raised to 100. Empty text and "-5" also give 100, and "70000" gives
// 65535.
TEST(CurrentInputFieldsTest, FilterIsKeptWithinOneHundredAnd65535) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"50", 100}, {"70000", 65535}, {"100", 100}, {"99", 100}, {"65535", 65535},
        {"1234", 1234}, {"", 100},    {"-5", 100},   {"12a", 100}, {"500x", 500}};
    for (const auto& [text, filter] : cases) EXPECT_EQ(FilterOnCommit(text), filter) << text;
}

// Only a whole text that parses as a float is taken, exponent form included. A comma decimal,
// trailing letters or empty text give nullopt. The shown form "100.000000" parses back to 100.
TEST(CurrentInputFieldsTest, PhysicalValuesAreNumbersOrLeaveTheCell) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"0", 0.0f},          {"100.5", 100.5f},     {"-20.25", -20.25f}, {"1e3", 1000.0f},
        {"100.000000", 100.0f}, {"", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt},
        {"12x", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(PhysicalOnCommit(text), value) << text;
}

TEST(CurrentInputFieldsTest, PhysicalValuesShowWithSixDecimals) {
    EXPECT_EQ(PhysicalText(100.0f), "100.000000");
    EXPECT_EQ(PhysicalText(-0.5f), "-0.500000");
}

// A row that differs from the copy is always marked. An equal row is cleared only when the copy is
// valid; otherwise it keeps the mark it had. changed differs from the default copy only in its
// filter.
TEST(CurrentInputFieldsTest, ARowIsMarkedWhileItDiffersAndClearedOnlyByAValidCopy) {
    CCurrentChannelData copy;
    CCurrentChannelData changed;
    changed.filter = 200;
    struct SCase {
        const char* name;
        const CCurrentChannelData& shown;
        bool copyValid, marked, mark;
    };
    const SCase cases[] = {
        {"differs, valid copy", changed, true, false, true},
        {"differs, no copy", changed, false, false, true},
        {"equal, valid copy", copy, true, true, false},
        {"equal, no copy, marked", copy, false, true, true},
        {"equal, no copy, unmarked", copy, false, false, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(CurrentInputMark(c.shown, copy, c.copyValid, c.marked), c.mark) << c.name;
}

}  // namespace
}  // namespace trv
