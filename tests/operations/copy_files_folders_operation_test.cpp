/*
 * Tests CCopyFilesFoldersOperation by copying from a fake card (CFakeCard) into a temporary local
 * folder, then checking the local bytes, the card's read log and the run's summary. The fixture's
 * Sync sets a run up the way the scheduler does: append to existing files, skip local errors
 * without asking, unlocked reads, a filter, a number of passes and a recording console. Tests of
 * the questions build the operation themselves, leaving appendAll unset, and answer through
 * ScriptedQuestions. Switches on the fake card make reads fail, listings end early or the stop
 * event fire at chosen byte counts, so resumption and failure reporting can be traced.
 */
#include "operations/copy_files_folders_operation.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "link/bus_error.h"
#include "settings/builtin_texts.h"
#include "fake_card.h"
#include "scripted_questions.h"

namespace trv {
namespace {
namespace fs = std::filesystem;
using test::CFakeCard;

// Each byte depends only on its index and the seed (seed + (i * 7) % 251), so Bytes(n,
// c).substr(0, m) equals Bytes(m, c); the prefix comparisons below rely on that.
std::string Bytes(std::size_t n, char seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
    return s;
}

// Keeps every written text verbatim, backspaces included, and counts the begin and end calls of
// each transfer.
class RecordingConsole : public ICopyConsole {
public:
    void Write(std::string_view text) override { text_ += text; }
    void TransferBegin() override { ++begins_; }
    void TransferEnd() override { ++ends_; }
    std::string text_;
    int begins_ = 0, ends_ = 0;
};

class CardCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id and the test name, so concurrent runs and
        // separate tests never share files.
        dir_ = fs::temp_directory_path() / ("trv-copy-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Cleared first, so files left by an earlier crashed run cannot change the outcome.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One synchronization run as the scheduler makes it.
    SCopySummary Sync(ECopyFilter filter = ECopyFilter::All, CEvent* stop = nullptr, bool* result = nullptr) {
        SFileFolderList source;
        source.localFolder = dir_.string();
        CCopyFilesFoldersOperation op(card_, source);
        op.appendAll = true;
        op.skipOnLocalError = true;
        op.unlockedRead = true;
        op.filter = filter;
        // passes_ is 1 unless a test raises it.
        op.passes = passes_;
        op.console = &console_;
        // Run returns false when stopped, yet the state must still reach Finished; the check after
        // it holds for every run.
        const bool ok = op.Run(stop);
        if (result) *result = ok;
        EXPECT_EQ(op.State(), CCopyFilesFoldersOperation::EState::Finished);
        // Kept for tests that compare the progress total after the run.
        doneBytes_ = op.Progress().done;
        return op.Summary();
    }
    std::string Local(const std::string& relative) const {
        std::ifstream in(dir_ / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteLocal(const std::string& relative, const std::string& content) {
        // Parent folders are created first, so nested relative paths can be written directly.
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << content;
    }

    fs::path dir_;
    CFakeCard card_;
    RecordingConsole console_;
    unsigned passes_ = 1;
    std::uint64_t doneBytes_ = 0;  // of the last run
};

TEST_F(CardCopyTest, FirstRunCopiesEverythingAndSecondRunNothing) {
    // Card paths use backslashes and map onto local subfolders; the empty file must still be
    // created.
    card_.PutFile("\\2026-11-01.csv", Bytes(1000, 'a'));
    card_.PutFile("\\ARCH\\2026-10\\2026-10-31.csv", Bytes(246, 'b'));
    card_.PutFile("\\ARCH\\2026-10\\old.zip", Bytes(247, 'c'));
    card_.PutFile("\\empty.csv", "");
    const SCopySummary first = Sync();
    EXPECT_TRUE(first.AllComplete());
    EXPECT_EQ(first.filesFound, 4u);
    EXPECT_EQ(first.filesComplete, 4u);
    EXPECT_EQ(Local("2026-11-01.csv"), Bytes(1000, 'a'));
    EXPECT_EQ(Local("ARCH/2026-10/2026-10-31.csv"), Bytes(246, 'b'));
    EXPECT_EQ(Local("ARCH/2026-10/old.zip"), Bytes(247, 'c'));
    EXPECT_TRUE(fs::exists(dir_ / "empty.csv"));
    // 1493 bytes: the empty file adds nothing.
    EXPECT_EQ(first.bytesCopied, 1000u + 246 + 247);

    const auto readsBefore = card_.reads.size();
    // Every local size already equals the card size, so the second run reads nothing, copies
    // nothing and still counts all four files complete.
    const SCopySummary second = Sync();
    EXPECT_TRUE(second.AllComplete());
    EXPECT_EQ(second.filesComplete, 4u);
    EXPECT_EQ(second.bytesCopied, 0u);
    EXPECT_EQ(card_.reads.size(), readsBefore) << "an unchanged card reads no file";
    EXPECT_NE(console_.text_.find("2026-11-01.csv 100%\n"), std::string::npos);
}

// The card file grows from 500 to 700 bytes; the run must read from offset 500 ("@500" in the read
// log) and move exactly the 200 new bytes.
TEST_F(CardCopyTest, GrownFileIsContinuedFromTheOldLocalSize) {
    const std::string day = Bytes(700, 'd');
    card_.PutFile("\\day.csv", day.substr(0, 500));
    Sync();
    card_.PutFile("\\day.csv", day);
    const std::uint64_t before = card_.bytesRead;
    const SCopySummary s = Sync();
    EXPECT_TRUE(s.AllComplete());
    EXPECT_EQ(card_.bytesRead - before, 200u) << "exactly the new bytes move";
    EXPECT_EQ(card_.reads.back(), "\\day.csv@500");
    EXPECT_EQ(Local("day.csv"), day);
}

// A local file of 900 bytes cannot be a prefix of a card file of 300, so it is read from 0 and
// replaced whole.
TEST_F(CardCopyTest, LongerLocalFileIsCopiedAnew) {
    WriteLocal("f.csv", Bytes(900, 'x'));
    card_.PutFile("\\f.csv", Bytes(300, 'y'));
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("f.csv"), Bytes(300, 'y'));
    EXPECT_EQ(card_.reads.back(), "\\f.csv@0");
}

// Only the size grew past the local one while the content changed, and the test expects a read
// from 0 and the new content, not an append.
TEST_F(CardCopyTest, ReplacedCardFileOfLargerSizeIsNotAppendedTo) {
    card_.PutFile("\\log.csv", Bytes(400, 'p'));
    Sync();
    card_.PutFile("\\log.csv", Bytes(900, 'q'));  // another file under the same name
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("log.csv"), Bytes(900, 'q'));
    EXPECT_EQ(card_.reads.back(), "\\log.csv@0");
}

TEST_F(CardCopyTest, UnverifiableTailLeavesTheLocalFileAsItWas) {
    card_.PutFile("\\log.csv", Bytes(400, 'p'));
    Sync();
    // Same content grown to 800 bytes; with chunk reads failing, the 400 local bytes must stay
    // untouched rather than being truncated or rewritten.
    card_.PutFile("\\log.csv", Bytes(800, 'p'));
    card_.chunkReadsFail = true;
    const SCopySummary s = Sync();
    EXPECT_EQ(s.filesIncomplete, 1u);
    EXPECT_EQ(Local("log.csv"), Bytes(400, 'p'));
}

TEST_F(CardCopyTest, InterruptedReadIsResumedToAnIdenticalFile) {
    const std::string big = Bytes(10000, 'm');
    card_.PutFile("\\big.csv", big);
    // The read fails after seven 246-byte chunks, 1722 bytes, which is exactly what the local file
    // must hold.
    card_.failAfterBytes = 246 * 7;
    const SCopySummary first = Sync();
    EXPECT_EQ(first.filesIncomplete, 1u);
    EXPECT_FALSE(first.AllComplete());
    EXPECT_EQ(Local("big.csv"), big.substr(0, 246 * 7)) << "only whole chunks that arrived";
    // UINT64_MAX turns the failure off, so the next run continues from 1722 to the full 10000.
    card_.failAfterBytes = UINT64_MAX;
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("big.csv"), big);
}

// A device that gives 16 chunks of a file per read: each pass continues the file from its local
// end, the run ends after the passes it may make, and a file left incomplete says why on its line.
struct SPassesCase {
    unsigned passes;
    std::size_t localSize;
};

// Each read yields 16 chunks and then fails, and the file has 40: one pass leaves 16 chunks, two
// leave 32, three complete it.
TEST_F(CardCopyTest, PassesContinueIncompleteFilesWithinTheRun) {
    constexpr std::size_t kPerRead = 16 * kCardChunkSize;
    const std::string big = Bytes(40 * kCardChunkSize, 'm');
    card_.PutFile("\\big.csv", big);
    card_.failEachReadAfterBytes = kPerRead;
    for (const SPassesCase c : {SPassesCase{1, kPerRead}, SPassesCase{2, 2 * kPerRead},
                                SPassesCase{3, big.size()}}) {
        SCOPED_TRACE(c.passes);
        // Removed before each case, so every case copies the file anew and filesCopiedAnew is 1
        // while filesContinued stays 0.
        fs::remove(dir_ / "big.csv");
        console_.text_.clear();
        passes_ = c.passes;
        const SCopySummary s = Sync();
        EXPECT_EQ(Local("big.csv").size(), c.localSize);
        EXPECT_TRUE(Local("big.csv") == big.substr(0, c.localSize)) << "a prefix of the card file";
        // Bytes a later pass rereads are not added again: the progress total equals the final
        // local size.
        EXPECT_EQ(doneBytes_, c.localSize) << "a file copied again counts once";
        const bool complete = c.localSize == big.size();
        EXPECT_EQ(s.AllComplete(), complete);
        EXPECT_EQ(s.filesIncomplete, complete ? 0u : 1u);
        EXPECT_EQ(s.filesCopiedAnew, 1u) << "a file the passes continue is begun once";
        EXPECT_EQ(s.filesContinued, 0u);
        // Only an unfinished file keeps its failure entry, and its console line then ends with the
        // reason.
        EXPECT_EQ(s.failures.size(), complete ? 0u : 1u) << "a pass that finished a file takes back its failure";
        const std::string reason = " \u2014 not complete: the device did not answer\n";
        EXPECT_EQ(console_.text_.ends_with(reason), !complete) << console_.text_;
    }
}

struct FilterCase {
    ECopyFilter filter;
    std::vector<std::string> taken;
};

TEST_F(CardCopyTest, FiltersAndTheFoldersTheyCreate) {
    // Csv takes "A.csv" but not "A.CSV", and the extensionless "ab" is taken by Csv and by Zip
    // alike. All creates "only" because it holds a taken file; only AllWithFolders also creates
    // the empty folder; value 4 takes nothing.
    const FilterCase cases[] = {
        {ECopyFilter::All, {"A.csv", "A.CSV", "data.txt", "ab", "x.zip", "only/n.txt"}},
        {ECopyFilter::Csv, {"A.csv", "ab"}},
        {ECopyFilter::Zip, {"ab", "x.zip"}},
        {ECopyFilter::AllWithFolders, {"A.csv", "A.CSV", "data.txt", "ab", "x.zip", "only/n.txt"}},
        {static_cast<ECopyFilter>(4), {}},  // a filter the copy does not know takes nothing
    };
    for (const auto& c : cases) {
        CFakeCard card;
        for (const char* name : {"A.csv", "A.CSV", "data.txt", "ab", "x.zip"}) card.PutFile(std::string("\\") + name, "1");
        card.PutFile("\\only\\n.txt", "2");
        card.PutFolder("\\empty");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A fresh card per case, so earlier cases leave no files or read log behind.
        card_ = card;
        Sync(c.filter);
        for (const auto& name : c.taken) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
        std::size_t files = 0;
        // Only regular files count; created folders are checked separately below.
        for (const auto& e : fs::recursive_directory_iterator(dir_)) files += e.is_regular_file();
        EXPECT_EQ(files, c.taken.size());
        const bool allFolders = c.filter == ECopyFilter::AllWithFolders;
        EXPECT_EQ(fs::exists(dir_ / "empty"), allFolders) << "folders without a taken file";
        EXPECT_EQ(fs::exists(dir_ / "only"), allFolders || c.filter == ECopyFilter::All);
    }
}

TEST_F(CardCopyTest, DeeperFolderNeedsItsParentEvenWithoutDirectFiles) {
    // F.CSV lies two folders deep, so both A and A/B must exist locally before it can be written.
    card_.PutFile("\\A\\B\\F.CSV", "x");
    card_.PutFile("\\A\\note.txt", "y");
    Sync(ECopyFilter::All);
    EXPECT_EQ(Local("A/B/F.CSV"), "x");
}

// The summary tells how each file was begun (an unchanged one is neither continued nor copied
// anew) and names every entry that failed with its reason, for the run's report to a monitor.
TEST_F(CardCopyTest, SummaryTellsHowFilesWereBegunAndWhyEntriesFailed) {
    // Each card file sets up one case: same size (unchanged, in neither count), grown from 250
    // (continued), new, a longer local file and replaced content (both copied anew), a locked
    // local file, a name with a slash and a folder whose listing is cut.
    const std::string grown = Bytes(600, 'g');
    card_.PutFile("\\same.csv", Bytes(300, 's'));
    WriteLocal("same.csv", Bytes(300, 's'));
    card_.PutFile("\\grown.csv", grown);
    WriteLocal("grown.csv", grown.substr(0, 250));
    card_.PutFile("\\new.csv", Bytes(100, 'n'));
    card_.PutFile("\\shorter.csv", Bytes(100, 'l'));
    WriteLocal("shorter.csv", Bytes(900, 'x'));
    card_.PutFile("\\replaced.csv", Bytes(800, 'r'));
    WriteLocal("replaced.csv", Bytes(400, 'p'));
    card_.PutFile("\\locked.csv", "card");
    WriteLocal("locked.csv", "");
    card_.PutRawEntry("", "a/b", false);
    card_.PutFile("\\A\\one.csv", "1");
    card_.PutFile("\\A\\two.csv", "2");
    card_.cutListingOf = "\\A";
    // An exclusive flock held by the test blocks the local file; the operation reports it as a
    // local access error and, with skipOnLocalError, goes on.
    const int fd = open((dir_ / "locked.csv").c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const SCopySummary s = Sync();
    close(fd);

    EXPECT_EQ(s.filesContinued, 1u) << "grown.csv";
    EXPECT_EQ(s.filesCopiedAnew, 3u) << "new, shorter, replaced";
    // Five complete: same, grown, new, shorter and replaced; the two files of the cut folder were
    // never listed, so they are neither complete nor failed.
    EXPECT_EQ(s.filesComplete, 5u) << "the files of the cut folder were not listed";
    EXPECT_EQ(Local("grown.csv"), grown);
    struct SFailure {
        ECopyFailure kind;
        std::string cardPath, detailBegins;
    };
    // The expected cause is the built-in timeout text that BusErrorText names.
    const std::string timeout(GetBuiltinText(static_cast<std::uint16_t>(BusErrorText(BusError::Timeout).id)));
    // The failures must come in this order: unsafe name, cut listing, local error.
    const SFailure expected[] = {
        {ECopyFailure::UnsafeName, "\\a/b", "the name cannot be used on this computer"},
        {ECopyFailure::ListingCut, "\\A\\", "the device did not list the folder completely: " + timeout},
        {ECopyFailure::LocalError, "\\locked.csv", "local access error: "},
    };
    ASSERT_EQ(s.failures.size(), std::size(expected));
    for (std::size_t i = 0; i < s.failures.size(); ++i) {
        EXPECT_EQ(s.failures[i].kind, expected[i].kind) << i;
        EXPECT_EQ(s.failures[i].cardPath, expected[i].cardPath) << i;
        EXPECT_TRUE(s.failures[i].detail.starts_with(expected[i].detailBegins)) << s.failures[i].detail;
    }
    // Each failure lands in exactly one of the four counters, so their sum equals the list's
    // length.
    EXPECT_EQ(s.unsafeNames + s.cutListings + s.filesLocalError + s.filesIncomplete, s.failures.size());
}

TEST_F(CardCopyTest, NamesThatWouldLeaveTheFolderAreNeverUsed) {
    card_.PutFile("\\good.csv", "ok");
    // Four raw names that must never be used: parent steps with backslashes, a slash, "." as a
    // folder, and an embedded NUL (the length 5 keeps the NUL in the string).
    card_.PutRawEntry("", "..\\..\\evil", false);
    card_.PutRawEntry("", "a/b", false);
    card_.PutRawEntry("", ".", true);
    card_.PutRawEntry("", std::string("nul\0x", 5), false);
    const SCopySummary s = Sync();
    EXPECT_EQ(s.unsafeNames, 4u);
    EXPECT_FALSE(s.AllComplete());
    EXPECT_EQ(Local("good.csv"), "ok");
    // Exactly one entry in the whole tree, and nothing beside the folder.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir_), {}), 1);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil"));
    EXPECT_NE(console_.text_.find("'\\a/b': not copied"), std::string::npos);
}

TEST_F(CardCopyTest, ListingCutShortIsNeverAFullSuccess) {
    card_.PutFile("\\A\\one.csv", "1");
    card_.PutFile("\\A\\two.csv", "2");
    // The listing of \A ends early, so its files are never seen; that alone must keep the run from
    // counting as a full success.
    card_.cutListingOf = "\\A";
    const SCopySummary cut = Sync();
    EXPECT_EQ(cut.cutListings, 1u);
    EXPECT_FALSE(cut.AllComplete()) << "files that were never listed were never copied";
    // The cause is named, so that a wrong speed or address (no answer) shows as such.
    EXPECT_NE(console_.text_.find("'\\A\\': the device did not list the folder completely: " +
                                  std::string(GetBuiltinText(static_cast<std::uint16_t>(BusErrorText(BusError::Timeout).id)))),
              std::string::npos)
        << console_.text_;
    // "-" names no folder, so the next run gets the whole listing and copies the missed files.
    card_.cutListingOf = "-";
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("A/two.csv"), "2");
}

// Sync sets skipOnLocalError, so the locked file is skipped without a question and the next file
// is still copied.
TEST_F(CardCopyTest, LockedLocalFileIsSkippedAndTheRunGoesOn) {
    card_.PutFile("\\locked.csv", "card");
    card_.PutFile("\\free.csv", "card");
    WriteLocal("locked.csv", "");
    const int fd = open((dir_ / "locked.csv").c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const SCopySummary s = Sync();
    close(fd);
    EXPECT_EQ(s.filesLocalError, 1u);
    EXPECT_EQ(s.filesComplete, 1u);
    EXPECT_EQ(Local("free.csv"), "card");
    EXPECT_NE(console_.text_.find("locked.csv skipped due to local access error\n"), std::string::npos);
}

TEST_F(CardCopyTest, ReadOnlyLocalFileIsContinuedAndStaysReadOnly) {
    card_.PutFile("\\ro.csv", Bytes(500, 'r'));
    WriteLocal("ro.csv", Bytes(500, 'r').substr(0, 100));
    // The test checks afterwards that the owner write bit is still clear, and that the file was
    // continued to 500 bytes.
    fs::permissions(dir_ / "ro.csv", fs::perms::owner_read);
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("ro.csv"), Bytes(500, 'r'));
    EXPECT_EQ(fs::status(dir_ / "ro.csv").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(CardCopyTest, CancelMidFileStopsTheRunAndLeavesAResumablePrefix) {
    const std::string big = Bytes(5000, 'z');
    card_.PutFile("\\a.csv", big);
    card_.PutFile("\\b.csv", "later");
    CEvent stop;
    // The fake card sets the stop event itself once 738 bytes have been read, partway through
    // a.csv.
    card_.stopToSet = &stop;
    card_.stopAfterBytes = 246 * 3;
    bool result = true;
    Sync(ECopyFilter::All, &stop, &result);
    EXPECT_FALSE(result);
    const std::string partial = Local("a.csv");
    // What arrived is a prefix of the card file, and b.csv is never begun, so a later run can
    // continue a.csv from its local end.
    EXPECT_EQ(partial, big.substr(0, partial.size()));
    EXPECT_LT(partial.size(), big.size());
    EXPECT_FALSE(fs::exists(dir_ / "b.csv"));
    card_.stopToSet = nullptr;
    EXPECT_TRUE(Sync().AllComplete());
    EXPECT_EQ(Local("a.csv"), big);
}

TEST_F(CardCopyTest, ConsoleLinesShowThePercentageRewrittenInPlace) {
    card_.PutFile("\\f.csv", Bytes(1000, 'c'));
    WriteLocal("f.csv", Bytes(1000, 'c').substr(0, 250));
    Sync();
    // Starting from 250 of 1000 bytes, the line shows 25%, four backspaces erase " 25%", then "
    // 100%" and the newline follow; one begin and end pair wraps the transfer.
    EXPECT_EQ(console_.text_, "f.csv 25%\b\b\b\b 100%\n");
    EXPECT_EQ(console_.begins_, 1);
    EXPECT_EQ(console_.ends_, 1);
}

TEST_F(CardCopyTest, ProgressTotalsAndDoneBytes) {
    card_.PutFile("\\a", Bytes(300, 'a'));
    card_.PutFile("\\b", Bytes(200, 'b'));
    SFileFolderList source;
    source.localFolder = dir_.string();
    // Built without Sync to watch progress: onTotals reports 500 bytes before copying, and
    // afterwards current and currentDone describe the last file.
    CCopyFilesFoldersOperation op(card_, source);
    op.appendAll = true;
    std::uint64_t totals = 0;
    op.onTotals = [&](const SOperationProgress& p) { totals = p.total; };
    ASSERT_TRUE(op.Run(nullptr));
    EXPECT_EQ(totals, 500u);
    const SOperationProgress p = op.Progress();
    EXPECT_EQ(p.done, 500u);
    EXPECT_EQ(p.current, "b");
    EXPECT_EQ(p.currentDone, 200u);
    EXPECT_EQ(p.outcomes, (std::vector<SItemOutcome>{{"a", EItemOutcome::Done}, {"b", EItemOutcome::Done}}));
}

// Without appendAll the existing file raises a question offering append; Skip keeps the local
// text, and the new file raises none.
TEST_F(CardCopyTest, ExistingFilesFollowTheAnswerWhenNoOptionDecides) {
    card_.PutFile("\\keep.csv", "card-content");
    card_.PutFile("\\new.csv", "n");
    WriteLocal("keep.csv", "local");
    SFileFolderList source;
    source.localFolder = dir_.string();
    CCopyFilesFoldersOperation op(card_, source);
    std::vector<std::string> asked;
    test::ScriptedQuestions questions;
    questions.existingFile = [&](const SExistingFileQuestion& q) {
        EXPECT_TRUE(q.appendOffered);
        asked.push_back(q.localPath);
        return EExistingFileAnswer::Skip;
    };
    op.SetQuestions(&questions);
    ASSERT_TRUE(op.Run(nullptr));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Local("keep.csv"), "local");
    EXPECT_EQ(Local("new.csv"), "n");
}

using EExistingFile = EExistingFileAnswer;

struct ExistingFileCase {
    const char* name;
    std::vector<EExistingFile> answers;  // given in this order, one per question
    std::size_t asked;
    std::string outcome;  // per file a, b, c: 'A' appended, 'R' rewritten, '-' left as it was
};

// An appended file is read from 300 ("@300" in the log), a rewritten one from 0; an "all" answer
// ends the questions, and Cancel leaves the remaining files untouched while Run still returns
// true.
TEST_F(CardCopyTest, ExistingFilesFollowTheAnswersAndTheAllAnswersStopTheQuestions) {
    const ExistingFileCase cases[] = {
        {"append each", {EExistingFile::Append, EExistingFile::Append, EExistingFile::Append}, 3, "AAA"},
        {"append all", {EExistingFile::AppendAll}, 1, "AAA"},
        {"rewrite all", {EExistingFile::RewriteAll}, 1, "RRR"},
        {"skip all", {EExistingFile::SkipAll}, 1, "---"},
        {"one of each", {EExistingFile::Skip, EExistingFile::Rewrite, EExistingFile::Append}, 3, "-RA"},
        {"skip, then rewrite all", {EExistingFile::Skip, EExistingFile::RewriteAll}, 2, "-RR"},
        {"cancel first", {EExistingFile::Cancel}, 1, "---"},
        {"cancel second", {EExistingFile::Append, EExistingFile::Cancel}, 2, "A--"},
    };
    const std::string names = "abc";
    for (const ExistingFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        card_ = CFakeCard();
        fs::remove_all(dir_);
        for (const char n : names) {
            card_.PutFile(std::string("\\") + n + ".csv", Bytes(600, n));
            WriteLocal(std::string(1, n) + ".csv", Bytes(600, n).substr(0, 300));
        }
        SFileFolderList source;
        source.localFolder = dir_.string();
        CCopyFilesFoldersOperation op(card_, source);
        std::size_t asked = 0;
        test::ScriptedQuestions questions;
        op.SetQuestions(&questions);
        questions.existingFile = [&](const SExistingFileQuestion& q) {
            const std::string& path = q.localPath;
            // Every file is asked about in turn until an "all" answer decides the rest.
            EXPECT_EQ(path, (dir_ / (std::string(1, names[asked % names.size()]) + ".csv")).string());
            // Questions beyond the scripted answers get Skip.
            const EExistingFile answer = asked < c.answers.size() ? c.answers[asked] : EExistingFile::Skip;
            ++asked;
            return answer;
        };
        EXPECT_TRUE(op.Run(nullptr)) << "answers are no cancel of the operation";
        EXPECT_EQ(asked, c.asked);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string file = std::string(1, names[i]) + ".csv";
            const std::string read = std::string("\\") + file + (c.outcome[i] == 'A' ? "@300" : "@0");
            const bool wasRead = std::find(card_.reads.begin(), card_.reads.end(), read) != card_.reads.end();
            EXPECT_EQ(wasRead, c.outcome[i] != '-') << file;
            EXPECT_EQ(Local(file), c.outcome[i] == '-' ? Bytes(600, names[i]).substr(0, 300) : Bytes(600, names[i]))
                << file;
        }
        // Every recorded read must have been made with the device held.
        for (const bool held : card_.heldReads) EXPECT_TRUE(held) << "a manual copy keeps the device per file";
    }
}


struct LocalErrorCase {
    const char* name;
    bool blockWithFolder;  // a folder where the file goes, instead of another program's lock
    bool skipOnLocalError;
    std::vector<ELocalErrorAnswer> answers;
    std::size_t asked;
    bool blockedCopied, nextCopied;
};

// The first file is blocked either by a lock, which asks with a Sharing error, or by a folder of
// the same name, which is never asked. Retry succeeds only when the callback released the lock;
// Abort leaves the second file uncopied.
TEST_F(CardCopyTest, LocalFileInUseIsDecidedByTheAnswer) {
    const LocalErrorCase cases[] = {
        {"ignore", false, false, {ELocalErrorAnswer::Ignore}, 1, false, true},
        {"abort ends the copy", false, false, {ELocalErrorAnswer::Abort}, 1, false, false},
        {"retry after the lock went", false, false, {ELocalErrorAnswer::Retry}, 1, true, true},
        {"retry while still locked", false, false, {ELocalErrorAnswer::Retry, ELocalErrorAnswer::Ignore}, 2,
         false, true},
        {"skipped without asking", false, true, {}, 0, false, true},
        {"other failures are not asked", true, false, {ELocalErrorAnswer::Abort}, 0, false, true},
    };
    for (const LocalErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        card_ = CFakeCard();
        fs::remove_all(dir_);
        card_.PutFile("\\1.csv", "first");
        card_.PutFile("\\2.csv", "second");
        int holder = -1;
        if (c.blockWithFolder) {
            fs::create_directories(dir_ / "1.csv");
        } else {
            WriteLocal("1.csv", "");
            // O_CLOEXEC keeps the lock descriptor out of any child process, so only this
            // descriptor holds the lock.
            holder = open((dir_ / "1.csv").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        SFileFolderList source;
        source.localFolder = dir_.string();
        CCopyFilesFoldersOperation op(card_, source);
        op.appendAll = true;
        op.skipOnLocalError = c.skipOnLocalError;
        op.console = &console_;
        std::size_t asked = 0;
        test::ScriptedQuestions questions;
        op.SetQuestions(&questions);
        questions.localError = [&](const SLocalErrorQuestion& q) {
            EXPECT_EQ(q.localPath, (dir_ / "1.csv").string());
            EXPECT_EQ(q.error, ELocalError::Sharing);
            const ELocalErrorAnswer answer = asked < c.answers.size() ? c.answers[asked] : ELocalErrorAnswer::Ignore;
            ++asked;
            // The user lets the other program go before asking to try again.
            if (answer == ELocalErrorAnswer::Retry && c.asked == 1) close(std::exchange(holder, -1));
            return answer;
        };
        EXPECT_TRUE(op.Run(nullptr));
        // Releases the lock when no retry released it in the callback.
        if (holder >= 0) close(holder);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(!c.blockWithFolder && Local("1.csv") == "first", c.blockedCopied);
        EXPECT_EQ(fs::exists(dir_ / "2.csv") && Local("2.csv") == "second", c.nextCopied);
        EXPECT_EQ(op.Summary().filesLocalError, c.blockedCopied ? 0u : 1u);
        // 5 bytes of "first" plus 6 of "second": the blocked file adds to the done bytes even when
        // it was skipped.
        EXPECT_EQ(op.Progress().done, 5u + (c.nextCopied ? 6u : 0u))
            << "a skipped file counts as done";
    }
}

}  // namespace
}  // namespace trv
