/*
 * Tests the 16-byte signature key: reading it from text, writing it as text, reading it from files
 * leniently and exactly, and writing it to a file. Text of 32 hexadecimal digits in either case is
 * a binary key; other 32-character text and 33-character text are refused. Other non-empty text
 * becomes a key of its first 8 UTF-16 units, low byte first, padded with zeros. The lenient reader
 * takes a file's first 16 bytes and zero-fills a shorter key, while the exact reader accepts only
 * a file of exactly 16 bytes and tells failures apart.
 */
#include "archive/signature_key.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "archive_test_support.h"

namespace trv {
namespace {

using namespace std::string_literals;

// Builds the expected key of a text key: unit i fills byte 2i with its low byte and byte 2i+1 with
// its high byte. Units past the eighth are ignored and the remaining bytes stay zero. u"abc" gives
// 61 00 62 00 63 00 followed by ten zero bytes.
SignatureKey KeyOfUnits(const std::u16string& units) {
    SignatureKey key{};
    for (std::size_t i = 0; i < 8 && i < units.size(); ++i) {
        key[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        key[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return key;
}

// A key text and the key it must give, or none when it is refused.
struct SKeyTextCase {
    const char* name;
    std::string text;
    std::optional<SignatureKey> key;
};

class SignatureKeyFromTextTest : public ::testing::TestWithParam<SKeyTextCase> {};

TEST_P(SignatureKeyFromTextTest, ReadsTheKeyText) {
    EXPECT_EQ(SignatureKeyFromText(GetParam().text), GetParam().key);
}

// The key whose hexadecimal text appears in the cases below.
const SignatureKey kSampleKey = test::TestKey();

INSTANTIATE_TEST_SUITE_P(
    Texts, SignatureKeyFromTextTest,
    ::testing::Values(
        SKeyTextCase{"Empty", "", std::nullopt},
        SKeyTextCase{"HexUpper", "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E", kSampleKey},
        SKeyTextCase{"HexLower", "3f9a1c0e7b2d4f6a8c1e3b5d7f9a2c4e", kSampleKey},
        SKeyTextCase{"ThirtyTwoNotHex", "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4G", std::nullopt},
        SKeyTextCase{"ThirtyTwoWithSpace", "3F9A1C0E7B2D4F6A 8C1E3B5D7F9A2C4", std::nullopt},
        // 31 characters are a text key: only the first 8 count.
        SKeyTextCase{"ThirtyOne", "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4", KeyOfUnits(u"3F9A1C0E")},
        SKeyTextCase{"ThirtyThreeRefused", "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E0", std::nullopt},
        SKeyTextCase{"ThreeCharactersPaddedWithNul", "abc", KeyOfUnits(u"abc\0\0\0\0\0"s)},
        SKeyTextCase{"TenCharactersUseEight", "0123456789", KeyOfUnits(u"01234567")},
        // Characters are UTF-16 units, low byte first.
        SKeyTextCase{"Cyrillic", "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87", KeyOfUnits(u"\u041A\u043B\u044E\u0447")},
        // 16 Cyrillic letters are 32 bytes of UTF-8 but 16 characters: a text key.
        SKeyTextCase{"SixteenCyrillicLettersAreText",
                     "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97"
                     "\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B\xD0\x9C\xD0\x9D\xD0\x9E\xD0\x9F",
                     KeyOfUnits(u"\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417")},
        SKeyTextCase{"OutsideTheBasicPlaneIsTwoUnits", "\xF0\x9F\x98\x80z", KeyOfUnits(u"\xD83D\xDE00z")}),
    [](const ::testing::TestParamInfo<SKeyTextCase>& info) { return std::string(info.param.name); });

// The text is upper-case hexadecimal and reads back as the same key.
TEST(SignatureKeyTest, TextOfAKeyReadsBackAsTheSameKey) {
    EXPECT_EQ(SignatureKeyToText(kSampleKey), "3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E");
    EXPECT_EQ(SignatureKeyFromText(SignatureKeyToText(kSampleKey)), kSampleKey);
}

struct SKeyFileCase {
    const char* name;
    std::string bytes;
    SignatureKey key;
};

class ReadSignatureKeyFileTest : public ::testing::TestWithParam<SKeyFileCase> {};

// The key file is written byte for byte and read with the lenient reader.
TEST_P(ReadSignatureKeyFileTest, ReadsTheFirstSixteenBytes) {
    test::CScratchFolder folder;
    EXPECT_EQ(ReadSignatureKeyFile(folder.Write("k.key", GetParam().bytes)), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadSignatureKeyFileTest,
    ::testing::Values(
        SKeyFileCase{"Exact", std::string(16, '\x5A'), SignatureKey{0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                                                                  0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}},
        SKeyFileCase{"ThreeBytesRestZero", "\x01\x02\x03", SignatureKey{1, 2, 3}},
        SKeyFileCase{"TenBytesLastSixZero", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A",
                     SignatureKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        SKeyFileCase{"EmptyFileAllZero", "", SignatureKey{}},
        SKeyFileCase{"LongerFileFirstSixteen", std::string("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F") + "tail",
                     SignatureKey{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
                                  0x1E, 0x1F}}),
    [](const ::testing::TestParamInfo<SKeyFileCase>& info) { return std::string(info.param.name); });

TEST(SignatureKeyTest, SampleKeyFileHoldsTheKeyOfItsText) {
    EXPECT_EQ(ReadSignatureKeyFile(test::SamplesFolder() + "/signature.key"), kSampleKey);
}

// A missing path and a folder both give no key, unlike an empty file, which is read.
TEST(SignatureKeyTest, KeyFileThatCannotBeOpenedGivesNone) {
    test::CScratchFolder folder;
    EXPECT_EQ(ReadSignatureKeyFile(folder.Path("missing.key")), std::nullopt);
    EXPECT_EQ(ReadSignatureKeyFile(folder.Folder().string()), std::nullopt) << "a folder is no key file";
}

struct SExactKeyFileCase {
    const char* name;
    std::string bytes;
    EKeyFileRead read;
};

class ReadExactSignatureKeyFileTest : public ::testing::TestWithParam<SExactKeyFileCase> {};

// Every accepted case holds kSixteen, so the key's text is known; a refused file must leave the
// zeroed key as it was.
TEST_P(ReadExactSignatureKeyFileTest, TakesOnlyAFileOfSixteenBytes) {
    test::CScratchFolder folder;
    SignatureKey key{};
    EXPECT_EQ(ReadExactSignatureKeyFile(folder.Write("k.key", GetParam().bytes), key), GetParam().read);
    if (GetParam().read == EKeyFileRead::Read) {
        EXPECT_EQ(SignatureKeyToText(key), "101112131415161718191A1B1C1D1E1F");
    } else {
        EXPECT_EQ(key, SignatureKey{}) << "a refused file leaves the key alone";
    }
}

// The bytes an exact key file must hold; one byte fewer, one byte more and their 32-digit text are
// all refused.
const std::string kSixteen = "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadExactSignatureKeyFileTest,
    ::testing::Values(SExactKeyFileCase{"Exact", kSixteen, EKeyFileRead::Read},
                      SExactKeyFileCase{"Empty", "", EKeyFileRead::WrongSize},
                      SExactKeyFileCase{"OneShort", kSixteen.substr(1), EKeyFileRead::WrongSize},
                      SExactKeyFileCase{"OneLonger", kSixteen + "\n", EKeyFileRead::WrongSize},
                      SExactKeyFileCase{"TheDigitsAsText", "101112131415161718191A1B1C1D1E1F", EKeyFileRead::WrongSize}),
    [](const ::testing::TestParamInfo<SExactKeyFileCase>& info) { return std::string(info.param.name); });

// Unlike a wrong size, a file that cannot be opened gets CannotOpen.
TEST(SignatureKeyTest, ExactKeyFileThatCannotBeOpenedIsToldApart) {
    test::CScratchFolder folder;
    SignatureKey key{};
    EXPECT_EQ(ReadExactSignatureKeyFile(folder.Path("missing.key"), key), EKeyFileRead::CannotOpen);
    EXPECT_EQ(ReadExactSignatureKeyFile(folder.Folder().string(), key), EKeyFileRead::CannotOpen);
}

// The file starts out read-only and longer than a key. Writing must still succeed, leave 16 bytes
// the exact reader accepts, keep mode 0444 and leave no other file in the folder.
TEST(SignatureKeyTest, WrittenKeyFileReadsBackAndAReadOnlyFileIsReplacedKeepingItsMode) {
    test::CScratchFolder folder;
    const std::string path = folder.Write("k.key", "an older and longer file");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(WriteSignatureKeyFile(path, kSampleKey));
    SignatureKey key{};
    EXPECT_EQ(ReadExactSignatureKeyFile(path, key), EKeyFileRead::Read);
    EXPECT_EQ(key, kSampleKey);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"k.key"}) << "no temporary file is left";
}

// A missing subfolder fails for every user; a read-only folder fails only for a user other than
// root.
TEST(SignatureKeyTest, KeyFileInAFolderThatCannotBeWrittenFails) {
    test::CScratchFolder folder;
    EXPECT_FALSE(WriteSignatureKeyFile(folder.Path("missing/k.key"), kSampleKey));
    if (geteuid() == 0) return;  // root may write into a read-only folder
    ASSERT_EQ(chmod(folder.Folder().c_str(), 0555), 0);
    EXPECT_FALSE(WriteSignatureKeyFile(folder.Path("k.key"), kSampleKey));
    // Makes the folder writable again after the check.
    chmod(folder.Folder().c_str(), 0755);
}

}  // namespace
}  // namespace trv
