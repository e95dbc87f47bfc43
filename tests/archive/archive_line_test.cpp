/*
 * Tests how archive lines are normalized and how file bytes are split into lines. A table of lines
 * checks NormalizeArchiveLine in both modes: StripSignature cuts a trailing 35-character block,
 * and NumericFields also cuts each field after the time down to a leading part. A random test
 * checks that CArchiveLineNormalizer, fed a line in pieces and then closed with EndLine, gives the
 * same text as the whole-line call. The splitter cases feed each file in every piece size and
 * compare the lines a recorder collects once Finish has run.
 */
#include "archive/archive_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive_line_splitter.h"
#include "archive_test_support.h"

namespace trv {
namespace {

using namespace std::string_literals;

// ";#", 32 hex digits and "#" make 2 + 32 + 1 characters, the length the normalizer cuts; these
// digits sign nothing, and the cut happens whether or not they are valid.
const std::string kBlock = ";#0123456789ABCDEF0123456789ABCDEF#";  // 35 characters

// A data line "12:00:00" with 64 fields, the given ones first and the rest empty, so the line ends
// in a run of ";" separators.
std::string Fields(const std::vector<std::string>& first) {
    return test::DataLine("12:00:00", first);
}

// One input line with its expected form in each of the two modes.
struct SNormalizeCase {
    const char* name;
    std::string line;
    std::string stripped;  // StripSignature
    std::string numeric;   // NumericFields
};

class NormalizeArchiveLineTest : public ::testing::TestWithParam<SNormalizeCase> {};

TEST_P(NormalizeArchiveLineTest, GivesTheFormOfEachMode) {
    const SNormalizeCase& c = GetParam();
    EXPECT_EQ(NormalizeArchiveLine(c.line, ArchiveLineMode::StripSignature), c.stripped);
    EXPECT_EQ(NormalizeArchiveLine(c.line, ArchiveLineMode::NumericFields), c.numeric);
}

// The lambda names each instance after the case's name, so every name must be a valid, unique test
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Lines, NormalizeArchiveLineTest,
    ::testing::Values(
        SNormalizeCase{"SignedDataLine", Fields({"1", "2,5"}) + kBlock, Fields({"1", "2,5"}),
                       Fields({"1", "2,5"})},
        SNormalizeCase{"HeaderLine", "Time;Ch1;Ch2", "Time;Ch1;Ch2", ""},
        SNormalizeCase{"EmptyLine", "", "", ""},
        // The last 35 characters go whenever the line ends with "#", valid block or not.
        SNormalizeCase{"InvalidBlockStillCut", "Head" + std::string(34, '-') + "#", "Head", ""},
        SNormalizeCase{"LineOfOnlyABlock", kBlock, "", ""},
        // Too short to hold a block: kept whole.
        SNormalizeCase{"ShortLineEndingInHash", "12:00:00;5#", "12:00:00;5#", "12:00:00;5"},
        SNormalizeCase{"FieldForms",
                       "12:00:00;12,5;12.5;+3;-3;-;,5;.5;E 0x1F;\xCD\xE5\xF2;\xD2.\xE0\xF3\xF2;nan;"s +
                           std::string(3, '\0') + ";1,2,3;--5;5-;+-1;3x4",
                       "12:00:00;12,5;12.5;+3;-3;-;,5;.5;E 0x1F;\xCD\xE5\xF2;\xD2.\xE0\xF3\xF2;nan;"s +
                           std::string(3, '\0') + ";1,2,3;--5;5-;+-1;3x4",
                       "12:00:00;12,5;12.5;+3;-3;-;;;;;;;;1,2,3;-;5;+;3"},
        // The first 9 characters are copied whatever they are.
        SNormalizeCase{"TimePrefixKept", "1x:yy:zz;a;7", "1x:yy:zz;a;7", "1x:yy:zz;;7"},
        SNormalizeCase{"ShorterThanTime", "12:0", "12:0", "12:0"},
        SNormalizeCase{"CarriageReturnInside", "12:00:00;4\r5;6", "12:00:00;4\r5;6", "12:00:00;4;6"}),
    [](const ::testing::TestParamInfo<SNormalizeCase>& info) { return std::string(info.param.name); });

// Feeding a line in pieces of any size gives what the whole line gives.
TEST(ArchiveLineNormalizerTest, PiecesGiveTheSameAsTheWholeLine) {
    // A fixed seed makes every run try the same lines, so a failure repeats.
    std::mt19937 random(7);
    // The s suffix keeps the embedded "\0" as the alphabet's twentieth character; a plain literal
    // would end at the NUL.
    const std::string alphabet = "0123456789;,.+-#E x\0"s;
    for (int round = 0; round < 400; ++round) {
        std::string line;
        // Lines run from 0 to 119 random characters; half get a well-formed time prefix and half a
        // trailing block, so every shape meets both modes.
        const std::size_t length = random() % 120;
        if (random() % 2) line = "12:00:00;";
        for (std::size_t i = 0; i < length; ++i) line.push_back(alphabet[random() % alphabet.size()]);
        if (random() % 2) line += kBlock;
        for (const ArchiveLineMode mode : {ArchiveLineMode::StripSignature, ArchiveLineMode::NumericFields}) {
            CArchiveLineNormalizer normalizer(mode);
            std::string out;
            for (std::size_t at = 0; at < line.size();) {
                // Each piece holds 1 to 40 characters and is capped by what remains, so it is
                // never empty and the loop always moves forward.
                const std::size_t n = std::min<std::size_t>(1 + random() % 40, line.size() - at);
                normalizer.Feed(std::string_view(line).substr(at, n), out);
                at += n;
            }
            // EndLine comes after the last Feed. Its result is compared below with whether the
            // whole-line form is non-empty.
            const bool nonEmpty = normalizer.EndLine(out);
            const std::string whole = NormalizeArchiveLine(line, mode);
            // ASSERT ends the test at the first mismatch and prints the line that caused it.
            ASSERT_EQ(out, whole) << line;
            EXPECT_EQ(nonEmpty, !whole.empty());
        }
    }
}

// Records what the splitter hands over, one string per line.
struct SLineRecorder {
    std::vector<std::string> lines;
    std::string current;
    // Each piece the splitter hands over must hold at least one byte; an empty piece fails the
    // test.
    void Piece(std::string_view bytes) {
        ASSERT_FALSE(bytes.empty());
        current.append(bytes);
    }
    // An empty current is still pushed, so an empty line in the file shows up as an empty string.
    void EndLine() {
        lines.push_back(current);
        current.clear();
    }
};

struct SSplitCase {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
};

class ArchiveLineSplitterTest : public ::testing::TestWithParam<SSplitCase> {};

TEST_P(ArchiveLineSplitterTest, SplitsAtLineEndsWhateverThePieces) {
    const SSplitCase& c = GetParam();
    // Piece sizes run from 1 to one past the file length, so the last size feeds the whole file at
    // once; for the empty file nothing is fed and only Finish runs.
    for (std::size_t piece = 1; piece <= c.file.size() + 1; ++piece) {
        CArchiveLineSplitter splitter;
        SLineRecorder recorder;
        for (std::size_t at = 0; at < c.file.size(); at += piece) {
            splitter.Feed(std::string_view(c.file).substr(at, piece), recorder);
        }
        // Finish hands over a last line that has no line end, such as "b" in NoFinalLineEnd.
        splitter.Finish(recorder);
        EXPECT_EQ(recorder.lines, c.lines) << "pieces of " << piece;
    }
}

// These cases show the rules. CR LF and LF end a line. A CR with no LF after it stays in the line,
// except at the very end of the file, where "a\r\nb\r" gives "a" and "b". A final line end adds no
// empty line. NUL bytes are ordinary content.
INSTANTIATE_TEST_SUITE_P(
    Files, ArchiveLineSplitterTest,
    ::testing::Values(
        SSplitCase{"Empty", "", {}},
        SSplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        SSplitCase{"LfOnly", "a\nb\n", {"a", "b"}},
        SSplitCase{"NoFinalLineEnd", "a\r\nb", {"a", "b"}},
        SSplitCase{"CutBetweenCrAndLf", "a\r\nb\r", {"a", "b"}},
        SSplitCase{"LoneCrStaysInTheLine", "a\rb\r\n", {"a\rb"}},
        SSplitCase{"TwoCrs", "a\r\r\n", {"a\r"}},
        SSplitCase{"EmptyLines", "\r\n\n\r\n", {"", "", ""}},
        SSplitCase{"NulBytesKeepTheLine", "a\0\0b\r\nc"s, {"a\0\0b"s, "c"}},
        SSplitCase{"OneCharacterLines", "1\n2\n3\n", {"1", "2", "3"}}),
    [](const ::testing::TestParamInfo<SSplitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trv
