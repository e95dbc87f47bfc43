// The language files we ship: complete, nothing extra, and every format text takes the values
// the program passes in the order it passes them.

#include <strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "settings/builtin_texts.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "settings/xml.h"

namespace trv {
namespace {

const std::string kFolder = std::string(TRV340_SOURCE_DIR) + "/resources/Localization";

// Key → value of a shipped file, read strictly: every child of the document element must be a
// complete resource, and no key may occur twice.
std::map<std::string, std::string> ReadShippedFile(const std::string& language) {
    std::map<std::string, std::string> texts;
    CXML xml;
    const std::string path = kFolder + "/" + language + ".xml";
    EXPECT_TRUE(xml.Load(path)) << path;
    for (XmlNode child : xml.GetRoot().children()) {
        if (child.type() != pugi::node_element) continue;
        EXPECT_EQ(strcasecmp(child.name(), "resource"), 0) << language << ": " << child.name();
        const XmlNode key = xml.FindChild(child, "key", 0);
        const XmlNode value = xml.FindChild(child, "value", 0);
        EXPECT_TRUE(key && value) << language << ": incomplete resource";
        if (!key || !value) continue;
        const bool added = texts.emplace(xml.GetText(key), xml.GetText(value)).second;
        EXPECT_TRUE(added) << language << ": key twice: " << xml.GetText(key);
    }
    return texts;
}

class ShippedLanguageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguageTest, HoldsExactlyTheProgramsKeysWithMatchingPlaceholders) {
    const std::map<std::string, std::string> texts = ReadShippedFile(GetParam());
    for (const SBuiltinText& entry : GetBuiltinTexts()) {
        const auto it = texts.find(std::string(entry.key));
        if (it == texts.end()) {
            ADD_FAILURE() << GetParam() << ": no text for " << entry.key;
            continue;
        }
        EXPECT_FALSE(it->second.empty()) << GetParam() << ": " << entry.key;
        EXPECT_EQ(ListPlaceholders(it->second), ListPlaceholders(entry.text))
            << GetParam() << ": " << entry.key << ": \"" << it->second << "\"";
    }
    for (const auto& [key, value] : texts)
        EXPECT_NE(FindBuiltinText(key), nullptr) << GetParam() << ": unknown key " << key;
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguageTest, ::testing::Values("English", "Russian"));

TEST(ShippedLanguagesTest, RussianIsTheBuiltInTableAsTheProgramReadsIt) {
    CLocalization loc(kFolder);
    EXPECT_EQ(loc.GetLanguageNames(), (std::vector<std::string>{"English", "Russian"}));
    loc.SelectLanguage("Russian");
    ASSERT_EQ(loc.GetCurrentLanguage(), "Russian");
    // An id without built-in text makes a missing key visible as an empty text.
    for (const SBuiltinText& entry : GetBuiltinTexts())
        EXPECT_EQ(loc.GetText(entry.key, 0), entry.text) << entry.key;
}

TEST(ShippedLanguagesTest, EnglishIsTranslated) {
    for (const auto& [key, value] : ReadShippedFile("English")) {
        bool cyrillic = false;
        for (std::size_t i = 0; i + 1 < value.size(); ++i) {
            const auto lead = static_cast<unsigned char>(value[i]);
            cyrillic = cyrillic || lead == 0xD0 || lead == 0xD1;  // U+0400..U+047F
        }
        EXPECT_FALSE(cyrillic) << key << ": \"" << value << "\"";
    }
}

TEST(ShippedLanguagesTest, TextsTheDeviceStoresFitItsTextSlots) {
    // The device keeps these in 31-byte slots of code page 1251 (30 characters and a zero);
    // the configuration page refuses the upper half of the code page for them.
    const std::map<std::string, std::string> english = ReadShippedFile("English");
    for (const char* key : {"IDS_EDIT_CLOCK_HEADER", "IDS_TIME_HEADER", "IDS_NO_DEVICE_DATA",
                            "IDS_DEVICE_TIMEOUT_ERR", "IDS_DEVICE_POLL_ERR"}) {
        const std::string& text = english.at(key);
        EXPECT_LE(text.size(), 30u) << key;
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        EXPECT_TRUE(ascii) << key << ": " << text;
    }
}

}  // namespace
}  // namespace trv
