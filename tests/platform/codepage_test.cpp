#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace trv {
namespace {

// glibc's converter is an independent source for the code page's characters.
std::string IconvCp1251ToUtf8(unsigned char byte, bool* ok) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    *ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return std::string(out, outp);
}

TEST(CodePage1251, EveryByteMatchesAnIndependentConverter) {
    for (int b = 1; b < 256; ++b) {
        bool ok = false;
        const std::string expected = IconvCp1251ToUtf8(static_cast<unsigned char>(b), &ok);
        const std::string byte(1, static_cast<char>(b));
        if (!ok) {
            EXPECT_EQ(b, 0x98) << "only 0x98 is unassigned";
            EXPECT_EQ(Cp1251ToUtf8(byte), "\xEF\xBF\xBD");
            continue;
        }
        EXPECT_EQ(Cp1251ToUtf8(byte), expected) << "byte " << b;
        EXPECT_EQ(Utf8ToCp1251(expected), byte) << "byte " << b;
    }
}

TEST(CodePage1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
    EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), "?");           // U+FFFD has no byte
    EXPECT_EQ(Utf8ToCp1251("x\xC3"), "x?");                 // truncated sequence
    EXPECT_EQ(Utf8ToCp1251("\xFF\xFE"), "??");              // malformed bytes
}

TEST(CodePage1251, Utf8LengthAndPrefixCountCharacters) {
    const std::string name = "Канал 12";
    EXPECT_EQ(Utf8Length(name), 8u);
    EXPECT_EQ(Utf8Prefix(name, 3), "Кан");
    EXPECT_EQ(Utf8Prefix(name, 100), name);
    EXPECT_EQ(Utf8Prefix("", 3), "");
}

struct UpperHalfCase {
    const char* text;
    bool all128;
    bool assigned127;
};

TEST(CodePage1251, UpperHalfTestsDifferOnlyInTheReplacementCharacter) {
    const UpperHalfCase cases[] = {
        {"Time", false, false},
        {"Время", true, true},
        {"No \xE2\x84\x96 5", true, true},   // № is 0xB9
        {"\xC2\xA0", true, true},            // no-break space is 0xA0
        {"\xEF\xBF\xBD", true, false},       // U+FFFD stands for the unassigned 0x98
        {"\xC3\xA9", false, false},          // é is not in the code page
        {"\xFF", false, false},              // a malformed byte is no character at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainsCp1251UpperHalf(c.text), c.all128) << c.text;
        EXPECT_EQ(ContainsCp1251AssignedUpperHalf(c.text), c.assigned127) << c.text;
    }
}

}  // namespace
}  // namespace trv
