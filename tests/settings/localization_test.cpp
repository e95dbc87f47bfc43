/*
 * Tests CLocalization against language folders built on the fly. Each fixture test gets its own
 * temporary folder, writes XML language files into it, builds a CLocalization on that folder, and
 * checks three things: which language names are listed, which name is current after
 * SelectLanguage, and what GetText returns for a key and its built-in number. Texts come from the
 * selected file; a key missing from it, a missing file or no selection falls back to the built-in
 * table. Other tests cover readers running during a language switch, the single shared instance
 * from GetLocalization and DestroyLocalization, Tr, and where LanguageFolder looks.
 */
#include "settings/localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "platform/paths.h"

namespace trv {
namespace {
namespace fs = std::filesystem;

// These numbers are GetText's second argument, which picks the built-in fallback text. The tests
// show the number, not the key, decides that text: a lower-case key passed with kCancelId still
// yields the cancel text.
constexpr std::uint16_t kOkId = 289;          // "IDS_OK", built-in "ОК"
constexpr std::uint16_t kCancelId = 136;      // "IDS_CANCEL", built-in "Отмена"
constexpr std::uint16_t kTimeHeaderId = 285;  // "IDS_TIME_HEADER", built-in "Время"

// Key and value are pasted in without escaping, so a value that needs "&" or "<" must already hold
// the entity references.
std::string Resource(const std::string& key, const std::string& value) {
    return "<resource><key>" + key + "</key><value>" + value + "</value></resource>";
}

// A language folder of its own for each test.
class LocalizationTest : public ::testing::Test {
protected:
    // The process id and the test name make the folder unique across tests and parallel test
    // processes. remove_all first clears anything an earlier run left under the same name.
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("trv-loc-" + std::to_string(getpid()) + "-" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& content) {
        // Binary mode writes the bytes exactly as given, with no newline translation.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    void WriteLanguage(const std::string& name, const std::string& resources) {
        Write(name + ".xml", "<localization>" + resources + "</localization>");
    }
    std::string Folder() const { return dir_.string(); }

    fs::path dir_;
};

// A missing folder and an empty folder behave alike: no languages are listed. SelectLanguage still
// records "English" as current, yet every text stays built-in. An unknown key with number 0 gives
// "".
TEST_F(LocalizationTest, WithoutLanguageFilesEveryTextIsBuiltIn) {
    for (const std::string& folder : {(dir_ / "missing").string(), Folder()}) {
        CLocalization loc(folder);
        EXPECT_TRUE(loc.GetLanguageNames().empty());
        EXPECT_EQ(loc.GetCurrentLanguage(), "");
        EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "ОК");
        loc.SelectLanguage("English");
        EXPECT_EQ(loc.GetCurrentLanguage(), "English");
        EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "ОК");
        EXPECT_EQ(loc.GetText("IDS_NOT_A_KEY", 0), "");  // no built-in text with that number
    }
}

TEST_F(LocalizationTest, TextsComeFromTheSelectedLanguageAndFallBackToBuiltIn) {
    WriteLanguage("English", Resource("IDS_OK", "OK"));
    WriteLanguage("German", Resource("IDS_OK", "OK") + Resource("IDS_CANCEL", "Abbrechen"));
    CLocalization loc(Folder());
    // Nothing is selected yet: the built-in texts serve even for keys the files have.
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "Отмена");

    loc.SelectLanguage("German");
    EXPECT_EQ(loc.GetCurrentLanguage(), "German");
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "Abbrechen");
    EXPECT_EQ(loc.GetText("IDS_TIME_HEADER", kTimeHeaderId), "Время");  // key not in the file

    // Switching to English replaces the German table completely. IDS_CANCEL is absent from the
    // English file, so it falls back to the built-in text, not to the German "Abbrechen" loaded
    // before.
    loc.SelectLanguage("English");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "OK");
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "Отмена");
}

TEST_F(LocalizationTest, UnknownOrEmptyLanguageKeepsTheTextsAndIsCalledEnglish) {
    WriteLanguage("English", Resource("IDS_CANCEL", "Cancel"));
    WriteLanguage("German", Resource("IDS_CANCEL", "Abbrechen"));
    CLocalization loc(Folder());
    loc.SelectLanguage("German");
    // Wrong case, a name with its extension, the empty name and an unknown name all report
    // "English" as current. The German table loaded before stays in effect.
    for (const char* name : {"Klingon", "", "german", "German.xml"}) {
        loc.SelectLanguage(name);
        EXPECT_EQ(loc.GetCurrentLanguage(), "English") << name;
        EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "Abbrechen") << name;
    }
    // Selecting again by its name gives the real English table.
    loc.SelectLanguage("English");
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "Cancel");
}

// Element names match in any letter case, while the key text itself must match exactly. Comments,
// stray text and elements other than resource are skipped.
TEST_F(LocalizationTest, ResourcesAreReadWhateverTheLetterCaseOfTheirElementNames) {
    WriteLanguage("Mixed",
        "<Resource><key>IDS_OK</key><value>okay</value></Resource>"
        "<RESOURCE><KEY>IDS_CANCEL</KEY><Value>cancel</Value></RESOURCE>"
        "<!-- a comment -->text<other><key>IDS_TIME_HEADER</key><value>no</value></other>");
    CLocalization loc(Folder());
    loc.SelectLanguage("Mixed");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "okay");
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "cancel");
    EXPECT_EQ(loc.GetText("IDS_TIME_HEADER", kTimeHeaderId), "Время");  // not a resource
    EXPECT_EQ(loc.GetText("ids_ok", kCancelId), "Отмена");                // keys match exactly
}

TEST_F(LocalizationTest, ResourceContentRules) {
    WriteLanguage("Test",
        Resource("IDS_OK", "first") + Resource("IDS_OK", "second") +  // last one wins
        Resource("IDS_CANCEL", "") +                                   // an empty text is a text
        "<resource><key>IDS_TIME_HEADER</key></resource>" +            // no value: skipped
        "<resource><value>orphan</value></resource>" +                 // no key: skipped
        Resource("IDS_TIME_HEADER", "Time") +
        "<resource><key>IDS_TIME_HEADER</key></resource>" +            // does not erase it
        Resource("IDS_SYNC_FILE", "Sync &amp; copy: %s &lt;&#13;&#10;&gt; ") +
        "<resource><value>x</value><key>IDS_VERSION</key><value>y</value></resource>");
    CLocalization loc(Folder());
    loc.SelectLanguage("Test");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "second");
    EXPECT_EQ(loc.GetText("IDS_CANCEL", kCancelId), "");
    EXPECT_EQ(loc.GetText("IDS_TIME_HEADER", kTimeHeaderId), "Time");
    EXPECT_EQ(loc.GetText("IDS_SYNC_FILE", 617), "Sync & copy: %s <\r\n> ");
    // With two value children, the first one is used, wherever the key stands among them.
    EXPECT_EQ(loc.GetText("IDS_VERSION", 112), "x");  // the first "value" child
    // An empty key finds nothing in the file, so number 112 supplies the built-in text.
    EXPECT_EQ(loc.GetText("", 112), "Версия");
}

// Only regular files with a ".xml" extension in any case that also parse are listed. A .txt file,
// a folder, broken XML and a nameless ".xml" are left out. Selecting the broken file acts like an
// unknown name: "English" is reported and the built-in texts stay.
TEST_F(LocalizationTest, OnlyWellFormedXmlFilesAreLanguages) {
    WriteLanguage("Good", Resource("IDS_OK", "good"));
    Write("Broken.xml", "<localization>" + Resource("IDS_OK", "broken"));  // not closed
    Write("Mismatched.xml", "<localization><resource></localization></resource>");
    Write("Notes.txt", "<localization>" + Resource("IDS_OK", "notes") + "</localization>");
    Write("Upper.XML", "<localization>" + Resource("IDS_OK", "upper") + "</localization>");
    Write(".xml", "<localization/>");  // would be a language without a name
    fs::create_directory(dir_ / "Folder.xml");
    CLocalization loc(Folder());
    EXPECT_EQ(loc.GetLanguageNames(), (std::vector<std::string>{"Good", "Upper"}));
    loc.SelectLanguage("Broken");
    EXPECT_EQ(loc.GetCurrentLanguage(), "English");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "ОК");
    loc.SelectLanguage("Upper");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "upper");
}

// Names sort by plain byte order, so upper case comes first: English, Russian, a, b. Both "a.xml"
// and "a.XML" map to "a". "a.xml" sorts later because 'X' < 'x', and it is empty, so IDS_OK stays
// built-in.
TEST_F(LocalizationTest, LanguagesAreListedInFileNameOrderEachOnce) {
    for (const char* name : {"b", "English", "a", "Russian"}) WriteLanguage(name, "");
    // Two files that differ only in the extension's case make one language: the later file.
    Write("a.XML", "<localization>" + Resource("IDS_OK", "from a.XML") + "</localization>");
    CLocalization loc(Folder());
    EXPECT_EQ(loc.GetLanguageNames(), (std::vector<std::string>{"English", "Russian", "a", "b"}));
    loc.SelectLanguage("a");
    EXPECT_EQ(loc.GetText("IDS_OK", kOkId), "ОК");  // "a.XML" sorts before "a.xml"
}

// The reader fetches the text and the name in two separate calls, so they may belong to different
// languages. Each value only has to be one of the two languages' whole values.
TEST_F(LocalizationTest, LookupsDuringALanguageChangeSeeOneLanguageOrTheOther) {
    WriteLanguage("English", Resource("IDS_OK", "OK"));
    WriteLanguage("German", Resource("IDS_OK", "Gut"));
    CLocalization loc(Folder());
    loc.SelectLanguage("English");
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    std::thread reader([&] {
        const std::set<std::string> allowed{"OK", "Gut"};
        while (!done.load()) {
            const std::string text = loc.GetText("IDS_OK", kOkId);
            const std::string name = loc.GetCurrentLanguage();
            EXPECT_TRUE(allowed.contains(text)) << text;
            EXPECT_TRUE(name == "English" || name == "German") << name;
            lookups.fetch_add(1);
        }
    });
    // The loop makes at least 2000 switches and keeps going until the reader has done 100 lookups,
    // so the checks actually run while switches happen.
    for (int i = 0; i < 2000 || lookups.load() < 100; ++i)
        loc.SelectLanguage(i % 2 ? "German" : "English");
    done = true;
    reader.join();
}

// Destroying first clears any instance left by earlier tests. The latch releases all 16 threads
// together, so their first GetLocalization calls race.
TEST(LocalizationInstanceTest, ManyThreadsAskingAtOnceGetOneInstance) {
    DestroyLocalization();
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<CLocalization*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = GetLocalization();
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (CLocalization* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(GetLocalization(), seen[0]);

    DestroyLocalization();
    DestroyLocalization();  // twice is harmless
    CLocalization* again = GetLocalization();
    ASSERT_NE(again, nullptr);
    // An instance created after destruction starts with no language selected.
    EXPECT_EQ(again->GetCurrentLanguage(), "");
    DestroyLocalization();
}

// Tr looks up the key's own built-in number, so no id is passed. An unknown key gives "".
TEST(LocalizationInstanceTest, TrUsesTheKeysOwnBuiltInNumber) {
    DestroyLocalization();
    EXPECT_EQ(Tr("IDS_TIME_HEADER"), "Время");
    EXPECT_EQ(Tr("IDS_CONSOLE_EXAMPLE"), "Пример");
    EXPECT_EQ(Tr("IDS_NOT_A_KEY"), "");
    DestroyLocalization();
}

// The test reads: the "Localization" folder beside the executable wins when it exists or when
// neither folder exists; the installed copy under share is used only when it exists alone.
TEST(LocalizationInstanceTest, LanguageFolderIsBesideTheExecutableUnlessOnlyAnInstalledCopyExists) {
    const fs::path exeFolder = GetExeFolder();
    const fs::path beside = exeFolder / "Localization";
    const fs::path share = exeFolder.parent_path() / "share";
    const fs::path installed = share / "trv340" / "Localization";
    // The test skips when either folder already exists, so it never deletes folders it did not
    // create.
    if (fs::exists(beside) || fs::exists(share)) GTEST_SKIP() << "language folders exist already";
    // The destructor removes both folders on every exit, including a failed ASSERT.
    struct Cleanup {
        fs::path a, b;
        ~Cleanup() {
            fs::remove_all(a);
            fs::remove_all(b);
        }
    } cleanup{beside, share};

    EXPECT_EQ(CLocalization::LanguageFolder(), beside.string());  // neither exists
    fs::create_directories(installed);
    EXPECT_EQ(CLocalization::LanguageFolder(), installed.string());
    fs::create_directories(beside);
    EXPECT_EQ(CLocalization::LanguageFolder(), beside.string());
}

}  // namespace
}  // namespace trv
