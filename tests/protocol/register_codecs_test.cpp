// The register block codecs, without a device: each block against hand-written register images,
// the special encodings (one-byte fields, bit fields, signed values, floats, texts) and the
// register counts a decoder must refuse.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "protocol/archive_texts_codec.h"
#include "protocol/channel_codec.h"
#include "protocol/current_inputs_codec.h"
#include "protocol/date_time_codec.h"
#include "protocol/global_archive_codec.h"
#include "protocol/live_values_codec.h"
#include "protocol/net_parameters_codec.h"
#include "protocol/register_words.h"
#include "protocol/schedule_codec.h"

namespace trv {
namespace {

using Words = std::vector<std::uint16_t>;

// Copies a fixed-size encoder result into a vector so it can be compared with Words literals.
template <std::size_t N>
Words ToVector(const std::array<std::uint16_t, N>& a) {
    return Words(a.begin(), a.end());
}

// Each pair of bytes makes one register with the first byte high, so 0x12, 0x34 gives 0x1234.
// BytesFromWords undoes this. An odd byte count yields a result that tests false rather than
// dropping the last byte.
TEST(RegisterWords, BytesAndRegistersTravelHighByteFirst) {
    const std::vector<std::uint8_t> bytes{0x12, 0x34, 0xAB, 0xCD};
    const auto words = WordsFromBytes(bytes);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (Words{0x1234, 0xABCD}));
    EXPECT_EQ(BytesFromWords(*words), bytes);
    EXPECT_FALSE(WordsFromBytes(std::vector<std::uint8_t>{1, 2, 3})) << "an odd byte count";
}

// Put32 writes the high half into the first register. Floats go as their IEEE 754 single bits
// split the same way: 0.5f is 0x3F000000 and -100.0f is 0xC2C80000.
TEST(RegisterWords, ThirtyTwoBitValuesAndFloatsTakeTheHighWordFirst) {
    Words w(2);
    Put32(w, 0, 0x01020304u);
    EXPECT_EQ(w, (Words{0x0102, 0x0304}));
    EXPECT_EQ(Get32(w, 0), 0x01020304u);
    PutFloat(w, 0, 0.5f);
    EXPECT_EQ(w, (Words{0x3F00, 0x0000}));
    PutFloat(w, 0, -100.0f);
    EXPECT_EQ(w, (Words{0xC2C8, 0x0000}));
    EXPECT_EQ(GetFloat(w, 0), -100.0f);
}

// EncodeTextSlot keeps at most the given number of code page 1251 bytes and zero-pads to the slot
// size. "Время" cut to 3 bytes gives 0xC2 0xF0 0xE5 and then one zero. The three bytes after 'a'
// form one character the code page lacks, and they become a single '?'.
TEST(RegisterWords, TextSlotsAreCodePage1251CutAndZeroPadded) {
    EXPECT_EQ(EncodeTextSlot("Ab", 4, 5), (std::vector<std::uint8_t>{'A', 'b', 0, 0, 0}));
    EXPECT_EQ(EncodeTextSlot("Время", 3, 4), (std::vector<std::uint8_t>{0xC2, 0xF0, 0xE5, 0}));
    EXPECT_EQ(EncodeTextSlot("a\xE4\xB8\xAD", 4, 4), (std::vector<std::uint8_t>{'a', '?', 0, 0}))
        << "a character the code page lacks";
    // Decoding stops at the first zero byte. Without a zero, it takes every byte.
    EXPECT_EQ(DecodeTextSlot(std::vector<std::uint8_t>{0xC2, 0xF0, 0, 'x'}), "Вр");
    EXPECT_EQ(DecodeTextSlot(std::vector<std::uint8_t>{'a', 'b'}), "ab") << "no zero byte";
}

// The three fields map one to one, in order, onto three registers.
TEST(NetParametersCodec, EncodesAndDecodesTheThreeRegisters) {
    const SNetParameters p{9, 247, 50};
    EXPECT_EQ(ToVector(EncodeNetParameters(p)), (Words{9, 247, 50}));
    EXPECT_EQ(DecodeNetParameters(Words{9, 247, 50}), p);
    // A one-byte field goes with its low byte only; reading takes the whole register.
    EXPECT_EQ(EncodeNetParameters(SNetParameters{0x1203, 1, 1})[0], 0x0003);
    // Decoding does not mask the register, so 0x0103 comes back whole. An out-of-range value
    // therefore changes on a round trip through EncodeNetParameters.
    EXPECT_EQ(DecodeNetParameters(Words{0x0103, 1, 1})->speedCode, 0x0103u);
}

// The 13 registers follow the struct's order. clockCorrection -12 is written as its 16-bit two's
// complement 0xFFF4. pollingPeriod 60000 fits unsigned in one register. lineSignatures true
// becomes 1.
TEST(GlobalArchiveCodec, FieldsSitInTheirRegisters) {
    SGlobalArchiveParameters p;
    p.networkSpeedCode = 9;
    p.stopBits = 1;
    p.parity = 2;
    p.networkAddress = 200;
    p.networkResponseDelay = 5;
    p.mode = 3;
    p.pollingPeriod = 60000;
    p.archivingPeriod = 3600;
    p.cardOverflow = 1;
    p.clockCorrection = -12;
    p.masterSpyTimeout = 30;
    p.lineSignatures = true;
    p.errorLogSuppression = 7;
    // A text is set only to show that this block ignores it. The decoder leaves the text empty,
    // hence the clear before comparing.
    p.timeHeader = "not in this block";
    const Words expected{9, 1, 2, 200, 5, 3, 60000, 3600, 1, 0xFFF4, 30, 1, 7};
    EXPECT_EQ(ToVector(EncodeGlobalArchiveParameters(p)), expected);

    const auto back = DecodeGlobalArchiveParameters(expected);
    ASSERT_TRUE(back);
    p.timeHeader.clear();  // the texts come from their own block
    EXPECT_EQ(*back, p);
}

// Registers 0, 1, 2, 5 and 8 keep only the low byte of their field: 0xFF03 gives 0x03 and 0x10001
// gives 0x01.
TEST(GlobalArchiveCodec, OneByteFieldsAreWrittenWithAZeroHighByte) {
    SGlobalArchiveParameters p;
    p.networkSpeedCode = 0x105;
    p.stopBits = 0x201;
    p.parity = 0x302;
    p.mode = 0xFF03;
    p.cardOverflow = 0x10001;
    const auto w = EncodeGlobalArchiveParameters(p);
    EXPECT_EQ(w[0], 0x05);
    EXPECT_EQ(w[1], 0x01);
    EXPECT_EQ(w[2], 0x02);
    EXPECT_EQ(w[5], 0x03);
    EXPECT_EQ(w[8], 0x01);
}

// Register 11 is lineSignatures. 0x0100 has a zero low byte yet reads as true, so the decoder
// tests the whole register.
TEST(GlobalArchiveCodec, AnyNonZeroRegisterReadsAsTrue) {
    Words w(13, 0);
    w[11] = 0x0100;
    EXPECT_TRUE(DecodeGlobalArchiveParameters(w)->lineSignatures);
}

// The texts make 124 bytes: four 31-byte slots at offsets 0, 31, 62 and 93. Each slot holds at
// most 30 text bytes and at least one zero. The 40 'T's are cut to bytes 62 to 91.
TEST(ArchiveTextsCodec, FourSlotsOfThirtyOneBytes) {
    SGlobalArchiveParameters p;
    p.timeHeader = "Время";
    p.noDataText = "Нет";
    p.timeoutText = std::string(40, 'T');  // cut to 30
    p.pollErrorText = "E";
    const auto words = EncodeArchiveTexts(p);
    const auto bytes = BytesFromWords(words);
    ASSERT_EQ(bytes.size(), 124u);
    // "Время" in code page 1251 is 0xC2 0xF0 0xE5 0xEC 0xFF, followed by the slot's zero padding.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<std::uint8_t>{0xC2, 0xF0, 0xE5, 0xEC, 0xFF, 0}));
    EXPECT_EQ(bytes[31], 0xCD);  // "Н" opens the second slot
    for (std::size_t i = 62; i < 92; ++i) EXPECT_EQ(bytes[i], 'T') << i;
    EXPECT_EQ(bytes[92], 0) << "the 31st byte of a slot stays zero";
    EXPECT_EQ(bytes[93], 'E');

    SGlobalArchiveParameters back;
    ASSERT_TRUE(DecodeArchiveTexts(words, back));
    EXPECT_EQ(back.timeHeader, "Время");
    EXPECT_EQ(back.noDataText, "Нет");
    EXPECT_EQ(back.timeoutText, std::string(30, 'T'));
    EXPECT_EQ(back.pollErrorText, "E");
}

// Here 124 'x' bytes packed into 62 registers give four full slots with no zero in any of them.
// Each text is read from the first 30 bytes of its slot, and a 61-register block is refused.
TEST(ArchiveTextsCodec, ASlotIsReadFromItsFirstThirtyBytesOnly) {
    // A device that fills a slot to the brim without a zero: the 31st byte is not text.
    std::vector<std::uint8_t> bytes(124, 'x');
    Words words(62);
    PackBytes(words, 0, bytes);
    SGlobalArchiveParameters back;
    ASSERT_TRUE(DecodeArchiveTexts(words, back));
    EXPECT_EQ(back.timeHeader, std::string(30, 'x'));
    EXPECT_EQ(back.pollErrorText, std::string(30, 'x'));
    EXPECT_FALSE(DecodeArchiveTexts(Words(61), back));
}

// The first five fields keep only their low byte, so 0x109 becomes 9 and 0x208 becomes 8. The
// sixth field is written with all 16 bits, so 0x1234 survives.
TEST(DateTimeCodec, TheFirstFiveGoAsLowBytesTheYearWhole) {
    const STrvDateTime t{9, 8, 7, 5, 3, 2024};
    EXPECT_EQ(ToVector(EncodeDateTime(t)), (Words{9, 8, 7, 5, 3, 2024}));
    EXPECT_EQ(ToVector(EncodeDateTime(STrvDateTime{0x109, 0x208, 7, 5, 3, 0x1234})),
              (Words{9, 8, 7, 5, 3, 0x1234}));
    // Decoding copies each register into its field in the same order.
    EXPECT_EQ(DecodeDateTime(Words{32, 11, 18, 12, 12, 2026}),
              (STrvDateTime{32, 11, 18, 12, 12, 2026}));
}

// Channel n's block starts at 0x0100 + n * 0x40, giving 0x0240 for channel 5 and 0x10C0 for
// channel 63. The block is 31 registers long. Channel numbers from 64 up get no block.
TEST(ChannelCodec, BlockOfEachChannel) {
    EXPECT_EQ(ChannelBlock(0)->first, 0x0100);
    EXPECT_EQ(ChannelBlock(5)->first, 0x0240);
    EXPECT_EQ(ChannelBlock(63)->first, 0x10C0);
    EXPECT_EQ(ChannelBlock(63)->count, 31);
    EXPECT_FALSE(ChannelBlock(64));
    EXPECT_FALSE(ChannelBlock(0xFFFF));
}

// Most fields are set away from their defaults, so a field landing in the wrong register shows up
// in the register image.
SIndividualArchiveParameters SampleChannel() {
    SIndividualArchiveParameters c;
    c.archiving = true;
    c.inUse = false;
    c.name = "Temp";
    c.protocol = 2;
    c.networkAddress = 247;
    c.responseTimeout = 1500;
    c.dataType = 12;
    c.decimalPoint = -3;
    c.archiveOnFailure = true;
    c.archivingThreshold = 0.5f;
    c.modbusFunction = 1;
    c.registerAddress = 0x1234;
    c.chain = 4;
    c.addressLength = 1;
    c.hash = 0xBEEF;
    c.index = kNoIndex;
    c.channelNumber = 7;
    return c;
}

// Register 0 holds the flags, and registers 1 to 16 the 32-byte name. decimalPoint -3 is 0xFFFD.
// The threshold 0.5f takes registers 23 and 24 as 0x3F00 and 0x0000. kNoIndex is written as
// 0xFFFF.
TEST(ChannelCodec, FieldsSitInTheirRegisters) {
    const auto w = EncodeChannel(SampleChannel());
    Words expected(31, 0);
    expected[0] = 0x0001;
    expected[1] = 0x5465;  // "Te"
    expected[2] = 0x6D70;  // "mp"
    expected[17] = 2;
    expected[18] = 247;
    expected[19] = 1500;
    expected[20] = 12;
    expected[21] = 0xFFFD;
    expected[22] = 1;
    expected[23] = 0x3F00;
    expected[25] = 1;
    expected[26] = 0x1234;
    expected[27] = 4;
    expected[28] = 1;
    expected[29] = 0xBEEF;
    expected[30] = 0xFFFF;
    EXPECT_EQ(ToVector(w), expected);
    // The channel number is not in the block, so the decoder takes it as an argument; 7 matches
    // SampleChannel.
    EXPECT_EQ(DecodeChannel(expected, 7), SampleChannel());
}

// archiving is bit 0 and inUse is bit 1. The decoder reads only the low byte, so setting 0xFF00 in
// register 0 changes neither flag.
TEST(ChannelCodec, ArchivingAndInUseShareTheLowByteOfRegisterZero) {
    struct Case {
        bool archiving, inUse;
        std::uint16_t word;
    };
    for (const Case& c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        auto ch = SampleChannel();
        ch.archiving = c.archiving;
        ch.inUse = c.inUse;
        EXPECT_EQ(EncodeChannel(ch)[0], c.word);
        auto words = ToVector(EncodeChannel(ch));
        words[0] = static_cast<std::uint16_t>(words[0] | 0xFF00);  // the high byte is ignored
        const auto back = DecodeChannel(words, 7);
        EXPECT_EQ(back->archiving, c.archiving);
        EXPECT_EQ(back->inUse, c.inUse);
    }
}

// -0.0f has the sign bit set, 0x8000 in the high word, yet the encoder writes both registers as
// zero. -1.0f keeps its sign as 0xBF80.
TEST(ChannelCodec, AZeroThresholdOfEitherSignGoesAsZeroBytes) {
    auto ch = SampleChannel();
    ch.archivingThreshold = -0.0f;
    const auto w = EncodeChannel(ch);
    EXPECT_EQ(w[23], 0);
    EXPECT_EQ(w[24], 0);
    ch.archivingThreshold = -1.0f;
    EXPECT_EQ(EncodeChannel(ch)[23], 0xBF80);
}

// 'Д' is 0xC4 and 'а' is 0xE0 in code page 1251. The 11-character name takes 11 bytes plus a zero.
// Register 6 therefore holds '1' and the zero, and registers 7 to 16 stay zero.
TEST(ChannelCodec, NamesAreCodePage1251InThirtyTwoBytes) {
    auto ch = SampleChannel();
    ch.name = "Давление P1";
    const auto w = EncodeChannel(ch);
    EXPECT_EQ(w[1], 0xC4E0);
    EXPECT_EQ(w[5], 0x2050);  // " P"
    EXPECT_EQ(w[6], 0x3100);  // "1" and the closing zero
    EXPECT_EQ(w[16], 0);
    EXPECT_EQ(DecodeChannel(ToVector(w), 7)->name, "Давление P1");

    ch.name = std::string(40, 'n');  // longer than the slot: cut to 32 bytes
    const auto full = DecodeChannel(ToVector(EncodeChannel(ch)), 7);
    // A 32-byte name fills all sixteen name registers with no zero. Decoding still stops at the
    // end of the slot.
    EXPECT_EQ(full->name, std::string(32, 'n'));
    EXPECT_EQ(full->protocol, 2u) << "the name never runs into the next field";
}

// Each input takes six registers: two value registers, then two floats of two registers each. The
// second value keeps only its low 16 bits (0x12345 gives 0x2345). The first keeps only its low
// byte (0x102 gives 2).
TEST(CurrentInputsCodec, SixRegistersPerInput) {
    CurrentInputs in;
    in[0] = {0, 100, 0.0f, 100.0f};
    in[1] = {1, 0x12345, -1.0f, 0.5f};
    in[2] = {2, 7, 4.0f, 20.0f};
    in[3] = {0x102, 0, 0.0f, 0.0f};
    const auto w = EncodeCurrentInputs(in);
    EXPECT_EQ(ToVector(w), (Words{0, 100,    0,      0, 0x42C8, 0,  //
                                  1, 0x2345, 0xBF80, 0, 0x3F00, 0,  //
                                  2, 7,      0x4080, 0, 0x41A0, 0,  //
                                  2, 0,      0,      0, 0,      0}));
    const auto back = DecodeCurrentInputs(ToVector(w));
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1].filter, 0x2345u);
    EXPECT_EQ((*back)[2], in[2]);
    EXPECT_EQ((*back)[3].meterRange, 2u);
}

// Each channel takes three registers: one register of nibbles, then a 32-bit value with the high
// word first. In 0x0A51 the low nibble of the high byte is the error (10), and the low byte gives
// value type 5 and state 1. In 0xF04F, 0x4F gives state 15 and value type 4. Four registers are
// refused.
TEST(LiveValuesCodec, NibblesAndTheValueOfEachChannel) {
    const Words w{0x0A51, 0x1234, 0x5678,  // error 10, value type 5, state 1
                  0xF04F, 0x3F80, 0x0000,  // high nibble of byte 0 carries nothing; float 1.0
                  0x0000, 0xFFFF, 0xFFFE};
    const auto c = DecodeLiveValues(w);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->size(), 3u);
    EXPECT_EQ((*c)[0], (SChannelOperationalParameters{1, 5, 10, 0x12345678u}));
    EXPECT_EQ((*c)[1], (SChannelOperationalParameters{15, 4, 0, 0x3F800000u}));
    EXPECT_EQ((*c)[2], (SChannelOperationalParameters{0, 0, 0, 0xFFFFFFFEu}));
    EXPECT_FALSE(DecodeLiveValues(Words(4)));
}

// The first read covers 40 channels of three registers from 0x2000. The second covers the
// remaining 24 from 0x2078, the register after the first read ends, giving 64 channels in all.
TEST(LiveValuesCodec, TheTwoReadsCoverTheSixtyFourChannels) {
    EXPECT_EQ(kLiveValueReads[0].first, 0x2000);
    EXPECT_EQ(kLiveValueReads[0].count, 40 * 3);
    EXPECT_EQ(kLiveValueReads[1].first, 0x2000 + 40 * 3);
    EXPECT_EQ(kLiveValueReads[1].count, 24 * 3);
}

// Register 0 holds 1 when the schedule is not continuous. Decoding tests the whole register, so
// 0x0200 reads as scheduled.
TEST(ScheduleCodec, ScheduledIsTheNegationOfContinuous) {
    CArchivingScheduleParameters s;
    EXPECT_EQ(EncodeSchedule(s)[0], 0);
    s.continuous = false;
    EXPECT_EQ(EncodeSchedule(s)[0], 1);
    Words w(29, 0);
    w[0] = 0x0200;
    EXPECT_FALSE(DecodeSchedule(w)->continuous);
}

// After register 0, each range takes seven registers: enabled, then the start as second, minute
// and hour, and the end likewise. Range 0 at registers 1 to 7 shows its default 0:00:00 to
// 5:00:00. Range 2 sits at 15 to 21, and range 3's end second at 26, giving 29 registers.
TEST(ScheduleCodec, SevenRegistersPerRangeSecondsFirst) {
    CArchivingScheduleParameters s;
    s.ranges[2] = {false, 13, 14, 15, 16, 17, 18};  // enabled, start h m s, end h m s
    s.ranges[3].endSecond = 0x13B;                  // only the low byte is written
    const auto w = EncodeSchedule(s);
    EXPECT_EQ(std::vector<std::uint16_t>(w.begin() + 1, w.begin() + 8),
              (Words{1, 0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(std::vector<std::uint16_t>(w.begin() + 15, w.begin() + 22),
              (Words{0, 15, 14, 13, 18, 17, 16}));
    EXPECT_EQ(w[26], 0x3B);
    // Only 0x3B was written, so the record is set to that before the decoded schedule is compared.
    s.ranges[3].endSecond = 0x3B;
    EXPECT_EQ(DecodeSchedule(ToVector(w)), s);
}

// Every decoder refuses a register count other than its block's.
TEST(RegisterCodecs, DecodersRefuseAWrongRegisterCount) {
    // Each block's own size is in the list along with nearby counts. Every decoder therefore sees
    // its own size and every other block's size.
    for (std::size_t n : {0, 1, 2, 3, 4, 6, 12, 13, 14, 24, 25, 29, 30, 31, 32, 61, 62, 63}) {
        const Words w(n, 0);
        SGlobalArchiveParameters texts;
        EXPECT_EQ(DecodeNetParameters(w).has_value(), n == 3) << n;
        EXPECT_EQ(DecodeGlobalArchiveParameters(w).has_value(), n == 13) << n;
        EXPECT_EQ(DecodeDateTime(w).has_value(), n == 6) << n;
        EXPECT_EQ(DecodeChannel(w, 0).has_value(), n == 31) << n;
        EXPECT_EQ(DecodeCurrentInputs(w).has_value(), n == 24) << n;
        EXPECT_EQ(DecodeSchedule(w).has_value(), n == 29) << n;
        EXPECT_EQ(DecodeArchiveTexts(w, texts), n == 62) << n;
    }
}

}  // namespace
}  // namespace trv
