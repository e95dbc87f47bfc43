// The register codecs against the recorded conversation with an independently written device:
// the requests the blocks make, byte for byte, and the values decoded from its answers.

#include <gtest/gtest.h>

#include <string>

#include "frame_sample.h"
#include "protocol/channel_codec.h"
#include "protocol/date_time_codec.h"
#include "protocol/firmware_version.h"
#include "protocol/global_archive_codec.h"
#include "protocol/register_words.h"

namespace trv {
namespace {

using test::Bytes;
using test::Exchange;

constexpr std::uint8_t kSlave = 16;

// A register read is function 0x03 with the block's first register and its count, each high byte
// first. With the address, function and CRC that makes 8 bytes, padded to 9.
Bytes ReadRequest(SRegisterBlock block) {
    const Bytes data{
        static_cast<std::uint8_t>(block.first >> 8), static_cast<std::uint8_t>(block.first),
        static_cast<std::uint8_t>(block.count >> 8), static_cast<std::uint8_t>(block.count)};
    return test::RequestFrame(kSlave, 0x03, data);
}

// The sample's values, converted here from their text (boost's own numeric conversion draws
// false warnings from the compiler in sanitizer builds).
unsigned Unsigned(const boost::property_tree::ptree& d, const char* key) {
    // std::stoul and its siblings throw when the text holds no number; gtest then reports that
    // test as failed by an exception.
    return static_cast<unsigned>(std::stoul(d.get<std::string>(key)));
}
int Signed(const boost::property_tree::ptree& d, const char* key) {
    return std::stoi(d.get<std::string>(key));
}
float Real(const boost::property_tree::ptree& d, const char* key) {
    return std::stof(d.get<std::string>(key));
}

// The answer's count and CRC are checked first. When WordsFromBytes gives nothing, an empty list
// goes on, and the decoders below fail on it.
std::vector<std::uint16_t> AnswerWords(const test::SSampleExchange& e) {
    const auto words = WordsFromBytes(test::RegisterAnswerData(e.answer));
    EXPECT_TRUE(words);
    return words.value_or(std::vector<std::uint16_t>{});
}

TEST(SampleFrames, GlobalArchiveBlock) {
    const auto& e = Exchange("read block 0x0040");
    EXPECT_EQ(ReadRequest(kGlobalArchiveBlock), e.request);
    const auto words = AnswerWords(e);
    const auto p = DecodeGlobalArchiveParameters(words);
    ASSERT_TRUE(p);
    const auto& d = e.decoded;
    EXPECT_EQ(p->networkSpeedCode, Unsigned(d, "network_speed_code"));
    EXPECT_EQ(p->stopBits, Unsigned(d, "stop_bits"));
    EXPECT_EQ(p->parity, Unsigned(d, "parity"));
    EXPECT_EQ(p->networkAddress, Unsigned(d, "network_address"));
    EXPECT_EQ(p->networkResponseDelay, Unsigned(d, "network_response_delay_ms"));
    EXPECT_EQ(p->mode, Unsigned(d, "mode"));
    EXPECT_EQ(p->pollingPeriod, Unsigned(d, "polling_period_ms"));
    EXPECT_EQ(p->archivingPeriod, Unsigned(d, "archiving_period_s"));
    EXPECT_EQ(p->cardOverflow, Unsigned(d, "card_overflow"));
    // The sample keeps the raw register, so the signed correction is compared as 16 bits: -12
    // becomes 65524.
    EXPECT_EQ(static_cast<std::uint16_t>(p->clockCorrection), Unsigned(d, "clock_correction"));
    EXPECT_EQ(p->clockCorrection, -12);
    EXPECT_EQ(p->masterSpyTimeout, Unsigned(d, "master_spy_timeout_s"));
    EXPECT_EQ(p->lineSignatures, Unsigned(d, "line_signatures") != 0);
    EXPECT_EQ(p->errorLogSuppression, Unsigned(d, "error_log_suppression"));
    // Writing the record back gives the device's own registers.
    const auto again = EncodeGlobalArchiveParameters(*p);
    // Encoding the decoded record must reproduce every word read, in order, and not just the
    // fields compared above.
    EXPECT_EQ(std::vector<std::uint16_t>(again.begin(), again.end()), words);
}

// "Channel 2" as the user counts: the channel with index 1, whose block is at 0x0140.
TEST(SampleFrames, ChannelBlock) {
    const auto& e = Exchange("read channel 2 block");
    // Index 1 addresses the block, and the decoded record reports 1 as its channel number.
    EXPECT_EQ(ReadRequest(*ChannelBlock(1)), e.request);
    const auto words = AnswerWords(e);
    const auto c = DecodeChannel(words, 1);
    ASSERT_TRUE(c);
    const auto& d = e.decoded;
    // The name is checked both against the sample's text and against the literal, so a decoding
    // that only matched the sample's encoding would not pass.
    EXPECT_EQ(c->name, d.get<std::string>("name"));
    EXPECT_EQ(c->name, "Давление P1");
    EXPECT_EQ(c->protocol, Unsigned(d, "protocol"));
    EXPECT_EQ(c->networkAddress, Unsigned(d, "net_address"));
    EXPECT_EQ(c->responseTimeout, Unsigned(d, "timeout_ms"));
    EXPECT_EQ(c->dataType, Unsigned(d, "data_type"));
    EXPECT_EQ(c->decimalPoint, Signed(d, "decimal_point"));
    EXPECT_EQ(c->archivingThreshold, Real(d, "threshold"));
    EXPECT_EQ(c->registerAddress, Unsigned(d, "register_address"));
    EXPECT_TRUE(c->archiving);
    EXPECT_TRUE(c->inUse);
    EXPECT_EQ(c->index, kNoIndex);
    EXPECT_EQ(c->channelNumber, 1);
    const auto again = EncodeChannel(*c);
    EXPECT_EQ(std::vector<std::uint16_t>(again.begin(), again.end()), words);
}

TEST(SampleFrames, ClockBlock) {
    const auto& e = Exchange("read the clock block");
    EXPECT_EQ(ReadRequest(kDateTimeBlock), e.request);
    const auto t = DecodeDateTime(AnswerWords(e));
    ASSERT_TRUE(t);
    const auto& d = e.decoded;
    // The expected value lists second, minute, hour, day, month and year in the structure's order.
    // Each value is parsed by Unsigned and narrowed to 16 bits.
    EXPECT_EQ(*t, (STrvDateTime{static_cast<std::uint16_t>(Unsigned(d, "second")),
                                static_cast<std::uint16_t>(Unsigned(d, "minute")),
                                static_cast<std::uint16_t>(Unsigned(d, "hour")),
                                static_cast<std::uint16_t>(Unsigned(d, "day")),
                                static_cast<std::uint16_t>(Unsigned(d, "month")),
                                static_cast<std::uint16_t>(Unsigned(d, "year"))}));
}

}  // namespace
}  // namespace trv
