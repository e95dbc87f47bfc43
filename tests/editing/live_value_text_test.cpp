/*
 * Checks the text the live page shows for one channel entry. LiveValueText takes the entry's
 * state, value kind, network error code and raw value together with the device copy's decimal
 * point. DeviceCopyDecimalPoint gives that point only for a valid copy of a channel within range.
 * Expected texts that start with "IDS_" go through Tr, so the cases hold for whichever texts are
 * loaded.
 */
#include "editing/live_value_text.h"

#include <gtest/gtest.h>

#include <bit>

#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {
namespace {

struct SLiveCase {
    const char* name;
    SChannelOperationalParameters entry;  // state, value kind, network error code, raw value
    std::optional<std::int16_t> decimalPoint;
    std::string expected;  // a text key's text when it starts with "IDS_"
};

// A literal passes through unchanged. For a key with a suffix, such as "IDS_NET_ERROR: 7", only
// the part before the colon is translated and ": 7" is appended as it stands.
std::string Expected(const std::string& text) {
    if (text.rfind("IDS_", 0) != 0) return text;
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? Tr(text) : Tr(text.substr(0, colon)) + text.substr(colon);
}

class LiveValueTextTest : public ::testing::TestWithParam<SLiveCase> {};

TEST_P(LiveValueTextTest, ShowsTheStateOrTheScaledValue) {
    EXPECT_EQ(LiveValueText(GetParam().entry, GetParam().decimalPoint), Expected(GetParam().expected));
}

const std::uint32_t kThree = std::bit_cast<std::uint32_t>(3.0f);
const std::uint32_t kTwelveAndAHalf = std::bit_cast<std::uint32_t>(12.5f);

// Kind 0 reads the low 16 bits as signed: 0xFFFE is -2, and a point of -1 divides by ten to give
// -0.2, while 0xABCD0005 gives 5. Kind 1 is unsigned 16 bits, kinds 2 and 3 are all 32 bits signed
// and unsigned, and kind 4 is a float shown unscaled. A point of 2 turns 12 into 1200. No point
// gives the IDS_MULTIPLIER_UKNOWN text, and an unread or unknown state or kind gives an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Texts, LiveValueTextTest,
    ::testing::Values(
        SLiveCase{"Signed16WithPointMinusOne", {0, 0, 0, 0xFFFE}, -1, "-0.2"},
        SLiveCase{"Signed16TakesTheLowHalfOnly", {0, 0, 0, 0xABCD0005}, 0, "5"},
        SLiveCase{"Unsigned16", {0, 1, 0, 0xFFFE}, 0, "65534"},
        SLiveCase{"Unsigned16WithPointTwo", {0, 1, 0, 12}, 2, "1200"},
        SLiveCase{"Signed32WithPointMinusThree", {0, 2, 0, 0xFFFFFFFF}, -3, "-0.001"},
        SLiveCase{"Unsigned32", {0, 3, 0, 0xFFFFFFFF}, 0, "4294967295"},
        SLiveCase{"FloatThreeHasNoPoint", {0, 4, 0, kThree}, 0, "3"},
        SLiveCase{"FloatIsNotScaled", {0, 4, 0, kTwelveAndAHalf}, -2, "12.5"},
        SLiveCase{"PointMinusFiveKeepsSixDecimals", {0, 0, 0, 12345}, -5, "0.12345"},
        SLiveCase{"NetworkErrorWithItsCode", {5, 0, 7, 0}, 0, "IDS_NET_ERROR: 7"},
        SLiveCase{"ValueWithoutValidDeviceCopy", {0, 0, 0, 1}, std::nullopt, "IDS_MULTIPLIER_UKNOWN"},
        SLiveCase{"Undefined", {-1, 0, 0, 0}, 0, "IDS_CHANNEL_STATE_UNDEFINED"},
        SLiveCase{"Off", {1, 0, 0, 0}, 0, "IDS_CHANNEL_STATE_OFF"},
        SLiveCase{"Timeout", {2, 0, 0, 0}, 0, "IDS_CHANNEL_STATE_TIMEOUT"},
        SLiveCase{"Overload", {3, 0, 0, 0}, 0, "IDS_CHANNEL_STATE_OVERLOAD"},
        SLiveCase{"Break", {4, 0, 0, 0}, 0, "IDS_CHANNEL_STATE_BREAK"},
        SLiveCase{"NothingReceivedYetIsEmpty", {channel_state::kNotRead, 0, 0, 0}, 0, ""},
        SLiveCase{"UnknownStateIsEmpty", {9, 0, 0, 0}, 0, ""},
        SLiveCase{"UnknownKindIsEmpty", {0, 7, 0, 1}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCopyDecimalPointTest, OnlyAValidDeviceCopyGivesItsPoint) {
    auto configuration = std::make_unique<CConfigurationData>();
    configuration->channels[3].format_float_digits = -2;
    EXPECT_EQ(DeviceCopyDecimalPoint(*configuration, 3), std::nullopt);
    configuration->ChannelCopyValid[3] = true;
    EXPECT_EQ(DeviceCopyDecimalPoint(*configuration, 3), std::optional<std::int16_t>(-2));
    EXPECT_EQ(DeviceCopyDecimalPoint(*configuration, kChannelCount), std::nullopt);
}

}  // namespace
}  // namespace trv
