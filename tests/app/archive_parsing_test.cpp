// The pieces of the archive actions that need no process: what the user writes for channels and
// ranges, the texts the actions look up, and a signal stopping a running tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_line/archive/action_support.h"
#include "app/command_line/archive/channel_list.h"
#include "app/command_line/archive/range_limit_text.h"
#include "archive/archive_text_keys.h"
#include "operations/archive_check_sign_operation.h"
#include "settings/builtin_texts.h"
#include "settings/text_format.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

// Builds the expected bitset from 1-based channel numbers: channel n sets bit n-1, so {1, 3} sets
// bits 0 and 2, and channel 64 sets bit 63.
PickedChannels Channels(std::initializer_list<int> numbers) {
    PickedChannels picked;
    for (int n : numbers) picked.set(static_cast<std::size_t>(n - 1));
    return picked;
}

TEST(ChannelListTest, NumbersAndRangesAsTheUserSeesThem) {
    struct Case {
        const char* text;
        PickedChannels picked;
    };
    // Duplicates and overlapping pieces merge ("2,2,1-2" is channels 1 and 2), a one-channel range
    // and a leading zero are accepted, and "1-64" equals a bitset with every bit set.
    const Case cases[] = {
        {"1", Channels({1})},
        {"64", Channels({64})},
        {"1,3,5-8", Channels({1, 3, 5, 6, 7, 8})},
        {"3-3", Channels({3})},
        {"2,2,1-2", Channels({1, 2})},
        {"07", Channels({7})},
        {"1-64", PickedChannels().set()},
    };
    for (const Case& c : cases) {
        const auto picked = ParseChannelList(c.text);
        // ASSERT rather than EXPECT, because the next line dereferences the result and would be
        // undefined on a refusal.
        ASSERT_TRUE(picked) << c.text;
        EXPECT_EQ(*picked, c.picked) << c.text;
    }
}

TEST(ChannelListTest, AnythingElseIsRefused) {
    // Refused are channels outside 1..64 (alone or at either end of a range), reversed ranges,
    // empty pieces, signs, blanks, other separators, chained ranges and decimals. The last two
    // numbers overflow 64 and 32 bits; "4294967297" is 2^32 + 1, which would become channel 1 if
    // it were cut to 32 bits.
    for (const char* text : {"", "0", "65", "3-1", "a", "1,", ",1", "1,,2", "-3", "1-", "-", "+1", " 1", "1 ",
                             "1;2", "1-3-5", "0-4", "60-65", "1.5", "99999999999999999999", "4294967297"}) {
        EXPECT_FALSE(ParseChannelList(text)) << '"' << text << '"';
    }
}

TEST(RangeLimitTextTest, TwoNumbersAroundAColon) {
    using Status = SRangeLimitText::Status;
    struct Case {
        const char* text;
        Status status;
        double low, high;
    };
    // Either a point or a comma separates the decimals, a leading "+" and a missing integer part
    // are taken, but a trailing point, an exponent, inf/nan, doubled signs and blanks are not.
    // Reversed limits are still read and reported as LowAboveHigh.
    const Case cases[] = {
        {"10:20", Status::Valid, 10, 20},
        {"-5:12,5", Status::Valid, -5, 12.5},
        {"0.1:+3", Status::Valid, 0.1, 3},
        {",5:.75", Status::Valid, 0.5, 0.75},
        {"-0,001:-0,001", Status::Valid, -0.001, -0.001},
        {"5:1", Status::LowAboveHigh, 5, 1},
        {"-1:-2", Status::LowAboveHigh, -1, -2},
        {"", Status::Malformed, 0, 0},
        {"5", Status::Malformed, 0, 0},
        {":5", Status::Malformed, 0, 0},
        {"1:", Status::Malformed, 0, 0},
        {"1:2:3", Status::Malformed, 0, 0},
        {"a:b", Status::Malformed, 0, 0},
        {"1e3:2e3", Status::Malformed, 0, 0},
        {"inf:nan", Status::Malformed, 0, 0},
        {"1.:2", Status::Malformed, 0, 0},
        {"1,2,3:4", Status::Malformed, 0, 0},
        {"--1:2", Status::Malformed, 0, 0},
        {" 1:2", Status::Malformed, 0, 0},
        {"1:2 ", Status::Malformed, 0, 0},
    };
    for (const Case& c : cases) {
        const SRangeLimitText range = ParseRangeLimits(c.text);
        EXPECT_EQ(range.status, c.status) << c.text;
        // A malformed range has no meaningful low and high to compare, but LowAboveHigh must still
        // hold both numbers as written.
        if (c.status == Status::Malformed) continue;
        EXPECT_EQ(range.low, c.low) << c.text;
        EXPECT_EQ(range.high, c.high) << c.text;
    }
    // 0.1 is kept as the 64-bit real the values are read as, not rounded to 32 bits.
    EXPECT_EQ(ParseRangeLimits("0.1:0.1").low, 0.1);
    // Far beyond the range of a double: refused, not infinity.
    EXPECT_EQ(ParseRangeLimits("1" + std::string(400, '0') + ":1").status, Status::Malformed);
}

// The texts the archive tools name by key and number are the built-in table's, with the
// placeholders their callers fill.
TEST(ArchiveTextsTest, EveryResultTextIsInTheBuiltInTableUnderItsNumber) {
    // Collects the key of every result value from 0 up to the named enumerator of each enum, plus
    // the mismatch line text, so each one is checked against the built-in table.
    std::vector<SArchiveTextKey> texts = {kSignatureMismatchLineText};
    for (int i = 0; i <= static_cast<int>(SignatureCheckResult::OperationError); ++i)
        texts.push_back(TextKeyOf(static_cast<SignatureCheckResult>(i)));
    for (int i = 0; i <= static_cast<int>(SignatureRemovalResult::WriteError); ++i)
        texts.push_back(TextKeyOf(static_cast<SignatureRemovalResult>(i)));
    for (int i = 0; i <= static_cast<int>(MergeResult::InputReadError); ++i)
        texts.push_back(TextKeyOf(static_cast<MergeResult>(i)));
    for (int i = 0; i <= static_cast<int>(MergeInputResult::NotReached); ++i)
        texts.push_back(TextKeyOf(static_cast<MergeInputResult>(i)));
    for (int i = 0; i <= static_cast<int>(ValueSelectionOutcome::OutOfMemory); ++i)
        texts.push_back(TextKeyOf(static_cast<ValueSelectionOutcome>(i)));
    for (const SArchiveTextKey& text : texts) {
        // Keys that are not shown need no table entry.
        if (!text.Shown()) continue;
        const SBuiltinText* entry = FindBuiltinText(text.key);
        ASSERT_NE(entry, nullptr) << text.key;
        EXPECT_EQ(entry->id, text.id) << text.key;
        // At most one placeholder, either %s or %u, because each caller fills in a single value.
        const auto placeholders = ListPlaceholders(entry->text);
        EXPECT_TRUE(placeholders.empty() || placeholders == std::vector<std::string>{"%s"} ||
                    placeholders == std::vector<std::string>{"%u"})
            << text.key;
    }
}

TEST(ArchiveTextsTest, FileMessagePutsThePathWhereTheTextWantsIt) {
    // Text 274 is expected with the path put in front of it followed by ": ", while text 388 is
    // expected with the path filled into the text itself, where it appears in double quotes.
    EXPECT_EQ(FileMessage({"IDS_FILE_OPEN_ERROR", 274}, "/a/b.csv"), "/a/b.csv: " + std::string(GetBuiltinText(274)));
    const std::string denied = FileMessage({"IDS_FILE_ACCESS_DENIED", 388}, "/a/b.csv");
    EXPECT_EQ(denied, FormatText(GetBuiltinText(388), "/a/b.csv"));
    EXPECT_NE(denied.find("\"/a/b.csv\""), std::string::npos);
}

TEST(ArchiveInputsTest, FoldersGiveTheirCsvFilesInNameOrder) {
    // The process id in the name keeps parallel runs apart, and remove_all clears anything an
    // earlier run left behind.
    const fs::path folder = fs::temp_directory_path() / ("trv-inputs-" + std::to_string(getpid()));
    fs::remove_all(folder);
    // A folder named sub.csv, a file with no extension named "csv" and a .txt file must all be
    // left out. Case-insensitive .csv names and a link to a .csv file are taken, and the search
    // does not descend into subfolders.
    fs::create_directories(folder / "sub.csv");
    for (const char* name : {"b.csv", "A.CSV", "c.Csv", "notes.txt", "csv", "sub.csv/inner.csv"})
        std::ofstream(folder / name) << "x";
    fs::create_symlink(folder / "b.csv", folder / "link.csv");
    // Paths that name files pass through unchanged and in their given place, even when missing or
    // not .csv; the folder is replaced in place by its files sorted by name.
    const SArchiveInputs inputs = CollectArchiveInputs({"/no/such/file.csv", folder.string(), "x.txt"});
    const std::string f = folder.string() + "/";
    EXPECT_EQ(inputs.files, (std::vector<std::string>{"/no/such/file.csv", f + "A.CSV", f + "b.csv", f + "c.Csv",
                                                      f + "link.csv", "x.txt"}));
    EXPECT_TRUE(inputs.unreadableFolders.empty());
    fs::remove_all(folder);
}

TEST(ArchiveRunTest, ASignalCancelsTheToolAndIsReportedAsInterrupted) {
    const fs::path file = fs::temp_directory_path() / ("trv-run-" + std::to_string(getpid()) + ".csv");
    // A single line without a signature, so an uninterrupted check gives NoSignature.
    std::ofstream(file) << "12:00:00;1\r\n";
    CCheckDigitalSignOperation operation({{file.string()}, SignatureKey{}, false});
    // Constructed with true, the event stands for a signal raised before the run: the run returns
    // false and the operation reports that it was stopped.
    CEvent signal(true);
    EXPECT_FALSE(RunArchiveOperation(operation, signal));
    EXPECT_TRUE(operation.IsStopped());

    CCheckDigitalSignOperation quiet({{file.string()}, SignatureKey{}, false});
    // A default event is not raised: the run completes and returns true, and there is one result
    // for the one file.
    CEvent none;
    EXPECT_TRUE(RunArchiveOperation(quiet, none));
    ASSERT_TRUE(quiet.Results());
    EXPECT_EQ((*quiet.Results())[0].result, SignatureCheckResult::NoSignature);
    fs::remove(file);
}

}  // namespace
}  // namespace trv
