#include "settings/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

TEST_F(XmlTest, WellFormedFileWithoutElementsLoadsWithEmptyRoot) {
    for (const char* content : {"", "<?xml version=\"1.0\"?>", "<!-- only a comment -->"}) {
        CXML xml;
        EXPECT_TRUE(xml.Load(Write("empty.xml", content))) << content;
        EXPECT_FALSE(xml.GetRoot());
        EXPECT_FALSE(xml.FindChild(xml.GetRoot(), "config", 0));
    }
}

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
    EXPECT_EQ(xml.CountResourceElements(xml.GetRoot()), 3);
}

TEST_F(XmlTest, CreatedTreeSavesWithoutDeclarationAndLoadsBackUnchanged) {
    const std::string path = (dir_ / "out.cfg").string();
    {
        CXML xml;
        XmlNode top = xml.CreateElement(XmlNode(), "config");
        ASSERT_TRUE(top);
        EXPECT_EQ(xml.GetRoot(), top);
        EXPECT_FALSE(xml.CreateElement(XmlNode(), "second")) << "only one document element";
        xml.SetText(xml.CreateElement(top, "name"), "Канал 1 <&> \"q\"");
        XmlNode replaced = xml.CreateElement(top, "folder");
        xml.SetText(replaced, "first");
        xml.SetText(replaced, "/home/инженер/data");
        ASSERT_TRUE(xml.Save(path));
    }
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.rfind("<config>", 0), 0u) << content;
    CXML xml;
    ASSERT_TRUE(xml.Load(path));
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "name", 0)), "Канал 1 <&> \"q\"");
    EXPECT_EQ(xml.GetText(xml.FindChild(xml.GetRoot(), "folder", 0)), "/home/инженер/data");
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
    EXPECT_FALSE(xml.Save((dir_ / "no" / "such" / "folder.cfg").string()));
}

}  // namespace
}  // namespace trv
