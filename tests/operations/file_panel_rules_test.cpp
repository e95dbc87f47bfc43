// The file manager's panel rules: row texts, free-space lines, the order of rows, navigation,
// the archive tools a selection allows and the names a new folder may have.

#include "operations/file_panel_rules.h"

#include <gtest/gtest.h>

namespace trv {
namespace {

// Builds a panel entry with size 0 and an empty time unless given; File, Folder and Parent only
// fix the kind.
SPanelEntry Row(CFileFolderInfo::Kind kind, std::string name, std::uint64_t size = 0, SDateTimeFields time = {}) {
    SPanelEntry entry;
    entry.kind = kind;
    entry.name = std::move(name);
    entry.size = size;
    entry.time = time;
    return entry;
}

SPanelEntry File(std::string name, std::uint64_t size = 0, SDateTimeFields time = {}) {
    return Row(CFileFolderInfo::kFile, std::move(name), size, time);
}
SPanelEntry Folder(std::string name, SDateTimeFields time = {}) {
    return Row(CFileFolderInfo::kFolder, std::move(name), 0, time);
}
SPanelEntry Parent() { return Row(CFileFolderInfo::kParent, ".."); }

// A leading dot as in ".hidden" keeps the whole name, and a trailing dot is dropped with an empty
// extension. Folders and the parent row are never split.
TEST(FilePanelRows, NameAndExtensionSplitAtTheLastDotUnlessItLeadsTheName) {
    struct Case {
        SPanelEntry entry;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {File("report"), "report", ""},
        {File(".hidden"), ".hidden", ""},
        {File("a.b.csv"), "a.b", "csv"},
        {File("DATA.CSV"), "DATA", "CSV"},
        {File("trailing."), "trailing", ""},
        {Folder("logs.old"), "logs.old", ""},
        {Parent(), "..", ""},
    };
    for (const Case& c : cases) {
        const SPanelRowTexts texts = RowTexts(c.entry);
        EXPECT_EQ(texts.name, c.name) << c.entry.name;
        EXPECT_EQ(texts.extension, c.extension) << c.entry.name;
    }
}

// A value equal to a unit stays in the smaller one: 1024 is "1024 B" and 1025 is "1 KB". A
// fraction shows two decimals (1536 / 1024 = 1.5 gives "1.50 KB"), a whole value none. GB is the
// largest unit, so 2^40 is "1024 GB".
TEST(FilePanelRows, SizesShowInTheLargestUnitTheyExceed) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1024, "1024 B"},
        {1025, "1 KB"},
        {1536, "1.50 KB"},
        {2048, "2 KB"},
        {1048576, "1024 KB"},
        {1048577, "1 MB"},
        {3ull << 30, "3 GB"},
        {(3ull << 30) + (1ull << 29), "3.50 GB"},
        {1ull << 40, "1024 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

TEST(FilePanelRows, OnlyFilesShowASizeAndEveryRowADate) {
    // The date reads day.month.year with seconds; a folder's size text is empty.
    const SDateTimeFields time{2016, 3, 5, 14, 7, 9};
    EXPECT_EQ(RowTexts(File("a.csv", 1536, time)).size, "1.50 KB");
    EXPECT_EQ(RowTexts(Folder("A", time)).size, "");
    EXPECT_EQ(RowTexts(Folder("A", time)).date, "05.03.2016 14:07:09");
    EXPECT_EQ(DateText(UtcFields(0)), "01.01.1970 00:00:00") << "no time zone is applied";
    // The same instant as the fields above, given as seconds since the epoch and read as UTC.
    EXPECT_EQ(DateText(UtcFields(1457186829)), "05.03.2016 14:07:09");
}

// The parent copies the folder's attributes, so only the name ".." sets kParent apart. The card
// keeps the year as an offset, so 16 and 24 show as 2016 and 2024.
TEST(FilePanelRows, CardEntriesBecomeRowsByTheirAttributes) {
    SFileInfo folder;
    folder.attributes = kFatDirectory;
    folder.name = "LOG";
    folder.year = 16;
    folder.month = 3;
    folder.day = 5;
    SFileInfo parent = folder;
    parent.name = "..";
    SFileInfo file;
    file.name = "A.CSV";
    file.size = 77;
    file.year = 24;
    file.month = 12;
    file.day = 31;
    file.hour = 23;
    file.minute = 59;
    file.second = 58;
    EXPECT_EQ(CardPanelEntry(folder).kind, CFileFolderInfo::kFolder);
    EXPECT_EQ(CardPanelEntry(parent).kind, CFileFolderInfo::kParent);
    EXPECT_EQ(CardPanelEntry(file).kind, CFileFolderInfo::kFile);
    EXPECT_EQ(CardPanelEntry(file).size, 77u);
    EXPECT_EQ(RowTexts(CardPanelEntry(file)).date, "31.12.2024 23:59:58") << "the year counts from 2000";
    EXPECT_EQ(CardPanelEntry(file).card, file);
}

// Digits are grouped by threes with spaces, up to the largest 64-bit value.
TEST(FilePanelRows, FreeSpaceLinesCountWholeKibibytesInGroupsOfThree) {
    const std::pair<std::uint64_t, const char*> grouped[] = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {7654321, "7 654 321"},
        {18446744073709551615ull, "18 446 744 073 709 551 615"},
    };
    for (const auto& [value, text] : grouped) EXPECT_EQ(GroupedDigits(value), text) << value;
    // Both byte counts are divided by 1024 and truncated (1536 gives 1, 1023 gives 0, 2047 gives
    // 1). The captions are inserted as given, so any language works.
    EXPECT_EQ(FreeSpaceLine(1536, 1234567ull * 1024, "KB of", "KB free"), "1 KB of 1 234 567 KB free");
    EXPECT_EQ(FreeSpaceLine(1023, 2047, "из", "свободно"), "0 из 1 свободно");
}

// PanelOrder returns indexes into rows; this maps them back to names.
std::vector<std::string> NamesInOrder(const std::vector<SPanelEntry>& rows, std::uint32_t mode) {
    std::vector<std::string> names;
    for (std::size_t i : PanelOrder(rows, mode)) names.push_back(rows[i].name);
    return names;
}

// Under the extension key, "bin" comes before "csv", and equal extensions ("csv", "CSV") keep
// b.csv before c.CSV in both directions. Folders follow their dates under the date key (beta 2019
// before Alpha 2022), but keep ascending names under the size key.
TEST(FilePanelOrder, ParentFirstFoldersBeforeFilesUnderEveryKey) {
    const std::vector<SPanelEntry> rows = {
        File("b.csv", 300, {2020, 1, 1}), Folder("beta", {2019, 1, 1}), File("A.txt", 100, {2021, 1, 1}),
        Parent(), Folder("Alpha", {2022, 1, 1}), File("c.CSV", 200, {2018, 1, 1}), File("d.bin", 300, {2017, 1, 1}),
    };
    using Names = std::vector<std::string>;
    struct Case {
        std::uint32_t mode;
        Names names;
    };
    const Case cases[] = {
        {kSortName, {"..", "Alpha", "beta", "A.txt", "b.csv", "c.CSV", "d.bin"}},
        {kSortName | kSortDescending, {"..", "beta", "Alpha", "d.bin", "c.CSV", "b.csv", "A.txt"}},
        {kSortExtension, {"..", "Alpha", "beta", "d.bin", "b.csv", "c.CSV", "A.txt"}},
        {kSortExtension | kSortDescending, {"..", "Alpha", "beta", "A.txt", "b.csv", "c.CSV", "d.bin"}},
        {kSortSize, {"..", "Alpha", "beta", "A.txt", "c.CSV", "b.csv", "d.bin"}},
        // Folders keep ascending names; of two equal sizes the first listed stays first.
        {kSortSize | kSortDescending, {"..", "Alpha", "beta", "b.csv", "d.bin", "c.CSV", "A.txt"}},
        {kSortDate, {"..", "beta", "Alpha", "d.bin", "c.CSV", "b.csv", "A.txt"}},
        {kSortDate | kSortDescending, {"..", "Alpha", "beta", "A.txt", "b.csv", "c.CSV", "d.bin"}},
    };
    // The mode is printed in hex so the failing flag combination can be read.
    for (const Case& c : cases) EXPECT_EQ(NamesInOrder(rows, c.mode), c.names) << std::hex << c.mode;
}

// Case is folded for Latin and Cyrillic, Ё included. A name that is a prefix sorts first, and
// bytes that are not UTF-8 still give an order.
TEST(FilePanelOrder, NamesCompareWithoutLetterCaseAlsoInCyrillic) {
    EXPECT_EQ(CompareNamesNoCase("readme", "README"), 0);
    EXPECT_EQ(CompareNamesNoCase("Журнал", "ЖУРНАЛ"), 0);
    EXPECT_EQ(CompareNamesNoCase("Ёлка", "ёлка"), 0);
    EXPECT_LT(CompareNamesNoCase("a", "B"), 0);
    EXPECT_LT(CompareNamesNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareNamesNoCase("я", "А"), 0);
    EXPECT_NE(CompareNamesNoCase("\xff", "\xfe"), 0) << "bytes that are not UTF-8 still compare";
}

// In these cases columns 1 to 4 are name, extension, size and date. Clicking the current key flips
// its direction, another key starts ascending, and columns 0 and 5 leave the mode as it was.
TEST(FilePanelOrder, HeaderClicksTurnTheCurrentKeyAndStartAnotherAscending) {
    struct Case {
        std::uint32_t mode;
        int column;
        std::uint32_t after;
    };
    const Case cases[] = {
        {kSortName, 1, kSortName | kSortDescending}, {kSortName | kSortDescending, 1, kSortName},
        {kSortName | kSortDescending, 3, kSortSize},  {kSortSize, 4, kSortDate},
        {kSortDate, 2, kSortExtension},               {kSortSize | kSortDescending, 0, kSortSize | kSortDescending},
        {kSortName, 5, kSortName},
    };
    for (const Case& c : cases) EXPECT_EQ(SortModeAfterHeaderClick(c.mode, c.column), c.after) << c.column;
}

// A trailing ".." opens the parent and names the folder left in folderLeft. An empty path opens
// the card root, and the folder always ends with the separator.
TEST(FilePanelNavigation, OpeningAFolderOrGoingUp) {
    struct Case {
        const char* path;
        char separator;
        const char* folder;
        const char* left;
    };
    const Case cases[] = {
        {"\\LOG\\DAY\\..", '\\', "\\LOG\\", "DAY"},
        {"\\LOG\\..", '\\', "\\", "LOG"},
        {"\\..", '\\', "\\", ""},
        {"", '\\', "\\", ""},
        {"\\LOG", '\\', "\\LOG\\", ""},
        {"\\LOG\\", '\\', "\\LOG\\", ""},
        {"/home/user/..", '/', "/home/", "user"},
        {"/home/..", '/', "/", "home"},
        {"/media/usb stick", '/', "/media/usb stick/", ""},
        {"/", '/', "/", ""},
    };
    for (const Case& c : cases) {
        const SFolderToOpen target = FolderToOpen(c.path, c.separator);
        EXPECT_EQ(target.folder, c.folder) << c.path;
        EXPECT_EQ(target.folderLeft, c.left) << c.path;
    }
}

// An empty card folder is asked for as the root, and the path line puts the device's root before
// it.
TEST(FilePanelNavigation, TheCardPathLineShowsTheRootBeforeTheFirstListing) {
    EXPECT_EQ(CardFolderQuery(""), "\\");
    EXPECT_EQ(CardPathLine(""), "\\\\TRV-340\\");
    EXPECT_EQ(CardPathLine("\\LOG\\"), "\\\\TRV-340\\LOG\\");
}

// The tools are off unless every selected row is CSV and at least one is selected; the third flag
// also needs two or more. A CSV file is any file whose last extension is "csv" in any case.
TEST(FilePanelTools, EveryToolNeedsOnlyCsvFilesSelectedAndMergeTwo) {
    struct Case {
        std::size_t rows, csv;
        SArchiveToolStates states;
    };
    const SArchiveToolStates none{};
    const SArchiveToolStates all{true, true, true, true, true};
    const SArchiveToolStates allButMerge{true, true, false, true, true};
    const Case cases[] = {
        {3, 2, none},  // two CSV files and a folder
        {2, 2, all},   {1, 1, allButMerge}, {0, 0, none}, {5, 5, all}, {1, 0, none},
    };
    for (const Case& c : cases) EXPECT_EQ(ArchiveToolStates(c.rows, c.csv), c.states) << c.rows << " " << c.csv;
    EXPECT_TRUE(IsCsvFile(File("a.csv")));
    EXPECT_TRUE(IsCsvFile(File("B.CsV")));
    EXPECT_FALSE(IsCsvFile(File("csv")));
    EXPECT_FALSE(IsCsvFile(File("a.csv.zip")));
    EXPECT_FALSE(IsCsvFile(Folder("dir.csv")));
}

// A name must be non-empty and use only ASCII letters, digits and underscores, so spaces, dots,
// separators, tabs and non-ASCII letters are refused.
TEST(FilePanelFolderNames, OnlyLettersDigitsAndUnderscores) {
    for (const char* accepted : {"Archive_2016", "2016", "A", "_", "abc_XYZ_09"})
        EXPECT_TRUE(IsAcceptedFolderName(accepted)) << accepted;
    for (const char* refused : {"New folder", "data.old", "", "Отчёт", "café", "a/b", "..", " A", "A\t"})
        EXPECT_FALSE(IsAcceptedFolderName(refused)) << refused;
}

}  // namespace
}  // namespace trv
