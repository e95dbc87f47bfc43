#include "settings/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace trv {
namespace {

TEST(TextFormatTest, FillsPlaceholdersLikePrintf) {
    const std::string name = "ARCH_01.CSV";
    EXPECT_EQ(FormatText("Чтение канала %d", 5), "Чтение канала 5");
    EXPECT_EQ(FormatText("Файл \"%s\" уже существует.", name),
              "Файл \"ARCH_01.CSV\" уже существует.");
    EXPECT_EQ(FormatText("%s: %u\r\n%s: %u (%.2f%%)", "Пакетов", 200u, "Ошибок", 3u, 1.5),
              "Пакетов: 200\r\nОшибок: 3 (1.50%)");
    EXPECT_EQ(FormatText("%02d|%5s|%-5s|%+d|%x|%X|%o|%c", 7, "ab", "ab", 3, 255, 255, 8, 'A'),
              "07|   ab|ab   |+3|ff|FF|10|A");
    EXPECT_EQ(FormatText("%f (%.2d.%.2d.%.2d %.2d:%.2d:%.2d)", 1.5, 1, 2, 2016, 3, 4, 5),
              "1.500000 (01.02.2016 03:04:05)");
    EXPECT_EQ(FormatText("%s; RMS=%.3f Value=%.3f", "ОК", 0.1234, 4.0),
              "ОК; RMS=0.123 Value=4.000");
    EXPECT_EQ(FormatText("no placeholders"), "no placeholders");
    EXPECT_EQ(FormatText("%lld %lu %hd %ls", LLONG_MIN, ULONG_MAX, 2, "w"),
              std::to_string(LLONG_MIN) + " " + std::to_string(ULONG_MAX) + " 2 w");
}

TEST(TextFormatTest, BrokenTranslationsNeverMisuseValues) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Each format is filled with the values (42, "text"): what a caller passes for "%d ... %s".
    const Case cases[] = {
        {"%d %s", "42 text"},
        {"%s %d", "42 text"},                  // swapped: each value in its plain form
        {"%d %s %s %d", "42 text %s %d"},      // more placeholders than values
        {"%d", "42"},                          // fewer: the rest is ignored
        {"%n%d %s", "%n42 text"},              // never writes through a value
        {"%p %d", "%p 42"},
        {"%*d %s", "%*d 42"},                  // a width taken from the values
        {"%1$s %d", "%1$s 42"},                // positional
        {"%05s %d", "%05s 42"},                // flags C leaves undefined for the conversion
        {"%#d %s", "%#d 42"},
        {"%.2c %d", "%.2c 42"},
        {"%9999d %s", "%9999d 42"},            // absurd widths are not honoured
        {"%.1000f %s", "%.1000f 42"},
        {"100% %d", "100% 42"},                // "% %" is malformed, copied
        {"50%", "50%"},                        // a lone "%" at the end
        {"%q %d", "%q 42"},
        {"%%d %d", "%d 42"},
        {"%f %s", "42.000000 text"},           // an integer for a floating-point placeholder
        {"%c %s", "* text"},                   // 42 is '*'
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.format, 42, "text"), c.expected) << c.format;
}

TEST(TextFormatTest, TextPrecisionNeverSplitsACharacter) {
    EXPECT_EQ(FormatText("[%.3s]", "Канал"), "[К]");  // 2-byte letters: 3 bytes hold one
    EXPECT_EQ(FormatText("[%.4s]", "Канал"), "[Ка]");
    EXPECT_EQ(FormatText("[%.0s]", "Канал"), "[]");
    EXPECT_EQ(FormatText("[%.10s]", "ab"), "[ab]");
    // A text that is not terminated where the view ends is still read only to its end.
    const std::string_view part = std::string_view("abcdef").substr(0, 3);
    EXPECT_EQ(FormatText("[%s|%5s]", part, part), "[abc|  abc]");
}

TEST(TextFormatTest, NumbersOfEveryWidthKeepTheirValue) {
    EXPECT_EQ(FormatText("%d %d", static_cast<short>(-5), static_cast<unsigned char>(200)),
              "-5 200");
    EXPECT_EQ(FormatText("%d", ULLONG_MAX), std::to_string(ULLONG_MAX));  // never negative
    EXPECT_EQ(FormatText("%u", 4000000000u), "4000000000");
    EXPECT_EQ(FormatText("%s", 2.5), "2.5");
    EXPECT_EQ(FormatText("%s|%s", static_cast<const char*>(nullptr), std::string("x")), "|x");
}

TEST(TextFormatTest, ListsPlaceholdersAsWritten) {
    using List = std::vector<std::string>;
    EXPECT_EQ(ListPlaceholders("%s: %u\r\n%s: %u (%.2f%%)"),
              (List{"%s", "%u", "%s", "%u", "%.2f"}));
    EXPECT_EQ(ListPlaceholders("Диапазон %d"), (List{"%d"}));
    EXPECT_EQ(ListPlaceholders("none, 100%% sure"), List{});
    EXPECT_EQ(ListPlaceholders("%02d %-5s %1$s %"), (List{"%02d", "%-5s", "%1$", "%"}));
    EXPECT_NE(ListPlaceholders("%d %s"), ListPlaceholders("%s %d"));
    EXPECT_NE(ListPlaceholders("%.2f"), ListPlaceholders("%f"));
}

}  // namespace
}  // namespace trv
