/*
 * Tests CXML. Load parses a file and exposes the document element through GetRoot. FindChild picks
 * the n-th element child with a given name in any letter case, and GetText joins all descendant
 * text. CreateElement, SetText and Save build a tree and write it out. Each test writes into one
 * temporary folder named by the process id, created in SetUp and removed in TearDown. The checks
 * cover failed and element-less loads, code page 1251, UTF-8 and UTF-16 input, deep nesting, and
 * saved text coming back unchanged, including carriage returns.
 */
#include "settings/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trv {
namespace {
namespace fs = std::filesystem;

class XmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("trv-xml-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path dir_;
};

// Each kind of failure, including a folder path, leaves GetRoot an empty node.
TEST_F(XmlTest, FailedLoadsLeaveNoRoot) {
    const std::string cases[] = {
        (dir_ / "missing.xml").string(),
        Write("broken.xml", "<config><a>1</config>"),
        Write("text.xml", "not xml at all"),
        dir_.string(),  // a folder
    };
    for (const auto& path : cases) {
        CXML xml;
        EXPECT_FALSE(xml.Load(path)) << path;
        EXPECT_FALSE(xml.GetRoot()) << path;
    }
}

// Parsing succeeds without any element, but the root is empty, and FindChild on an empty node
// returns an empty node.
TEST_F(XmlTest, WellFormedFileWithoutElementsLoadsWithEmptyRoot) {
    for (const char* content :
         {"", "<?xml version=\"1.0\"?>", "<!-- only a comment -->", " \r\n\t", "<?xml version=\"1.0\"?>\n"}) {
        CXML xml;
        EXPECT_TRUE(xml.Load(Write("empty.xml", content))) << content;
        EXPECT_FALSE(xml.GetRoot());
        EXPECT_FALSE(xml.FindChild(xml.GetRoot(), "config", 0));
    }
}

// The index counts only elements with a matching name. Negative or past-the-end indexes and an
// empty parent give an empty node. GetNodeName returns the name as written in the file.
TEST_F(XmlTest, FindChildCountsMatchesCaseInsensitivelyIgnoringTextAndComments) {
    CXML xml;
    ASSERT_TRUE(xml.Load(Write("a.xml",
        "<root>text<!--c--><Item>1</Item><other/>more<ITEM>2</ITEM><!--x--></root>")));
    const XmlNode root = xml.GetRoot();
    EXPECT_EQ(xml.GetText(xml.FindChild(root, "item", 0)), "1");
    EXPECT_EQ(xml.GetText(xml.FindChild(root, "item", 1)), "2");
    EXPECT_FALSE(xml.FindChild(root, "item", 2));
    EXPECT_FALSE(xml.FindChild(root, "item", -1));
    EXPECT_FALSE(xml.FindChild(XmlNode(), "item", 0));
    EXPECT_EQ(xml.GetNodeName(xml.FindChild(root, "OTHER", 0)), "other");
}

// Text and CDATA count; comments, processing instructions and empty elements add nothing.
TEST_F(XmlTest, GetTextJoinsDescendantTextInDocumentOrderWithoutCommentsAtAnyDepth) {
    CXML xml;
    ASSERT_TRUE(xml.Load(Write("t.xml",
        "<r>a<b>b<!--no--><c>c</c><?pi no?></b><![CDATA[d]]><e/>e<f><g>g</g></f></r>")));
    EXPECT_EQ(xml.GetText(xml.GetRoot()), "abcdeg");
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "b", 0)), "bc");
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "e", 0)), "");

    // Found by the fuzz target of the language files: nesting this deep used to overflow the stack.
    constexpr int kDepth = 300000;
    std::string deep = "<key>";
    for (int i = 0; i < kDepth; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < kDepth; ++i) deep += "</a>";
    deep += "y</key>";
    ASSERT_TRUE(xml.Load(Write("deep.xml", deep)));
    EXPECT_EQ(xml.GetText(xml.GetRoot()), "xy");
}

TEST_F(XmlTest, CountResourceElementsMatchesAnyLetterCase) {
    CXML xml;
    ASSERT_TRUE(xml.Load(Write("l.xml",
        "<l><resource/><RESOURCE/><Resource/><resources/><!--resource--></l>")));
    // Only the three direct children named resource in some letter case count; "resources" and a
    // comment do not.
    EXPECT_EQ(xml.CountResourceElements(xml.GetRoot()), 3);
}

TEST_F(XmlTest, CreatedTreeSavesWithoutDeclarationAndLoadsBackUnchanged) {
    const std::string path = (dir_ / "out.cfg").string();
    {
        CXML xml;
        // With an empty parent, CreateElement makes the document element, which GetRoot then
        // returns; a second top element is refused.
        XmlNode top = xml.CreateElement(XmlNode(), "config");
        ASSERT_TRUE(top);
        EXPECT_EQ(xml.GetRoot(), top);
        EXPECT_FALSE(xml.CreateElement(XmlNode(), "second")) << "only one document element";
        xml.SetText(xml.CreateElement(top, "name"), "Канал 1 <&> \"q\"");
        XmlNode replaced = xml.CreateElement(top, "folder");
        xml.SetText(replaced, "first");
        // SetText replaces the earlier text rather than appending.
        xml.SetText(replaced, "/home/инженер/data");
        ASSERT_TRUE(xml.Save(path));
    }
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    // rfind at position 0 checks that the file starts with "<config>", so no XML declaration is
    // written.
    EXPECT_EQ(content.rfind("<config>", 0), 0u) << content;
    CXML xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "name", 0)), "Канал 1 <&> \"q\"");
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "folder", 0)), "/home/инженер/data");
}

TEST_F(XmlTest, EveryTextLoadsBackAsItWasSaved) {
    // Folder names may hold any character but NUL and "/"; channel names come from the device.
    const std::string texts[] = {"a\rb", "line 1\r\nline 2", "\r", "\r\r\n\n", "   ", " padded ",
                                 "\t", "\n", "", "x\ty", "end\r"};
    const std::string path = (dir_ / "texts.cfg").string();
    {
        CXML xml;
        XmlNode top = xml.CreateElement(XmlNode(), "config");
        for (const std::string& text : texts) xml.SetText(xml.CreateElement(top, "v"), text);
        ASSERT_TRUE(xml.Save(path));
    }
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    // XML readers normalise CR and CRLF line ends to LF, so a CR has to be saved as a character
    // reference for it to load back.
    EXPECT_EQ(content.find('\r'), std::string::npos) << "a raw CR would be read as LF";
    CXML xml;
    ASSERT_TRUE(xml.Load(path));
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
        EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "v", i)), texts[i]) << i;
}

TEST_F(XmlTest, WhiteSpaceBetweenElementsIsNoText) {
    CXML xml;
    ASSERT_TRUE(xml.Load(Write("indented.xml",
        "<?xml version=\"1.0\"?>\r\n<config>\r\n  <a>1</a>\r\n  <b>\r\n    <c>2</c>\r\n  </b>\r\n</config>\r\n")));
    // White space between elements is dropped, so the indentation adds nothing and the root's text
    // is "12".
    EXPECT_EQ(xml.GetText(xml.GetRoot()), "12");
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "b", 0)), "2");
}

TEST_F(XmlTest, LoadsCodePage1251WhenTheDeclarationNamesIt) {
    // "Время №" in code page 1251
    const std::string cp1251Text = "\xC2\xF0\xE5\xEC\xFF \xB9";
    // The encoding name matches in any letter case, with either quote style, spaces around "=",
    // and further attributes.
    const std::string declarations[] = {
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
        "<?xml version='1.0' encoding='CP1251'?>",
        "<?xml version=\"1.0\" encoding = \"Windows-1251\" standalone=\"yes\"?>",
    };
    for (const std::string& declaration : declarations) {
        CXML xml;
        ASSERT_TRUE(xml.Load(Write("cp.xml", declaration + "<l><v>" + cp1251Text + "</v></l>")))
            << declaration;
        EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "v", 0)), "Время №") << declaration;
    }
    // UTF-8, declared or not, stays as it is.
    for (const std::string& declaration : {std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                           std::string()}) {
        CXML xml;
        ASSERT_TRUE(xml.Load(Write("u8.xml", declaration + "<l><v>Время №</v></l>")));
        EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "v", 0)), "Время №") << declaration;
    }
}

TEST_F(XmlTest, LoadsUtf16WithByteOrderMark) {
    // <a>Вр</a> in UTF-16 little-endian with BOM
    const std::string utf16("\xFF\xFE<\0a\0>\0\x12\x04\x40\x04<\0/\0a\0>\0", 20);
    CXML xml;
    ASSERT_TRUE(xml.Load(Write("u16.xml", utf16)));
    EXPECT_EQ(xml.GetText(xml.GetRoot()), "Вр");
}

TEST_F(XmlTest, SaveToAnUnwritablePlaceFails) {
    CXML xml;
    xml.CreateElement(XmlNode(), "config");
    // Save fails when the parent folders do not exist.
    EXPECT_FALSE(xml.Save((dir_ / "no" / "such" / "folder.cfg").string()));
}

}  // namespace
}  // namespace trv
