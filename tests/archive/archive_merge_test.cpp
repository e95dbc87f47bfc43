/*
 * Tests MergeArchiveFiles, which writes its inputs one after another into a single output with
 * their signature blocks cut and every line ended by CR LF. Each test writes its inputs into a
 * scratch folder, then checks the output bytes and the SMergeReport. The report holds an overall
 * MergeResult and one MergeInputResult per input, in input order. The cases cover input order, a
 * signed sample against its unsigned copy, empty lines, an output that is also an input, outputs
 * and inputs that cannot be opened, and stops requested through SArchiveTaskHooks.
 */
#include "archive/archive_merge.h"

#include <gtest/gtest.h>

#include "archive/archive_input_file.h"
#include "archive_test_support.h"

namespace trv {
namespace {

using I = MergeInputResult;

class ArchiveMergeTest : public ::testing::Test {
protected:
    // Writes the bytes into the test's scratch folder and returns the full path.
    std::string File(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
    // The folder and everything in it are removed when the test object is destroyed.
    test::CScratchFolder folder_;
};

TEST_F(ArchiveMergeTest, ConcatenatesInTheGivenOrderWithoutBlocks) {
    const SignatureKey key = test::TestKey();
    const std::string a = File("a.csv", test::SignLines({"Time;Ch1", "00:00:00;1", "00:01:00;2"}, key));
    const std::string b = File("b.csv", test::SignLines({"Time;Ch1", "12:00:00;3"}, key));
    const std::string out = folder_.Path("merged.csv");
    // b comes before a, so the output follows the argument order rather than the file names.
    const SMergeReport report = MergeArchiveFiles({b, a}, out);
    EXPECT_EQ(report.result, MergeResult::Merged);
    EXPECT_EQ(report.inputs, (std::vector<I>{I::Merged, I::Merged}));
    // Both files keep their header lines; each data line loses its ";#" block and ends with CR LF.
    EXPECT_EQ(test::ReadWhole(out), "Time;Ch1\r\n12:00:00;3\r\nTime;Ch1\r\n00:00:00;1\r\n00:01:00;2\r\n");
}

TEST_F(ArchiveMergeTest, SingleSampleBecomesTheUnsignedSample) {
    const std::string dir = test::SamplesFolder();
    const std::string out = folder_.Path("one.csv");
    EXPECT_EQ(MergeArchiveFiles({dir + "/2026-11-03.csv"}, out).result, MergeResult::Merged);
    EXPECT_EQ(test::ReadWhole(out), test::ReadWhole(dir + "/2026-11-04.csv"));
}

TEST_F(ArchiveMergeTest, EmptyLinesGoAndLinesEndingInHashLoseTheirLast35Characters) {
    // Traced: the leading "\r\n" is an empty line and goes. "Keep", 34 dots and "#" make 39
    // characters, and cutting the last 35 leaves "Keep". The second empty line goes. "12:00:00;1#"
    // has only 11 characters, so it is kept whole. "last" has no line end and gets CR LF.
    const std::string a = File("a.csv", "\r\nKeep" + std::string(34, '.') + "#\n\n12:00:00;1#\nlast");
    const std::string out = folder_.Path("m.csv");
    EXPECT_EQ(MergeArchiveFiles({a}, out).result, MergeResult::Merged);
    EXPECT_EQ(test::ReadWhole(out), "Keep\r\n12:00:00;1#\r\nlast\r\n");
}

// The user chose an input as the output: it is read whole before it is replaced.
TEST_F(ArchiveMergeTest, OutputThatIsAnInputIsReadBeforeItIsReplaced) {
    // The long line spans three pieces, so the output replaces a only after every piece of a has
    // been read.
    const std::string big(2 * kArchivePieceSize + 17, '7');
    const std::string a = File("a.csv", "12:00:00;" + big + "\r\n");
    const std::string b = File("b.csv", "12:00:01;2\r\n");
    const SMergeReport report = MergeArchiveFiles({b, a}, a);
    EXPECT_EQ(report.result, MergeResult::Merged);
    EXPECT_EQ(test::ReadWhole(a), "12:00:01;2\r\n12:00:00;" + big + "\r\n");
    // Only a.csv and b.csv remain in the folder.
    EXPECT_EQ(folder_.Names().size(), 2u) << "no temporary file left";
}

TEST_F(ArchiveMergeTest, OutputThatCannotBeCreatedIsAnError) {
    const std::string a = File("a.csv", "x\r\n");
    // The output's folder does not exist. The merge fails before reading, so the single input is
    // marked NotReached.
    const SMergeReport report = MergeArchiveFiles({a}, folder_.Path("no/such/folder/m.csv"));
    EXPECT_EQ(report.result, MergeResult::OutputCreateError);
    EXPECT_EQ(report.inputs, std::vector<I>{I::NotReached});
}

TEST_F(ArchiveMergeTest, InputsThatCannotBeOpenedContributeNothing) {
    const std::string a = File("a.csv", "A\r\n");
    const std::string out = folder_.Path("m.csv");
    // The third input is the scratch folder itself; like the missing file, it is an OpenError. The
    // merge still succeeds with the one readable input.
    const SMergeReport report = MergeArchiveFiles({folder_.Path("missing.csv"), a, folder_.Folder().string()}, out);
    EXPECT_EQ(report.result, MergeResult::Merged);
    EXPECT_EQ(report.inputs, (std::vector<I>{I::OpenError, I::Merged, I::OpenError}));
    EXPECT_EQ(test::ReadWhole(out), "A\r\n");
}

// A stopped merge leaves the output as it was: an old output stays whole, no half file appears.
TEST_F(ArchiveMergeTest, StopLeavesTheOutputAsItWas) {
    // Each copy of a spans three pieces, and a is merged twice, so stopRequested is asked many
    // times during the merge.
    const std::string a = File("a.csv", "12:00:00;" + std::string(3 * kArchivePieceSize, '5') + "\r\n");
    const std::string out = File("m.csv", "old merge");
    // Each value of stopAt stops the merge at a different query, from the very first onward.
    for (const int stopAt : {1, 2, 3, 5}) {
        int asked = 0;
        SArchiveTaskHooks hooks;
        // asked is declared anew in each round, so the hook returns true only on the stopAt-th
        // call of that round.
        hooks.stopRequested = [&asked, stopAt] { return ++asked == stopAt; };
        const SMergeReport report = MergeArchiveFiles({a, a}, out, hooks);
        EXPECT_EQ(report.result, MergeResult::Stopped) << stopAt;
        EXPECT_EQ(test::ReadWhole(out), "old merge");
        // No temporary file remains beside a.csv and m.csv.
        EXPECT_EQ(folder_.Names().size(), 2u);
    }
}

}  // namespace
}  // namespace trv
