/*
 * Tests RemoveSignatures, which copies each source file into an output folder without its
 * signature blocks, ending lines with "\r\n" and dropping empty ones. The fixture keeps sources
 * and output in two scratch folders. Remove runs the removal into the output folder with an
 * optional question for existing targets and optional stop hooks. The report holds a row per file
 * handled and how the run ended. The tests check those rows, the end, the bytes written, and that
 * no half-written or temporary file is left.
 */
#include "archive/signature_removal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/archive_input_file.h"
#include "archive_test_support.h"

namespace trv {
namespace {

using R = SignatureRemovalResult;

class SignatureRemovalTest : public ::testing::Test {
protected:
    // Writes a source file and returns its path.
    std::string Source(const std::string& name, const std::string& bytes) { return sources_.Write(name, bytes); }
    // Path a target of this name gets in the output folder, whether or not it exists.
    std::string Target(const std::string& name) const { return out_.Path(name); }

    // Runs the removal into out_; when a test gives no question or hooks, empty ones are passed
    // on.
    SSignatureRemovalReport Remove(const std::vector<std::string>& files, const ExistingTargetQuestion& ask = {},
                                   const SArchiveTaskHooks& hooks = {}) {
        return RemoveSignatures(files, out_.Folder().string(), ask, hooks);
    }

    test::CScratchFolder sources_;
    test::CScratchFolder out_;
};

// A copy of the matching sample without its blocks is byte for byte the unsigned sample.
TEST_F(SignatureRemovalTest, SignedSampleBecomesTheUnsignedSample) {
    const std::string dir = test::SamplesFolder();
    // Removing the blocks of the matching sample must give exactly the unsigned sample's bytes.
    const SSignatureRemovalReport report = Remove({dir + "/2026-11-03.csv"});
    EXPECT_EQ(report.end, ArchiveRunEnd::Completed);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].result, R::Written);
    EXPECT_EQ(report.files[0].target, Target("2026-11-03.csv"));
    EXPECT_EQ(test::ReadWhole(Target("2026-11-03.csv")), test::ReadWhole(dir + "/2026-11-04.csv"));
}

TEST_F(SignatureRemovalTest, UnsignedFileGetsCrLfAndLosesEmptyLines) {
    // Mixed line ends, empty lines and a missing final line end: the copy has three lines, each
    // ended by "\r\n".
    const std::string source = Source("a.csv", "H\n\n12:00:00;1\r\n\r\n12:00:01;2");
    EXPECT_EQ(Remove({source}).files.at(0).result, R::Written);
    EXPECT_EQ(test::ReadWhole(Target("a.csv")), "H\r\n12:00:00;1\r\n12:00:01;2\r\n");
}

TEST_F(SignatureRemovalTest, BackslashIsPartOfALocalFileName) {
    // Here the backslash is an ordinary character, so the target keeps the same single name.
    const std::string source = Source("a\\b.csv", "x\r\n");
    EXPECT_EQ(Remove({source}).files.at(0).target, Target("a\\b.csv"));
    EXPECT_EQ(test::ReadWhole(Target("a\\b.csv")), "x\r\n");
}

// The output folder is the source's own folder: the signed original must survive.
TEST_F(SignatureRemovalTest, TargetThatIsItsOwnSourceIsRefused) {
    const std::string signedFile = test::SignLines({"H", "12:00:00;1"}, test::TestKey());
    const std::string source = out_.Write("own.csv", signedFile);
    int asked = 0;
    // The question would allow overwriting, yet it must not even be asked.
    const SSignatureRemovalReport report = Remove({source}, [&asked](const std::string&) {
        ++asked;
        return ExistingTargetChoice::OverwriteAll;
    });
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].result, R::TargetIsSource);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(test::ReadWhole(source), signedFile);
    EXPECT_EQ(out_.Names().size(), 1u) << "no temporary file left";
}

TEST_F(SignatureRemovalTest, UnreadableSourceLeavesNoTarget) {
    // Neither a missing file nor a folder can be read as a source, and nothing is created for
    // them.
    const SSignatureRemovalReport report = Remove({sources_.Path("missing.csv"), sources_.Folder().string()});
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].result, R::SourceOpenError);
    EXPECT_EQ(report.files[1].result, R::SourceOpenError);
    EXPECT_TRUE(out_.Names().empty());
}

TEST_F(SignatureRemovalTest, TargetThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
    const std::string a = Source("a.csv", "x\r\n");
    // The output folder does not exist; each file gets its own error row and the run continues.
    const SSignatureRemovalReport report = RemoveSignatures({a, a}, out_.Path("no/such/folder"), {});
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].result, R::TargetCreateError);
    EXPECT_EQ(report.files[1].result, R::TargetCreateError);
}

struct SQuestionCase {
    const char* name;
    std::vector<ExistingTargetChoice> answers;  // one per question, in order
    std::vector<R> results;                     // of files a.csv (exists), b.csv (new), c.csv (exists)
    ArchiveRunEnd end;
    // Number of questions that must be asked.
    int questions;
};

class RemovalQuestionTest : public SignatureRemovalTest, public ::testing::WithParamInterface<SQuestionCase> {};

TEST_P(RemovalQuestionTest, ExistingTargetsFollowTheAnswers) {
    const SQuestionCase& c = GetParam();
    // a.csv and c.csv already exist in the output and b.csv does not, so at most two questions
    // arise.
    const std::vector<std::string> files{Source("a.csv", "A\r\n"), Source("b.csv", "B\r\n"), Source("c.csv", "C\r\n")};
    out_.Write("a.csv", "old a");
    out_.Write("c.csv", "old c");
    int asked = 0;
    const SSignatureRemovalReport report = Remove(files, [&](const std::string& target) {
        EXPECT_TRUE(target == Target("a.csv") || target == Target("c.csv")) << target;
        // at() fails the test if more questions are asked than answers are given.
        return c.answers.at(static_cast<std::size_t>(asked++));
    });
    EXPECT_EQ(report.end, c.end);
    EXPECT_EQ(asked, c.questions);
    std::vector<R> results;
    for (const auto& f : report.files) results.push_back(f.result);
    EXPECT_EQ(results, c.results);
}

using C = ExistingTargetChoice;
// SkipAll and OverwriteAll settle later existing targets without asking, and Skip and Overwrite
// settle one target. Cancel ends the run, so c.csv gets no row.
INSTANTIATE_TEST_SUITE_P(
    Answers, RemovalQuestionTest,
    ::testing::Values(
        SQuestionCase{"SkipAllStillWritesNewTargets", {C::SkipAll}, {R::Skipped, R::Written, R::Skipped},
                      ArchiveRunEnd::Completed, 1},
        SQuestionCase{"OverwriteAllAsksOnce", {C::OverwriteAll}, {R::Written, R::Written, R::Written},
                      ArchiveRunEnd::Completed, 1},
        SQuestionCase{"SkipThenOverwrite", {C::Skip, C::Overwrite}, {R::Skipped, R::Written, R::Written},
                      ArchiveRunEnd::Completed, 2},
        SQuestionCase{"CancelEndsTheRun", {C::Overwrite, C::Cancel}, {R::Written, R::Written},
                      ArchiveRunEnd::Cancelled, 2}),
    [](const ::testing::TestParamInfo<SQuestionCase>& info) { return std::string(info.param.name); });

// Without a question, an existing target is skipped and left untouched.
TEST_F(SignatureRemovalTest, WithoutAQuestionExistingTargetsAreKept) {
    const std::string a = Source("a.csv", "A\r\n");
    out_.Write("a.csv", "old");
    EXPECT_EQ(Remove({a}).files.at(0).result, R::Skipped);
    EXPECT_EQ(test::ReadWhole(Target("a.csv")), "old");
}

// A stop in the middle of a file leaves the target as it was: no half file, no temporary file.
TEST_F(SignatureRemovalTest, StopLeavesNoHalfFile) {
    // One line three pieces long plus its block makes a file that is read in four pieces.
    const std::string big = test::SignLines({"H", "12:00:00;" + std::string(3 * kArchivePieceSize, '1')}, test::TestKey());
    const std::vector<std::string> files{Source("a.csv", big), Source("b.csv", big)};
    out_.Write("b.csv", "old b");
    int asked = 0;
    SArchiveTaskHooks hooks;
    // Asked for a: before it, after its target, after each of its 4 pieces; for b: before it, after
    // its target, after its first piece.
    hooks.stopRequested = [&asked] { return ++asked == 9; };
    const SSignatureRemovalReport report = Remove(files, [](const std::string&) { return C::Overwrite; }, hooks);
    EXPECT_EQ(report.end, ArchiveRunEnd::Stopped);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].result, R::Written);
    EXPECT_EQ(test::ReadWhole(Target("b.csv")), "old b");
    EXPECT_EQ(out_.Names().size(), 2u) << "a.csv and the old b.csv only";

    asked = 0;
    hooks.stopRequested = [&asked] { return ++asked == 3; };  // within the first piece of a
    out_.Write("a.csv", "old a");
    EXPECT_EQ(Remove(files, [](const std::string&) { return C::Overwrite; }, hooks).end, ArchiveRunEnd::Stopped);
    // The partly copied a.csv never replaces the old one.
    EXPECT_EQ(test::ReadWhole(Target("a.csv")), "old a");
    EXPECT_EQ(out_.Names().size(), 2u);
}

// A stop requested at once ends the run before any file, with no rows.
TEST_F(SignatureRemovalTest, StopBeforeTheStartWritesNothing) {
    SArchiveTaskHooks hooks;
    hooks.stopRequested = [] { return true; };
    const SSignatureRemovalReport report = Remove({Source("a.csv", "A\r\n")}, {}, hooks);
    EXPECT_EQ(report.end, ArchiveRunEnd::Stopped);
    EXPECT_TRUE(report.files.empty());
    EXPECT_TRUE(out_.Names().empty());
}

}  // namespace
}  // namespace trv
