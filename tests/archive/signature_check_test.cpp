/*
 * Exercises the signature check of logger files from end to end. One signed file, kSigned, is
 * built once, damaged in chosen ways by the helper functions, written to a scratch folder and
 * checked against the verdict it must get. The helpers find blocks by searching for ";#". They
 * rely on each block plus its line end being 37 bytes, so the last block's 32 hexadecimal digits
 * sit between 35 and 3 bytes before the end. Further tests cover the sample files, blocks split
 * across reads, the streaming content filter, stop and progress hooks, checking several files on
 * worker threads, and finding the first line whose block no longer fits.
 */
#include "archive/signature_check.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/archive_input_file.h"
#include "archive/signature_location.h"
#include "archive/signed_content.h"
#include "archive_test_support.h"

namespace trv {
namespace {

using namespace std::string_literals;
using R = SignatureCheckResult;

// Signing and checking share this key unless a test passes another one.
const SignatureKey kKey = test::TestKey();

// Builds a header and count data lines whose times step one minute per line (i = 75 gives
// 01:15:00, wrapping after 24 hours). Each line holds a decimal-comma number, a negative number
// and a fixed non-ASCII byte field, so the signed bytes are not plain ASCII.
std::vector<std::string> SomeLines(int count) {
    std::vector<std::string> lines{"Time;Ch1;Ch2;Ch3"};
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
        lines.push_back(test::DataLine(time, {std::to_string(100 + i) + ",5", "-7", "\xCD\xE5\xF2"}));
    }
    return lines;
}

const std::string kSigned = test::SignLines(SomeLines(20), kKey);

// Position of the n-th block (";#") of a signed file.
std::size_t BlockAt(const std::string& file, int n) {
    // Each further search starts 37 bytes after the previous ";", past that block and its line
    // end, so nothing inside a block is taken for a new one; n = 0 gives the first block.
    std::size_t at = file.find(";#");
    while (n-- > 0) at = file.find(";#", at + 37);
    return at;
}

// Expects the check to give a result. A missing result is reported and turned into OperationError,
// so the comparison that follows fails as well instead of reading an empty optional.
SignatureCheckResult Check(const std::string& path, const SignatureKey& key = kKey) {
    const std::optional<SignatureCheckResult> result = CheckFileSignature(path, key);
    EXPECT_TRUE(result.has_value());
    return result.value_or(R::OperationError);
}

// The sample files of a real logger give what their README says.
TEST(SignatureCheckTest, SampleArchivesVerifyAsTheirReadmeSays) {
    // The samples' key file must hold the same key as its hexadecimal text.
    const std::optional<SignatureKey> key = ReadSignatureKeyFile(test::SamplesFolder() + "/signature.key");
    ASSERT_TRUE(key);
    ASSERT_EQ(SignatureKeyFromText("3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E"), key);
    const std::string dir = test::SamplesFolder();
    // The files are listed out of name order; the rows keep the list's order, as the path of the
    // second row shows.
    const std::optional<std::vector<SSignatureCheckEntry>> results =
        CheckFileSignatures({dir + "/2026-11-03.csv", dir + "/2026-11-02.csv", dir + "/2026-11-04.csv"}, *key);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 3u);
    EXPECT_EQ((*results)[0].result, R::Matched);
    EXPECT_EQ((*results)[1].result, R::NotMatched);
    EXPECT_EQ((*results)[2].result, R::NoSignature);
    EXPECT_EQ((*results)[1].path, dir + "/2026-11-02.csv");
}

TEST(SignatureCheckTest, SampleChangedOnLine93IsLocatedThere) {
    const std::string dir = test::SamplesFolder();
    const SignatureKey key = *ReadSignatureKeyFile(dir + "/signature.key");
    const std::optional<SSignatureLocation> changed = LocateSignatureMismatch(dir + "/2026-11-02.csv", key);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->result, R::NotMatched);
    EXPECT_EQ(changed->firstMismatchLine, 93u);
    EXPECT_EQ(changed->blocks, 120u);
    const std::optional<SSignatureLocation> intact = LocateSignatureMismatch(dir + "/2026-11-03.csv", key);
    ASSERT_TRUE(intact);
    EXPECT_EQ(intact->result, R::Matched);
    // Zero means no line misfits.
    EXPECT_EQ(intact->firstMismatchLine, 0u);
    const std::optional<SSignatureLocation> none = LocateSignatureMismatch(dir + "/2026-11-04.csv", key);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->result, R::NoSignature);
    // An unsigned file counts no blocks.
    EXPECT_EQ(none->blocks, 0u);
}

// One damaged or special file and the verdict the check must give it; name becomes the test's
// name.
struct SDamageCase {
    const char* name;
    std::string file;
    SignatureCheckResult result;
};

// Returns a copy of s with the byte at index at set to c; at must lie inside s.
std::string Replaced(std::string s, std::size_t at, char c) {
    s[at] = c;
    return s;
}

// The same file with one hexadecimal digit of a block changed to another digit.
std::string DigitChanged(const std::string& s, std::size_t at) { return Replaced(s, at, s[at] == 'F' ? 'E' : 'F'); }

// Replaces the n-th block and its line end (37 bytes) with a bare "\r\n", so the line keeps its
// content but loses its block.
std::string WithoutBlock(const std::string& s, int n) {
    std::string out = s;
    const std::size_t at = BlockAt(s, n);
    out.replace(at, 37, "\r\n");
    return out;
}

// Lower-cases the 32 digits of the last block, from 35 bytes before the end up to the "#\r\n" that
// closes the file.
std::string LowerCaseLastBlock(std::string s) {
    for (std::size_t i = s.size() - 35; i < s.size() - 3; ++i) s[i] = static_cast<char>(std::tolower(s[i]));
    return s;
}

// Signs a header and two data lines with length characters after the time. The second is made only
// of ";", so the search for ";#" must pass a long run of ";" before it reaches the block.
std::string LongLines(std::size_t length) {
    return test::SignLines({"Header", "12:00:00;" + std::string(length, '7'), "12:00:01;" + std::string(length, ';')}, kKey);
}

class SignatureDamageTest : public ::testing::TestWithParam<SDamageCase> {};

// Writes the case's bytes to a fresh scratch file and checks it with kKey.
TEST_P(SignatureDamageTest, GivesItsResult) {
    test::CScratchFolder folder;
    EXPECT_EQ(Check(folder.Write("f.csv", GetParam().file)), GetParam().result);
}

// 37 bytes alone carry no signature. The line-end cases require the last block to be followed by
// "\r\n", and LowerCaseDigits shows that only upper-case digits form a block. Changes to content
// or header make the last block misfit, while NUL bytes, odd field counts and megabyte lines must
// still match.
INSTANTIATE_TEST_SUITE_P(
    Files, SignatureDamageTest,
    ::testing::Values(
        SDamageCase{"Intact", kSigned, R::Matched},
        SDamageCase{"Empty", "", R::NoSignature},
        SDamageCase{"ExactlyABlock", kSigned.substr(kSigned.size() - 37), R::NoSignature},
        SDamageCase{"ThirtySevenBytesOfAFile", std::string(37, 'x'), R::NoSignature},
        SDamageCase{"LastLineEndsWithLfOnly", kSigned.substr(0, kSigned.size() - 2) + "\n", R::NoSignature},
        SDamageCase{"NoFinalLineEnd", kSigned.substr(0, kSigned.size() - 2), R::NoSignature},
        SDamageCase{"LowerCaseDigits", LowerCaseLastBlock(kSigned), R::NoSignature},
        SDamageCase{"OneCharacterLines", std::string(5000, '\n') + "1\n2\n3\n", R::NoSignature},
        SDamageCase{"UnsignedHeaderOnly", "Time;Ch1;Ch2\r\n", R::NoSignature},
        SDamageCase{"ByteChangedOutsideBlocks", Replaced(kSigned, BlockAt(kSigned, 5) - 3, '9'), R::NotMatched},
        SDamageCase{"HeaderByteChanged", Replaced(kSigned, 1, 'I'), R::NotMatched},
        SDamageCase{"EarlierBlockRemoved", WithoutBlock(kSigned, 3), R::NotMatched},
        // Earlier blocks are only left out; their digits sign nothing of the last block.
        SDamageCase{"EarlierBlockDigitChanged", DigitChanged(kSigned, BlockAt(kSigned, 3) + 5), R::Matched},
        SDamageCase{"LastBlockDigitChanged",
                    DigitChanged(kSigned, kSigned.size() - 4),
                    R::NotMatched},
        SDamageCase{"NulBytesSigned", test::SignLines({"H", "12:00:00;"s + std::string(4, '\0') + ";5"}, kKey),
                    R::Matched},
        SDamageCase{"FewerAndMoreFieldsSigned", test::SignLines({"12:00:00;1;2", test::DataLine("12:00:01", {}) + ";9;9"}, kKey),
                    R::Matched},
        SDamageCase{"MegabyteLines", LongLines(1 << 20), R::Matched}),
    [](const ::testing::TestParamInfo<SDamageCase>& info) { return std::string(info.param.name); });

// Flipping the lowest bit of the key's last byte is enough to make a well-signed file misfit.
TEST(SignatureCheckTest, OtherKeyDoesNotMatch) {
    test::CScratchFolder folder;
    SignatureKey other = kKey;
    other[15] ^= 1;
    EXPECT_EQ(Check(folder.Write("f.csv", kSigned), other), R::NotMatched);
}

// A missing path and a folder both count as files that cannot be read.
TEST(SignatureCheckTest, FileThatCannotBeOpenedIsAFileError) {
    test::CScratchFolder folder;
    EXPECT_EQ(Check(folder.Path("missing.csv")), R::FileError);
    EXPECT_EQ(Check(folder.Folder().string()), R::FileError);
    // A check over three files where the second cannot be read has three rows.
    const std::string good = folder.Write("a.csv", kSigned);
    // The unreadable middle file does not end the run: the file after it is still checked and
    // matches.
    const std::optional<std::vector<SSignatureCheckEntry>> rows =
        CheckFileSignatures({good, folder.Path("missing.csv"), good}, kKey);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[1].result, R::FileError);
    EXPECT_EQ((*rows)[2].result, R::Matched);
}

// A block whose ";" is the last byte of one read and whose "#" is the first of the next is found.
TEST(SignatureCheckTest, BlockStraddlingTwoReadsIsFound) {
    // The header length puts the end of header, "\r\n" and the 20-byte data line at
    // kArchivePieceSize - 1 + shift. With shift 0 the ";" is the first read's last byte, with
    // shift 1 the block starts the second read, and larger shifts move it further in.
    for (const std::size_t shift : {0u, 1u, 2u, 36u}) {
        // A header long enough to put the first block's ";" at the end of the first read.
        const std::size_t line = 20;
        // Example: with a piece size of 1000 and shift 0 the header has 977 bytes, so the block
        // starts at 977 + 2 + 20 = 999.
        const std::string header(kArchivePieceSize - 1 - line - 2 + shift, 'h');
        const std::string file =
            test::SignLines({header, "12:00:00;" + std::string(line - 9, '5'), "12:00:01;6", "12:00:02;7"}, kKey);
        // Guards the layout: if the signed line's length changed, the block would no longer sit at
        // the read boundary.
        ASSERT_EQ(file.find(";#"), kArchivePieceSize - 1 + shift);
        test::CScratchFolder folder;
        EXPECT_EQ(Check(folder.Write("f.csv", file)), R::Matched) << shift;
    }
}

// The filter gives the signed content of the whole buffer, whatever the sizes of the pieces.
TEST(SignedContentFilterTest, PiecesOfAnySizeGiveTheWholeBufferContent) {
    // A fixed seed makes every run feed the same 200 random files.
    std::mt19937 random(11);
    // ";#" appears twice in the alphabet, so block starts, stray ";" and "#" and line ends are
    // frequent, and most files are not well formed.
    const std::string alphabet = ";#;#ab\r\n";
    for (int round = 0; round < 200; ++round) {
        std::string file;
        const std::size_t length = random() % 300;
        for (std::size_t i = 0; i < length; ++i) file.push_back(alphabet[random() % alphabet.size()]);
        const std::string expected = test::SignedContentOf(file);
        // Each file is fed in pieces of 1 to 70 bytes, so ";#" pairs fall across piece boundaries
        // in many positions.
        for (std::size_t piece = 1; piece <= 70; ++piece) {
            CSignedContentFilter filter;
            std::string content;
            std::size_t runBytes = 0;
            // The filter must never hand over empty content.
            auto onContent = [&](std::string_view b) {
                ASSERT_FALSE(b.empty());
                content.append(b);
            };
            // Every run handed over begins with ";#".
            auto onRun = [&](std::string_view b) {
                EXPECT_EQ(b.substr(0, 2), ";#");
                runBytes += b.size();
            };
            for (std::size_t at = 0; at < file.size(); at += piece) {
                filter.Feed(std::string_view(file).substr(at, piece), onContent, onRun);
            }
            // Finish ends the input; the content is compared only after it.
            filter.Finish(onContent, onRun);
            ASSERT_EQ(content, expected) << "pieces of " << piece;
            // Each byte of the file goes to exactly one of the two callbacks.
            EXPECT_EQ(content.size() + runBytes, file.size());
        }
    }
}

TEST(SignatureCheckTest, StopEndsTheCheckWithoutAResult) {
    test::CScratchFolder folder;
    // Two lines of three pieces each make a file of more than six pieces, so the check has many
    // chances to ask.
    const std::string big = folder.Write("big.csv", LongLines(3 * kArchivePieceSize));
    int asked = 0;
    SArchiveTaskHooks hooks;
    // The second question gets yes.
    hooks.stopRequested = [&asked] { return ++asked >= 2; };
    EXPECT_EQ(CheckFileSignature(big, kKey, hooks), std::nullopt);
    EXPECT_EQ(asked, 2) << "the check ends at the first stop it sees";
    asked = 0;
    // A stopped run over two files returns no list at all, not a partial one.
    EXPECT_EQ(CheckFileSignatures({big, big}, kKey, hooks), std::nullopt) << "a stopped check has no results";
}

// Files of very different sizes checked side by side end in any order; the results keep the
// files' order, and are those of a check on one thread.
TEST(SignatureCheckTest, FilesCheckedSideBySideKeepTheirOrder) {
    test::CScratchFolder folder;
    const std::string big = folder.Write("big.csv", LongLines(3 * kArchivePieceSize));
    const std::string small = folder.Write("small.csv", kSigned);
    const std::string samples = test::SamplesFolder();
    // Matching, changed, unreadable, unsigned and large files are mixed, and the same paths appear
    // twice, so any mix-up of order shows.
    const std::vector<std::string> files{big,   samples + "/2026-11-02.csv", folder.Path("missing.csv"), small,
                                         samples + "/2026-11-04.csv", big, small, samples + "/2026-11-03.csv"};
    const std::vector<R> expected{R::Matched,    R::NotMatched, R::FileError, R::Matched,
                                  R::NoSignature, R::Matched,   R::Matched,  R::Matched};
    // Each worker count, 0 included, must give the same rows in the same order.
    for (unsigned workers : {1u, 3u, 0u}) {
        const auto results = CheckFileSignatures(files, kKey, {}, workers);
        ASSERT_TRUE(results) << workers << " workers";
        ASSERT_EQ(results->size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ((*results)[i].path, files[i]) << workers << " workers, file " << i;
            EXPECT_EQ((*results)[i].result, expected[i]) << workers << " workers, file " << i;
        }
    }
}

TEST(SignatureCheckTest, ProgressCountsTheBytesRead) {
    test::CScratchFolder folder;
    const std::string file = LongLines(kArchivePieceSize);
    const std::string path = folder.Write("f.csv", file);
    std::uint64_t last = 0;
    SArchiveTaskHooks hooks;
    // Each report must move forward and give the same file size.
    hooks.progress = [&](const SArchiveProgress& p) {
        EXPECT_GT(p.fileDone, last);
        EXPECT_EQ(p.fileSize, file.size());
        last = p.fileDone;
    };
    EXPECT_EQ(CheckFileSignature(path, kKey, hooks), R::Matched);
    // The last report covers the whole file.
    EXPECT_EQ(last, file.size());
}

// A file, its verdict and the first misfitting line it must give, or 0 when none.
struct SLocateCase {
    const char* name;
    std::string file;
    SignatureCheckResult result;
    std::uint64_t line;
};

class LocateSignatureMismatchTest : public ::testing::TestWithParam<SLocateCase> {};

TEST_P(LocateSignatureMismatchTest, NamesTheFirstLineWhoseBlockNoLongerFits) {
    test::CScratchFolder folder;
    const std::string path = folder.Write("f.csv", GetParam().file);
    const std::optional<SSignatureLocation> location = LocateSignatureMismatch(path, kKey);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->result, GetParam().result);
    // The locator's verdict must equal CheckFileSignature's.
    EXPECT_EQ(location->result, Check(path)) << "the verdict is the check's";
    EXPECT_EQ(location->firstMismatchLine, GetParam().line);
}

// kSigned: line 1 is the header, line n + 2 holds block n.
INSTANTIATE_TEST_SUITE_P(
    Files, LocateSignatureMismatchTest,
    ::testing::Values(
        SLocateCase{"Intact", kSigned, R::Matched, 0},
        SLocateCase{"ByteChangedOnLine7", Replaced(kSigned, BlockAt(kSigned, 5) - 3, '9'), R::NotMatched, 7},
        SLocateCase{"HeaderChanged", Replaced(kSigned, 1, 'I'), R::NotMatched, 2},
        SLocateCase{"BlockRemovedOnLine5BreaksLine6", WithoutBlock(kSigned, 3), R::NotMatched, 6},
        SLocateCase{"DigitChangedInBlockOfLine5", DigitChanged(kSigned, BlockAt(kSigned, 3) + 5), R::Matched, 5},
        SLocateCase{"LowerCaseLastBlock", LowerCaseLastBlock(kSigned), R::NoSignature, 21},
        SLocateCase{"Empty", "", R::NoSignature, 0}),
    [](const ::testing::TestParamInfo<SLocateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trv
