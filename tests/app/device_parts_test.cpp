// The parts of the device actions that decide without a device: the JSON text and card paths as
// typed.

#include <gtest/gtest.h>

// Boost 1.74's JSON parser includes the old bind header, which asks for this choice.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <limits>
#include <sstream>

#include "app/command_line/device/card_path.h"
#include "app/command_line/device/json.h"

namespace trv {
namespace {

// ---- JSON ----

TEST(DeviceJson, StringsAreEscapedAndAlwaysValidUtf8) {
    // Each case pairs the raw bytes given to JsonString with the whole JSON literal it must
    // return, quotes included.
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001F\\u007F\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"Канал 1 €", "\"Канал 1 €\""},
        {"\xff", "\"\xEF\xBF\xBD\""},                          // not UTF-8 at all
        {"a\xd0", "\"a\xEF\xBF\xBD\""},                        // a cut sequence
        {"\xc0\xaf", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},          // an overlong "/"
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xf4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(DeviceJson, DocumentKeepsOrderAndNumbersReadBackExactly) {
    // Text() must list members in the order Set added them, indent two spaces per level and end
    // with a newline. The float 0.1f must print as 0.1, not as its wider double value, NaN as
    // null, and the largest uint64 digit for digit.
    CJson doc = CJson::Object();
    doc.Set("name", "a\"b");
    doc.Set("float", 0.1f);
    doc.Set("negative", -12);
    doc.Set("big", std::uint64_t{18446744073709551615u});
    doc.Set("nan", std::numeric_limits<float>::quiet_NaN());
    doc.Set("empty", CJson::Array());
    // Push and Set return the value they were called on, so the nested array is built in one
    // expression; a default CJson prints as null.
    doc.Set("list", CJson::Array().Push(true).Push(CJson()).Push(CJson::Object().Set("x", 1)));
    const std::string text = doc.Text();
    EXPECT_EQ(text,
              "{\n  \"name\": \"a\\\"b\",\n  \"float\": 0.1,\n  \"negative\": -12,\n"
              "  \"big\": 18446744073709551615,\n  \"nan\": null,\n  \"empty\": [],\n"
              "  \"list\": [\n    true,\n    null,\n    {\n      \"x\": 1\n    }\n  ]\n}\n");
    boost::property_tree::ptree tree;
    std::istringstream in(text);
    // ASSERT ends the test when Boost rejects the text, so the lookup below never reads an empty
    // tree.
    ASSERT_NO_THROW(boost::property_tree::read_json(in, tree));
    EXPECT_EQ(tree.get<std::string>("name"), "a\"b");
}

// ---- card paths and times as typed ----

TEST(DeviceCardPath, EitherSeparatorGivesTheCardsOwnForm) {
    struct Case {
        const char* text;
        const char* path;
        const char* folder;
        const char* name;
    };
    // An empty path and a lone separator both mean the root with an empty name. Doubled and
    // trailing separators vanish, and a top-level entry's folder is the root itself.
    const Case cases[] = {
        {"", "\\", "\\", ""},
        {"/", "\\", "\\", ""},
        {"ARCH", "\\ARCH", "\\", "ARCH"},
        {"/ARCH//2026-11/", "\\ARCH\\2026-11", "\\ARCH", "2026-11"},
        {"\\ARCH\\2026-11\\F.CSV", "\\ARCH\\2026-11\\F.CSV", "\\ARCH\\2026-11", "F.CSV"},
        {"Архив/Файл.csv", "\\Архив\\Файл.csv", "\\Архив", "Файл.csv"},
    };
    for (const Case& c : cases) {
        const auto p = ParseCardPath(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->path, c.path) << c.text;
        EXPECT_EQ(p->folder, c.folder) << c.text;
        EXPECT_EQ(p->name, c.name) << c.text;
    }
    // Dot segments, wildcards, a tab and the CJK name are all refused, while the Cyrillic path
    // above is accepted.
    for (const char* bad : {"/A/../B", ".", "..", "A/*.csv", "A?", "tab\there", "中文"})
        EXPECT_FALSE(ParseCardPath(bad)) << bad;
}

}  // namespace
}  // namespace trv
