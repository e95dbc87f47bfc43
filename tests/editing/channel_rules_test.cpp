// The channel table's rules: commit corrections of every column, the VESK name bytes and hash
// (against a polynomial division done independently), the columns by protocol, the mode change,
// the marks and the clipboard line.

#include "editing/channel_rules.h"

#include <gtest/gtest.h>


namespace trv {
namespace {

using C = EChannelColumn;

// Sets only protocol, data type and address length on a default channel, the fields that the cases
// below vary.
CChanelData Channel(std::int32_t protocol, std::int32_t dataType = 0, std::int32_t addressLength = 0) {
    CChanelData channel;
    channel.protocol = protocol;
    channel.datatype = dataType;
    channel.address_length = addressLength;
    return channel;
}

struct SCommitCase {
    const char* what;
    CChanelData channel;
    C column;
    const char* text;
    const char* shown;  // the cell's text after the commit
};

class ChannelCommit : public testing::TestWithParam<SCommitCase> {};

// Commits the text into one column, then reads the same column back as row 0's cell text, so the
// correction and its display are checked together.
TEST_P(ChannelCommit, CorrectsAndShows) {
    const SCommitCase& c = GetParam();
    CChanelData channel = c.channel;
    CommitChannelText(channel, c.column, c.text);
    EXPECT_EQ(ChannelCellText(channel, 0, c.column), c.shown) << c.what;
}

namespace p = channel_protocol;

INSTANTIATE_TEST_SUITE_P(
    Columns, ChannelCommit,
    testing::Values(
        SCommitCase{"modbus address 0", Channel(p::kModbusRtu), C::Address, "0", "1"},
        SCommitCase{"ascii address 300", Channel(p::kModbusAscii), C::Address, "300", "247"},
        SCommitCase{"vesk 8-bit address 300", Channel(p::kVesk, 0, 0), C::Address, "300", "254"},
        SCommitCase{"vesk 11-bit address 3000", Channel(p::kVesk, 0, 1), C::Address, "3000", "2039"},
        SCommitCase{"vesk 11-bit address 300 kept", Channel(p::kVesk, 0, 1), C::Address, "300", "300"},
        SCommitCase{"time-out 5", Channel(p::kModbusRtu), C::Timeout, "5", "10"},
        SCommitCase{"time-out 70000", Channel(p::kModbusRtu), C::Timeout, "70000", "65535"},
        SCommitCase{"time-out not a number", Channel(p::kModbusRtu), C::Timeout, "abc", "10"},
        SCommitCase{"decimals -3 for INT16", Channel(p::kModbusRtu, 0), C::Decimals, "-3", "-3"},
        SCommitCase{"decimals -3 for FLOAT32 BE", Channel(p::kModbusRtu, 9), C::Decimals, "-3", "0"},
        SCommitCase{"decimals -3 for FLOAT32 LE", Channel(p::kModbusRtu, 4), C::Decimals, "-3", "0"},
        SCommitCase{"decimals -3 for FLOAT32 mixed", Channel(p::kModbusRtu, 12), C::Decimals, "-3", "0"},
        SCommitCase{"decimals -9 for INT16", Channel(p::kModbusRtu, 0), C::Decimals, "-9", "-5"},
        SCommitCase{"decimals 9", Channel(p::kModbusRtu, 9), C::Decimals, "9", "5"},
        SCommitCase{"threshold negative", Channel(p::kModbusRtu), C::Threshold, "-2.5", "0.000000"},
        SCommitCase{"threshold", Channel(p::kModbusRtu), C::Threshold, "2.5", "2.500000"},
        SCommitCase{"register address", Channel(p::kModbusRtu), C::RegisterAddress, "0x12aB", "0x12AB"},
        SCommitCase{"register address of 5 characters", Channel(p::kModbusRtu), C::RegisterAddress, "0x12A", "0x0000"},
        SCommitCase{"chain 32", Channel(p::kModbusRtu), C::Chain, "32", "32"},
        SCommitCase{"chain 33", Channel(p::kModbusRtu), C::Chain, "33", "32"},
        SCommitCase{"chain negative", Channel(p::kModbusRtu), C::Chain, "-1", "32"},
        SCommitCase{"index -1", Channel(p::kVesk), C::Index, "-1", "-1"},
        SCommitCase{"index 65535", Channel(p::kVesk), C::Index, "65535", "-1"},
        SCommitCase{"index 40000", Channel(p::kVesk), C::Index, "40000", "32767"},
        SCommitCase{"index 12", Channel(p::kVesk), C::Index, "12", "12"},
        SCommitCase{"hash 0x and 4 digits", Channel(p::kVesk), C::Hash, "0x1a2B", "0x1A2B"},
        SCommitCase{"hash 0x and 3 digits", Channel(p::kVesk), C::Hash, "0x1a2", "0x0000"},
        SCommitCase{"hash with a capital X", Channel(p::kVesk), C::Hash, "0X1234", "0x0000"},
        SCommitCase{"hash of five letters", Channel(p::kVesk), C::Hash, "ABCDE", "0x0000"},
        SCommitCase{"name cut to 31", Channel(p::kModbusRtu), C::Name, "abcdefghijklmnopqrstuvwxyz0123456789",
                    "abcdefghijklmnopqrstuvwxyz01234"}),
    [](const testing::TestParamInfo<SCommitCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// The cell shows -1, but the field holds 65535, the same stored form the record mapping expects.
TEST(ChannelCommit, IndexIsStoredAs65535ForMinusOne) {
    CChanelData channel = Channel(p::kVesk);
    CommitChannelText(channel, C::Index, "-1");
    EXPECT_EQ(channel.index, 65535);
}

// The hash as the remainder of the 28 name bits times x^16 divided by x^16 + 0x8F57: a long
// division, not the bit loop of the rule.
std::uint16_t HashByDivision(const std::array<std::uint8_t, 4>& bytes) {
    // The low 7 bits of the four bytes are packed into 28 bits. Shifting by 16 puts the highest
    // message bit at 43. Each set bit from 43 down to 16 is cleared by XOR with the 17-bit
    // polynomial aligned under it, and the 16 bits left are the remainder.
    std::uint64_t message = 0;
    for (const std::uint8_t byte : bytes) message = (message << 7) | (byte & 0x7Fu);
    std::uint64_t dividend = message << 16;
    constexpr std::uint64_t kPolynomial = 0x18F57;
    for (int bit = 43; bit >= 16; --bit) {
        if ((dividend >> bit) & 1u) dividend ^= kPolynomial << (bit - 16);
    }
    return static_cast<std::uint16_t>(dividend);
}

struct SNameCase {
    const char* name;
    std::optional<std::array<std::uint8_t, 4>> bytes;
};

class VeskName : public testing::TestWithParam<SNameCase> {};

TEST_P(VeskName, GivesItsBytesAndHash) {
    const SNameCase& c = GetParam();
    // A name that gives no bytes must commit a hash of 0. VeskHash itself is checked only when
    // there are bytes to give it.
    const auto bytes = VeskNameBytes(c.name);
    ASSERT_EQ(bytes, c.bytes) << c.name;
    const std::uint16_t expected = bytes ? HashByDivision(*bytes) : 0;
    EXPECT_EQ(CommitHash(c.name), expected) << c.name;
    if (bytes) {
        EXPECT_EQ(VeskHash(*bytes), expected) << c.name;
    }
}

using B = std::array<std::uint8_t, 4>;
// Upper and lower case give the same bytes. Names of two or three characters, trailing spaces, or
// one dot between letters still give four bytes. Five characters, the empty name, a leading dot,
// two dots, an inner space, a fifth trailing character, and '+' give none.
INSTANTIATE_TEST_SUITE_P(
    Names, VeskName,
    testing::Values(SNameCase{"ABCD", B{20, 22, 24, 26}}, SNameCase{"abcd", B{20, 22, 24, 26}},
                    SNameCase{"09-_", B{0, 18, 72, 74}}, SNameCase{"Z/", B{70, 76, 78, 78}},
                    SNameCase{"AB  ", B{20, 22, 78, 78}}, SNameCase{"A.B", B{21, 22, 78, 78}},
                    SNameCase{"ABCDE", std::nullopt}, SNameCase{"", std::nullopt}, SNameCase{".A", std::nullopt},
                    SNameCase{"A..B", std::nullopt}, SNameCase{"A B", std::nullopt},
                    SNameCase{"ABCD ", std::nullopt}, SNameCase{"A+B", std::nullopt}));

TEST(VeskHashTest, FourLettersGiveANonZeroHashShownAsNumber) {
    CChanelData channel = Channel(p::kVesk);
    // The Hash column takes either "0x" and four digits or a VESK name. "TEMP" is not hex, so its
    // hash is computed from the name's bytes. "ABCDE" gives 0x0000 above because it has no bytes.
    CommitChannelText(channel, C::Hash, "TEMP");
    EXPECT_NE(channel.hash, 0);
    EXPECT_EQ(channel.hash, HashByDivision(*VeskNameBytes("TEMP")));
}

struct SAppliesCase {
    std::int32_t protocol;
    std::int32_t crash;
    std::vector<C> applying;  // of the columns 4 to 15
};

class ColumnsByProtocol : public testing::TestWithParam<SAppliesCase> {};

TEST_P(ColumnsByProtocol, ApplyOrNot) {
    const SAppliesCase& c = GetParam();
    CChanelData channel = Channel(c.protocol);
    channel.crash = c.crash;
    for (int column = 0; column < kChannelColumnCount; ++column) {
        const auto col = static_cast<C>(column);
        // Columns up to Protocol, Decimals and ArchiveOnFailure apply to every channel, and each
        // case lists the others that apply. Threshold is listed only in the cases with crash 1.
        const bool always = column <= static_cast<int>(C::Protocol) || col == C::Decimals || col == C::ArchiveOnFailure;
        const bool expected = always || std::find(c.applying.begin(), c.applying.end(), col) != c.applying.end();
        EXPECT_EQ(ChannelColumnApplies(channel, col), expected) << "protocol " << c.protocol << " column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ColumnsByProtocol,
    testing::Values(
        SAppliesCase{p::kModbusRtu, 0, {C::Address, C::Timeout, C::DataType, C::Function, C::RegisterAddress, C::Chain}},
        SAppliesCase{p::kModbusAscii, 1,
                     {C::Address, C::Timeout, C::DataType, C::Threshold, C::Function, C::RegisterAddress, C::Chain}},
        SAppliesCase{p::kVesk, 0, {C::Address, C::Timeout, C::DataType, C::AddressLength, C::Hash, C::Index}},
        SAppliesCase{3, 0, {}}, SAppliesCase{6, 1, {C::Threshold}}));

TEST(ChannelChoice, ANewProtocolResetsTheDataTypeAndTheSameOneDoesNot) {
    CChanelData channel = Channel(p::kModbusRtu, 2);
    // Choosing the protocol the channel already has keeps data type 2. Only a different protocol
    // resets the data type to kNewProtocolDataType.
    CommitChannelChoice(channel, C::Protocol, p::kModbusRtu);
    EXPECT_EQ(channel.datatype, 2);
    CommitChannelChoice(channel, C::Protocol, p::kVesk);
    EXPECT_EQ(channel.protocol, p::kVesk);
    EXPECT_EQ(channel.datatype, kNewProtocolDataType);
}

struct SModeCase {
    ENetworkMode mode;
    std::array<std::int32_t, 7> after;  // of protocols 0 to 6
    std::vector<std::int32_t> offered;
};

class DeviceMode : public testing::TestWithParam<SModeCase> {};

TEST_P(DeviceMode, ChangesProtocolsAndOffersItsOwn) {
    const SModeCase& c = GetParam();
    // Each protocol 0..6 is tried with data type 3. A mode change alters only the protocol and,
    // unlike CommitChannelChoice, never resets the data type.
    for (std::int32_t protocol = 0; protocol < 7; ++protocol) {
        CChanelData channel = Channel(protocol, 3);
        ApplyDeviceMode(channel, c.mode);
        EXPECT_EQ(channel.protocol, c.after[static_cast<std::size_t>(protocol)]);
        EXPECT_EQ(channel.datatype, 3);
    }
    std::vector<std::int32_t> offered;
    for (const SChannelChoice& choice : ProtocolChoices(c.mode)) offered.push_back(choice.value);
    EXPECT_EQ(offered, c.offered);
}

// SlaveExt maps 0 and 1 to 2 and offers only 2 to 6. Spy maps 2 to 0 and withholds 2. Slave keeps
// every protocol but still withholds 2 from the offer, and Master keeps and offers all.
INSTANTIATE_TEST_SUITE_P(Modes, DeviceMode,
                         testing::Values(SModeCase{ENetworkMode::Master, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}},
                                         SModeCase{ENetworkMode::SlaveExt, {2, 2, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
                                         SModeCase{ENetworkMode::Spy, {0, 1, 0, 3, 4, 5, 6}, {0, 1, 3, 4, 5, 6}},
                                         SModeCase{ENetworkMode::Slave, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 4, 5, 6}}));

TEST(ChannelMarkTest, DiffersMarksEqualValidClearsEqualInvalidKeeps) {
    const CChanelData copy = DefaultChannel(0);
    CChanelData row = copy;
    // For equal rows, the third argument decides the result: false gives nullopt, so the existing
    // mark is kept, and true gives false, so it is cleared. Any differing field gives true either
    // way.
    EXPECT_EQ(ChannelMark(row, copy, false), std::nullopt);
    EXPECT_EQ(ChannelMark(row, copy, true), false);
    row.parameterName = "TEMP";  // the remembered name is not compared
    EXPECT_EQ(ChannelMark(row, copy, true), false);
    row.chain = 5;
    EXPECT_EQ(ChannelMark(row, copy, false), true);
    EXPECT_EQ(ChannelMark(row, copy, true), true);
}

TEST(ChannelTexts, DefaultsAndDisplayRules) {
    // Row 11 is numbered 12 on screen. The default index shows as -1 and the threshold with six
    // decimals. A name of Cyrillic letters is shown as the default channel's name, while a Latin
    // name is shown as it is.
    const CChanelData channel = DefaultChannel(11);
    EXPECT_EQ(ChannelCellText(channel, 11, C::Number), "12");
    EXPECT_EQ(ChannelCellText(channel, 11, C::Index), "-1");
    EXPECT_EQ(ChannelCellText(channel, 11, C::Function), "3");
    EXPECT_EQ(ChannelCellText(channel, 11, C::RegisterAddress), "0x0000");
    EXPECT_EQ(ChannelCellText(channel, 11, C::Threshold), "0.000000");
    CChanelData russian = channel;
    russian.name = "Тест";
    EXPECT_EQ(ChannelCellText(russian, 11, C::Name), channel.name);
    russian.name = "Test";
    EXPECT_EQ(ChannelCellText(russian, 11, C::Name), "Test");
}

// A row goes out as a tab-separated line and comes back into another row with every value but
// that row's name; a line of the wrong shape changes nothing.
TEST(ChannelLine, RoundTripsThroughTheClipboardText) {
    // The source gets non-default values across the VESK columns so that each one is carried by
    // the line.
    CChanelData source = DefaultChannel(2);
    source.in_use = 1;
    source.protocol = p::kVesk;
    source.datatype = 4;
    source.address_length = 1;
    source.net_address = 2000;
    source.hash = 0xBEEF;
    source.index = 7;
    source.crash = 1;
    source.bound = 1.5f;
    source.format_float_digits = 2;
    CChanelData target = DefaultChannel(5);
    // A line ending of "\r\n" is accepted. The target takes every value but keeps its own default
    // name, so the expected row is the source with the target's name.
    ASSERT_TRUE(ChannelFromLine(target, ChannelRowLine(source, 2) + "\r\n"));
    CChanelData expected = source;
    expected.name = DefaultChannel(5).name;
    EXPECT_TRUE(target == expected);
    EXPECT_EQ(target.name, DefaultChannel(5).name);

    const CChanelData before = target;
    // A line of only three fields is refused and leaves the target exactly as it was.
    EXPECT_FALSE(ChannelFromLine(target, "1\t0\tname"));
    EXPECT_TRUE(target == before);
}

}  // namespace
}  // namespace trv
