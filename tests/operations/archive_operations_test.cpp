// The archive operations: each gives what its archive tool gives when run alone, stops in the
// middle of a file when cancelled, and lets another thread read its progress.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "archive/archive_merge.h"
#include "archive/range_selection.h"
#include "archive/signature_check.h"
#include "archive/signature_location.h"
#include "archive/signature_removal.h"
#include "archive/three_extremes.h"
#include "operations/archive_check_sign_operation.h"
#include "operations/archive_extremes_operation.h"
#include "operations/archive_merge_operation.h"
#include "operations/archive_range_operation.h"
#include "operations/archive_remove_sign_operation.h"
#include "tests/archive/archive_test_support.h"
#include "tests/operations/scripted_questions.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::CScratchFolder;
using test::DataLine;
using test::ReadWhole;
using test::SignLines;
using test::TestKey;

// A signed file of the given data lines after a header; line k carries k and k/10 in channels 1
// and 2.
std::string SignedFile(int lines, int firstValue = 0) {
    // Line k has the time k seconds after midnight (k = 3725 gives "01:02:05"), v in channel 1,
    // and v/10 with a decimal comma in channel 2 (17 gives "1,7").
    std::vector<std::string> text = {"Time;Ch1;Ch2"};
    for (int k = 0; k < lines; ++k) {
        const int v = firstValue + k;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", (k / 3600) % 24, (k / 60) % 60, k % 60);
        text.push_back(DataLine(time, {std::to_string(v), std::to_string(v / 10) + "," + std::to_string(v % 10)}));
    }
    return SignLines(text, TestKey());
}

// About 700 KiB of data lines, each ending with a well-formed block that signs nothing: the tools
// read 256 KiB at a time, so such a file takes several pieces.
std::string BigFile() {
    std::string file = "Time;Ch1\r\n";
    const std::string block = ";#" + std::string(32, 'A') + "#\r\n";
    // Each block is 37 bytes; 6500 such lines make the file several 256 KiB pieces long.
    for (int k = 0; k < 6500; ++k) file += DataLine("12:00:00", {std::to_string(k)}) + block;
    return file;
}

class ArchiveOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        signed_ = scratch_.Write("2026-11-02.csv", SignedFile(40));
        std::string changed = ReadWhole(signed_);
        // "00:00:17;" is 9 characters, so index 9 is the first digit of the value 17, which
        // becomes 97 and breaks that line's signature.
        changed[changed.find("00:00:17;17") + 9] = '9';  // line 19: the header is line 1
        changed_ = scratch_.Write("2026-11-03.csv", changed);
        plain_ = scratch_.Write("2026-11-04.csv", "Time;Ch1\r\n" + DataLine("01:00:00", {"5", "-3,5"}) + "\r\n");
        missing_ = scratch_.Path("absent.csv");
        // The tests index results by this order: signed, changed, unsigned and missing.
        files_ = {signed_, changed_, plain_, missing_};
    }

    CScratchFolder scratch_;
    std::string signed_, changed_, plain_, missing_;
    std::vector<std::string> files_;
};

TEST_F(ArchiveOperationsTest, CheckGivesTheResultsOfThePlainCheckAndLocatesTheChange) {
    const auto plain = CheckFileSignatures(files_, TestKey());
    ASSERT_TRUE(plain);
    // Locating must not change any result, only add the line of the first mismatch.
    for (bool locate : {false, true}) {
        CCheckDigitalSignOperation op({files_, TestKey(), locate});
        ASSERT_TRUE(op.Run(nullptr));
        ASSERT_TRUE(op.Results());
        const auto& results = *op.Results();
        ASSERT_EQ(results.size(), plain->size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].path, (*plain)[i].path);
            EXPECT_EQ(results[i].result, (*plain)[i].result) << i << " locate " << locate;
        }
        EXPECT_EQ(results[1].result, SignatureCheckResult::NotMatched);
        EXPECT_EQ(results[1].firstMismatchLine, locate ? 19u : 0u);
        EXPECT_EQ(results[0].firstMismatchLine, 0u);
        // The missing file gives FileError instead of stopping the check.
        EXPECT_EQ(results[3].result, SignatureCheckResult::FileError);
    }
}

TEST_F(ArchiveOperationsTest, CheckLocatesTheChangedLineOfTheSampleFile) {
    const std::string samples = test::SamplesFolder();
    const auto key = ReadSignatureKeyFile(samples + "/signature.key");
    ASSERT_TRUE(key);
    // The order of the results follows the order of the paths given.
    CCheckDigitalSignOperation op({{samples + "/2026-11-03.csv", samples + "/2026-11-02.csv",
                                    samples + "/2026-11-04.csv"}, *key, true});
    ASSERT_TRUE(op.Run(nullptr));
    const auto& r = *op.Results();
    EXPECT_EQ(r[0].result, SignatureCheckResult::Matched);
    EXPECT_EQ(r[1].result, SignatureCheckResult::NotMatched);
    EXPECT_EQ(r[1].firstMismatchLine, 93u);
    EXPECT_EQ(r[2].result, SignatureCheckResult::NoSignature);
}

TEST_F(ArchiveOperationsTest, RemovalWritesWhatThePlainRemovalWrites) {
    const std::string ours = scratch_.Path("ours"), theirs = scratch_.Path("theirs");
    fs::create_directories(ours);
    fs::create_directories(theirs);
    // The plain removal writes into theirs and the operation into ours; each target must exist in
    // both folders or in neither, with the same bytes.
    const auto plain = RemoveSignatures(files_, theirs, nullptr);
    CRemoveSignOperation op({files_, ours});
    ASSERT_TRUE(op.Run(nullptr));
    ASSERT_EQ(op.Report().files.size(), plain.files.size());
    for (std::size_t i = 0; i < plain.files.size(); ++i) {
        EXPECT_EQ(op.Report().files[i].result, plain.files[i].result) << i;
        const std::string name = fs::path(plain.files[i].target).filename().string();
        EXPECT_EQ(fs::exists(ours + "/" + name), fs::exists(theirs + "/" + name));
        if (fs::exists(theirs + "/" + name)) {
            EXPECT_EQ(ReadWhole(ours + "/" + name), ReadWhole(theirs + "/" + name));
        }
    }
    // Index 3 is the missing source file.
    EXPECT_EQ(op.Report().files[3].result, SignatureRemovalResult::SourceOpenError);
}

TEST_F(ArchiveOperationsTest, RemovalAsksOnTheWorkerThreadAndFollowsTheAnswer) {
    const std::string out = scratch_.Path("out");
    fs::create_directories(out);
    test::WriteWhole(out + "/2026-11-02.csv", "old");
    test::WriteWhole(out + "/2026-11-03.csv", "old");
    std::vector<std::string> asked;
    test::ScriptedQuestions questions;
    // SkipAll at the first existing target covers every later one: 2026-11-03.csv keeps "old"
    // without a second question, and the absent 2026-11-04.csv is still written.
    questions.existingFile = [&asked](const SExistingFileQuestion& q) {
        EXPECT_FALSE(q.appendOffered) << "a target is replaced whole or left";
        asked.push_back(q.localPath);
        return EExistingFileAnswer::SkipAll;
    };
    CRemoveSignOperation op({{signed_, changed_, plain_}, out});
    op.SetQuestions(&questions);
    ASSERT_TRUE(op.Run(nullptr));
    EXPECT_EQ(asked.size(), 1u) << "skip all answers for the later targets";
    EXPECT_EQ(ReadWhole(out + "/2026-11-03.csv"), "old");
    EXPECT_TRUE(fs::exists(out + "/2026-11-04.csv"));
}

TEST_F(ArchiveOperationsTest, MergeWritesWhatThePlainMergeWrites) {
    const auto plain = MergeArchiveFiles(files_, scratch_.Path("theirs.csv"));
    CMergeFilesOperation op({files_, scratch_.Path("ours.csv")});
    ASSERT_TRUE(op.Run(nullptr));
    EXPECT_EQ(op.Report().result, plain.result);
    EXPECT_EQ(op.Report().inputs, plain.inputs);
    EXPECT_EQ(ReadWhole(scratch_.Path("ours.csv")), ReadWhole(scratch_.Path("theirs.csv")));
}

TEST_F(ArchiveOperationsTest, ExtremesAndRangesGiveWhatThePlainToolsGive) {
    PickedChannels picked;
    // Channel 40 does not occur in these files.
    picked.set(0).set(1).set(40);
    const auto extremes = CalcThreeExtremes(files_, picked);
    CCalc3ExtremusOperation extremesOp({files_, picked});
    ASSERT_TRUE(extremesOp.Run(nullptr));
    ASSERT_TRUE(extremesOp.Result() && extremes);
    EXPECT_EQ(extremesOp.Result()->outcome, ValueSelectionOutcome::Found);
    EXPECT_EQ(extremesOp.Result()->channels, extremes->channels);
    // Only the missing file is unreadable; the unsigned file is still read.
    EXPECT_EQ(extremesOp.Result()->unreadableFiles, (std::vector<std::string>{missing_}));

    const RangeLimits limits{10, 5, 30, 25.5};
    const auto ranges = SelectByRange(files_, picked, limits);
    CSelectByRangeOperation rangeOp({files_, picked, limits});
    ASSERT_TRUE(rangeOp.Run(nullptr));
    ASSERT_TRUE(rangeOp.Result() && ranges);
    EXPECT_EQ(rangeOp.Result()->outcome, ranges->outcome);
    ASSERT_EQ(rangeOp.Result()->channels.size(), ranges->channels.size());
    for (std::size_t k = 0; k < ranges->channels.size(); ++k) {
        EXPECT_EQ(rangeOp.Result()->channels[k].classes, ranges->channels[k].classes);
        EXPECT_EQ(rangeOp.Result()->channels[k].overall, ranges->channels[k].overall);
    }
    EXPECT_EQ(rangeOp.Result()->table.moments, ranges->table.moments);
}

// Each operation over three files of several pieces each, cancelled from its own progress
// report while it reads the second file.
struct CancelCase {
    const char* name;
    std::function<std::unique_ptr<CArchiveOperation>(const std::vector<std::string>& files,
                                                     const std::string& out)>
        make;
    // What must hold of the stopped operation and the output folder.
    std::function<void(CArchiveOperation& op, const std::string& out)> expect;
};

TEST(ArchiveOperationsCancelTest, CancelInTheMiddleOfAFileStopsTheRun) {
    CScratchFolder scratch;
    const std::string big = BigFile();
    const std::vector<std::string> files = {scratch.Write("a.csv", big), scratch.Write("b.csv", big),
                                            scratch.Write("c.csv", big)};
    PickedChannels picked;
    picked.set(0);
    const CancelCase cases[] = {
        {"check",
         [](const auto& in, const auto&) {
             return std::make_unique<CCheckDigitalSignOperation>(SCheckDigitalSignInput{in, TestKey(), false});
         },
         [](CArchiveOperation& op, const auto&) {
             EXPECT_FALSE(static_cast<CCheckDigitalSignOperation&>(op).Results());
         }},
        {"check and locate",
         [](const auto& in, const auto&) {
             return std::make_unique<CCheckDigitalSignOperation>(SCheckDigitalSignInput{in, TestKey(), true});
         },
         [](CArchiveOperation& op, const auto&) {
             EXPECT_FALSE(static_cast<CCheckDigitalSignOperation&>(op).Results());
         }},
        {"remove",
         [](const auto& in, const auto& out) {
             return std::make_unique<CRemoveSignOperation>(SRemoveSignInput{in, out});
         },
         [](CArchiveOperation& op, const auto& out) {
             const auto& report = static_cast<CRemoveSignOperation&>(op).Report();
             EXPECT_EQ(report.end, ArchiveRunEnd::Stopped);
             // Only the finished first file appears in the report.
             ASSERT_EQ(report.files.size(), 1u);
             // The first copy is complete; the second was never put in place, nothing is left over.
             std::vector<std::string> names;
             for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
             EXPECT_EQ(names, (std::vector<std::string>{"a.csv"}));
         }},
        {"merge",
         [](const auto& in, const auto& out) {
             return std::make_unique<CMergeFilesOperation>(SMergeFilesInput{in, out + "/merged.csv"});
         },
         [](CArchiveOperation& op, const auto& out) {
             EXPECT_EQ(static_cast<CMergeFilesOperation&>(op).Report().result, MergeResult::Stopped);
             // A stopped merge leaves no partial output file.
             EXPECT_TRUE(fs::is_empty(out));
         }},
        {"extremes",
         [picked](const auto& in, const auto&) {
             return std::make_unique<CCalc3ExtremusOperation>(SCalc3ExtremusInput{in, picked});
         },
         [](CArchiveOperation& op, const auto&) {
             EXPECT_FALSE(static_cast<CCalc3ExtremusOperation&>(op).Result());
         }},
        {"range",
         [picked](const auto& in, const auto&) {
             return std::make_unique<CSelectByRangeOperation>(
                 SSelectByRangeInput{in, picked, RangeLimits{10, 0, 30, 20}});
         },
         [](CArchiveOperation& op, const auto&) {
             EXPECT_FALSE(static_cast<CSelectByRangeOperation&>(op).Result());
         }},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = scratch.Path(std::string("out-") + c.name);
        fs::create_directories(out);
        std::unique_ptr<CArchiveOperation> op = c.make(files, out);
        SOperationProgress atCancel;
        op->SetProgressListener([&op, &atCancel](const SOperationProgress& p) {
            // Cancels once, at the first report on the second file (done == 1) that is partway
            // through it; the IsStopped check keeps later reports from cancelling again.
            if (p.done == 1 && p.currentDone < p.currentSize && !op->IsStopped()) {
                atCancel = p;
                op->Cancel();
            }
        });
        CEvent stop;
        bool result = true;
        // Run goes on its own thread so that the listener and the Cancel call run on the worker
        // thread, as they would outside a test.
        std::thread worker([&] { result = op->Run(&stop); });
        worker.join();
        EXPECT_FALSE(result);
        // Cancel sets the very event passed to Run, not one of the operation's own.
        EXPECT_TRUE(stop.IsSet()) << "the given stop event is the one cancelled";
        EXPECT_EQ(atCancel.done, 1u);
        EXPECT_EQ(atCancel.current, files[1]);
        EXPECT_GT(atCancel.currentDone, 0u);
        // The run ended at the piece it was cancelled in.
        const SOperationProgress last = op->Progress();
        EXPECT_EQ(last.done, 1u);
        EXPECT_EQ(last.currentDone, atCancel.currentDone);
        EXPECT_EQ(last.total, 3u);
        c.expect(*op, out);
    }
}

TEST(ArchiveOperationsCancelTest, CancelBeforeTheRunReadsNothing) {
    CScratchFolder scratch;
    const std::string file = scratch.Write("a.csv", SignedFile(3));
    CCheckDigitalSignOperation op({{file}, TestKey(), false});
    op.Cancel();
    // A cancel made before Run makes it return false before it reads any byte.
    EXPECT_FALSE(op.Run(nullptr));
    EXPECT_FALSE(op.Results());
    EXPECT_EQ(op.Progress().currentDone, 0u);
}

// Both passes read the files on every core; the progress still reads as one file after the other
// and ends with the last file at its end.
TEST(ArchiveOperationsProgressTest, AnotherThreadReadsTheProgressWhileTheToolRuns) {
    // Both files have the same content, so every snapshot must report the same currentSize
    // whichever file it names.
    CScratchFolder scratch;
    const std::string big = BigFile();
    const std::vector<std::string> files = {scratch.Write("a.csv", big), scratch.Write("b.csv", big)};
    for (bool locate : {false, true}) {
        SCOPED_TRACE(locate ? "check and locate" : "check");
        CCheckDigitalSignOperation op({files, TestKey(), locate});
        // The reader takes snapshots as the worker reports; each one is whole: its counts belong to
        // one report.
        CEvent reported;
        op.SetProgressListener([&reported](const SOperationProgress&) { reported.Set(); });
        std::thread worker([&] { op.Run(nullptr); });
        // Waiting for the first report makes sure the snapshots are taken while the run is in
        // progress.
        ASSERT_TRUE(reported.Wait(60s));
        for (int i = 0; i < 100; ++i) {
            const SOperationProgress p = op.Progress();
            EXPECT_EQ(p.total, 2u);
            // done is the index of the file being read, so current must be the path at that index.
            EXPECT_EQ(p.current, files[p.done]);
            EXPECT_EQ(p.currentSize, big.size());
            EXPECT_LE(p.currentDone, p.currentSize);
        }
        worker.join();
        // After the run, done still points at the last file and currentDone equals its full size.
        EXPECT_EQ(op.Progress().done, 1u);
        EXPECT_EQ(op.Progress().currentDone, big.size());
        ASSERT_TRUE(op.Results());
        EXPECT_EQ((*op.Results())[1].result, SignatureCheckResult::NotMatched);
    }
}

}  // namespace
}  // namespace trv
