// The signature key from the page's two fields, and the generation of a new key (checked against
// digests computed by an independent SHA-512: Python's hashlib).

#include "editing/signature_key_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace trv {
namespace {

// Builds the expected key of a text. Each of its first eight UTF-16 units fills two bytes, low
// byte first, and the bytes after the text stay zero, so "abc" fills six bytes and ten stay zero.
SignatureKey TextKey(const std::u16string& first8) {
    SignatureKey key{};
    for (std::size_t i = 0; i < 8 && i < first8.size(); ++i) {
        key[2 * i] = static_cast<std::uint8_t>(first8[i] & 0xFF);
        key[2 * i + 1] = static_cast<std::uint8_t>(first8[i] >> 8);
    }
    return key;
}

struct SFieldsCase {
    const char* name;
    std::string key;
    std::string confirmation;
    EKeyFields outcome;
    SignatureKey bytes;
};

class KeyOfFieldsTest : public ::testing::TestWithParam<SFieldsCase> {};

TEST_P(KeyOfFieldsTest, GivesTheKeyOrWhyNot) {
    const SKeyOfFields result = KeyOfFields(GetParam().key, GetParam().confirmation);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.key, GetParam().bytes);
}

// These 31 characters are one short of the 32 hexadecimal digits of a 16-byte key, so they are
// read as text. Adding "G" makes 32 characters, which are refused because not all of them are
// digits.
const std::string k31 = "0123456789ABCDEF0123456789ABCDE";

// Keys and confirmations are compared exactly, case included. Every outcome other than Key leaves
// the key bytes zero.
INSTANTIATE_TEST_SUITE_P(
    Fields, KeyOfFieldsTest,
    ::testing::Values(
        SFieldsCase{"DefaultKeyIsHexadecimal", std::string(kDefaultKeyText), std::string(kDefaultKeyText),
                    EKeyFields::Key,
                    SignatureKey{0x7D, 0x41, 0xC9, 0xA2, 0xE0, 0x5B, 0x36, 0xF8, 0x91, 0x4A, 0xCE, 0x27, 0x03, 0xBD,
                                 0x58, 0x6F}},
        SFieldsCase{"ThirtyOneCharactersAreATextKeyOfTheirFirstEight", k31, k31, EKeyFields::Key, TextKey(u"01234567")},
        SFieldsCase{"ShortTextIsPaddedWithNuls", "abc", "abc", EKeyFields::Key, TextKey(u"abc")},
        SFieldsCase{"CyrillicTextAsUtf16", "Ключ", "Ключ", EKeyFields::Key, TextKey(u"Ключ")},
        SFieldsCase{"ConfirmationDiffers", "abc", "abd", EKeyFields::NotMatching, {}},
        SFieldsCase{"ComparedExactly", "ABC", "abc", EKeyFields::NotMatching, {}},
        SFieldsCase{"EmptyKeyDoesNothing", "", "", EKeyFields::Empty, {}},
        SFieldsCase{"ThirtyTwoCharactersThatAreNotDigits", k31 + "G", k31 + "G", EKeyFields::NotHexadecimal, {}}),
    [](const ::testing::TestParamInfo<SFieldsCase>& info) { return std::string(info.param.name); });

struct SDeriveCase {
    KeySeed seed;
    const char* key;
};

// SignatureKeyToText shows the derived key as uppercase hexadecimal, one pair of digits per byte.
// ASSERT_TRUE stops the case when derivation gives no key.
TEST(SignatureKeyGenerationTest, KeyIsTheFirstSixteenBytesOfTwoThousandSha512Rounds) {
    const SDeriveCase cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "F3795210F821757795B3296390676EEC"},
        {{}, "6A4624195B9DBAA9BA9C5AB8D8651D20"},
    };
    for (const SDeriveCase& c : cases) {
        const auto key = DeriveSignatureKey(c.seed);
        ASSERT_TRUE(key);
        EXPECT_EQ(SignatureKeyToText(*key), c.key);
    }
}

// Two calls in a row must give different keys. ASSERT_TRUE stops the test if either generation
// fails.
TEST(SignatureKeyGenerationTest, EveryGeneratedKeyIsNew) {
    const auto first = GenerateSignatureKey();
    const auto second = GenerateSignatureKey();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace trv
