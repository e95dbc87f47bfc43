// The archive writer and its signer: the signer reproduces the blocks of files signed by a real
// device, and the files the simulator writes verify, and stop verifying when a byte changes.

#include <dirent.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>

#include "platform/codepage.h"
#include "sim/archive_line.h"
#include "sim/archive_signer.h"
#include "tests/sim/signature_verifier.h"
#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

const std::string kSamples = std::string(TRV340_SOURCE_DIR) + "/tests/archive/samples";
// The key the sample files were signed with; the writer tests load the same key through
// kKeyRegisters and verify with this one.
const std::array<std::uint8_t, 16> kSampleKey = {0x3F, 0x9A, 0x1C, 0x0E, 0x7B, 0x2D, 0x4F, 0x6A,
                                                 0x8C, 0x1E, 0x3B, 0x5D, 0x7F, 0x9A, 0x2C, 0x4E};

// Cuts after each '\n' and keeps the '\n' (and any '\r' before it) in its piece, so the pieces
// join back into the input; bytes after the last '\n' are dropped, and empty input gives no lines.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(bytes.substr(start, nl + 1 - start));
    return lines;
}

// Counts the signature blocks the replayed signer reproduced exactly and those it did not, a block
// it could not produce at all counting as differing.
struct Replay {
    int matched = 0;
    int differing = 0;
};

// Feeds a signed file to the simulator's signer line by line and compares each block it would
// write with the block in the file.
Replay ReplaySigner(const std::string& file) {
    sim::ArchiveSigner signer;
    Replay r;
    for (const std::string& line : SplitLines(ReadFileBytes(file))) {
        // A signed line ends in a 37-byte block beginning with ";#": for a 150-byte line the block
        // starts at 113. Shorter lines, and lines without the marker there such as the header, are
        // fed whole and compared with nothing.
        const std::size_t block = line.size() >= 37 ? line.size() - 37 : std::string::npos;
        if (block == std::string::npos || line.compare(block, 2, ";#") != 0) {
            signer.Add(line);
            continue;
        }
        // The proposed block is computed over everything fed so far plus this line's content, so
        // it depends on every earlier line.
        signer.Add(line.substr(0, block));
        const auto mine = signer.Block(kSampleKey);
        EXPECT_TRUE(mine);
        (mine && *mine == line.substr(block) ? r.matched : r.differing)++;
        // Feeding the file's own block rather than the proposed one keeps the signer's input
        // identical to the file's bytes, which is why one changed line makes every later block
        // differ.
        signer.Add(line.substr(block));
    }
    return r;
}

TEST(SimArchiveSigner, ReproducesTheBlocksOfTheRealDevicesFiles) {
    const Replay good = ReplaySigner(kSamples + "/2026-11-03.csv");
    EXPECT_EQ(good.matched, 120);
    EXPECT_EQ(good.differing, 0);
    // A digit changed on line 93 after signing: the blocks up to that line still match, the
    // later ones cover the changed content.
    const Replay changed = ReplaySigner(kSamples + "/2026-11-02.csv");
    EXPECT_EQ(changed.matched, 91);
    EXPECT_EQ(changed.differing, 29);
}

TEST(SimArchiveSigner, TheTestsVerifierJudgesTheSamplesAsTheirReadmeSays) {
    EXPECT_EQ(VerifyArchiveFile(kSamples + "/2026-11-03.csv", kSampleKey), Verdict::kMatched);
    EXPECT_EQ(VerifyArchiveFile(kSamples + "/2026-11-02.csv", kSampleKey), Verdict::kNotMatched);
    EXPECT_EQ(VerifyArchiveFile(kSamples + "/2026-11-04.csv", kSampleKey), Verdict::kNoSignature);
}

TEST(SimArchiveLine, FormatsValuesAsTheArchiveShowsThem) {
    struct Case {
        int kind;
        std::uint32_t raw;
        int decimalPoint;
        const char* text;
    };
    // For the integer kinds, raw is read at the kind's width (0xFFFE as a signed 16-bit value is
    // -2). A negative decimalPoint puts that many digits after a comma and pads with zeros, so 5
    // with -3 gives 0,005. A positive one appends zeros, so 5 with 2 gives 500.
    const std::vector<Case> cases = {
        {sim::kInt16, 0xFFFE, -1, "-0,2"},
        {sim::kWord16, 7970, -1, "797,0"},
        {sim::kInt32, static_cast<std::uint32_t>(-66367), -3, "-66,367"},
        {sim::kDword32, 5, 2, "500"},
        {sim::kInt16, 42, 0, "42"},
        {sim::kInt16, 5, -3, "0,005"},
        {sim::kFloat32, std::bit_cast<std::uint32_t>(3.0F), -2, "3,000"},
        {sim::kFloat32, std::bit_cast<std::uint32_t>(std::nanf("")), 0, "nan"},
    };
    for (const Case& c : cases) {
        sim::LiveValue v;
        v.state = sim::kValid;
        v.kind = c.kind;
        v.raw = c.raw;
        EXPECT_EQ(sim::FormatValue(v, c.decimalPoint), c.text) << c.kind << " " << c.raw;
    }
}

// Full paths of the folder's entries in readdir order; names of four characters or fewer, "." and
// ".." among them, are skipped, and a folder that cannot be opened gives an empty list.
std::vector<std::string> ArchiveFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).size() > 4) names.push_back(folder + "/" + e->d_name);
        ::closedir(d);
    }
    return names;
}

// Cuts the line at its first '\r' and splits it at ';'; n separators give n + 1 fields with empty
// ones kept, so an empty header cell still counts.
std::vector<std::string> Fields(const std::string& line) {
    const std::string text = line.substr(0, line.find('\r'));
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        fields.push_back(text.substr(start, semi - start));
    fields.push_back(text.substr(start));
    return fields;
}

// The bytes of kSampleKey two to a register, the earlier byte in the low half (0x3F, 0x9A make
// 0x9A3F), so files written after loading them verify with kSampleKey.
const std::vector<std::uint16_t> kKeyRegisters = {0x9A3F, 0x0E1C, 0x2D7B, 0x6A4F, 0x1E8C, 0x5D3B, 0x9A7F, 0x4E2C};

TEST(SimArchiveWriter, WritesSignedLinesThatVerifyUntilAByteChanges) {
    // The fixed clock makes the day's file name and the "10:" hour of every line predictable.
    RunningSim s({.args = {"--archive-every", "1", "--clock", "2026-11-05 10:00:00"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_EQ(s.master.Write(kSlave, 0x00C0, kKeyRegisters), 0);
    ASSERT_EQ(s.master.Write(kSlave, 0x004B, {1}), 0);  // line signatures on
    ASSERT_TRUE(s.sim.WaitForLog("archive ", 3));
    ASSERT_EQ(s.sim.Stop(), 0);

    const auto files = ArchiveFiles(s.sim.CardDir() + "/ARCH");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("/ARCH/2026-11-05.csv"), std::string::npos);
    EXPECT_EQ(VerifyArchiveFile(files[0], kSampleKey), Verdict::kMatched);

    const std::string bytes = ReadFileBytes(files[0]);
    const auto lines = SplitLines(bytes);
    ASSERT_GE(lines.size(), 4u);
    const auto header = Fields(lines[0]);
    // Time followed by one column per channel, the field index being the channel number
    // (header[17] is channel 17).
    ASSERT_EQ(header.size(), 65u);
    EXPECT_EQ(header[0], "Time");
    EXPECT_EQ(header[2], Utf8ToCp1251("Давление P1"));
    EXPECT_EQ(header[17], "Channel 17");
    EXPECT_EQ(header[18], "");  // channel 18 is not archived
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_GE(line.size(), 72u + 37u);
        EXPECT_EQ(line.compare(line.size() - 37, 2, ";#"), 0) << line;
        const auto fields = Fields(line.substr(0, line.size() - 37));
        ASSERT_EQ(fields.size(), 65u) << line;
        EXPECT_EQ(fields[0].substr(0, 3), "10:");
        EXPECT_EQ(fields[6], Utf8ToCp1251("Т.аут"));   // channel 6: instrument time-out
        EXPECT_EQ(fields[10], "E 0x0F");               // channel 10: network error 15
        EXPECT_NE(fields[2].find(','), std::string::npos) << fields[2];  // a value with decimals
    }

    // A digit inside an earlier block is not covered; any byte outside the blocks is.
    const auto verifyChanged = [&](std::size_t at) {
        // Flips the lowest bit of the byte at offset at in a copy written to the work folder and
        // verifies that copy, leaving the written file as it was.
        std::string changed = bytes;
        changed[at] ^= 0x01;
        const std::string copy = s.sim.WorkDir() + "/changed.csv";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // verifier opens the copy.
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << changed;
        return VerifyArchiveFile(copy, kSampleKey);
    };
    // Twenty bytes before the end of the first data line lie inside that line's 37-byte block.
    EXPECT_EQ(verifyChanged(lines[0].size() + lines[1].size() - 20), Verdict::kMatched);
    // One byte into the first data line falls in its time field, content that the blocks cover.
    EXPECT_EQ(verifyChanged(lines[0].size() + 1), Verdict::kNotMatched);
    EXPECT_EQ(verifyChanged(5), Verdict::kNotMatched);  // the header is covered too
}

TEST(SimArchiveWriter, WritesUnsignedLinesWhileSignaturesAreOff) {
    RunningSim s({.args = {"--archive-every", "1"}});
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    ASSERT_EQ(s.master.Write(kSlave, 0x004B, {0}), 0);
    ASSERT_TRUE(s.sim.WaitForLog("archive ", 2));
    ASSERT_EQ(s.sim.Stop(), 0);
    const auto files = ArchiveFiles(s.sim.CardDir() + "/ARCH");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(VerifyArchiveFile(files[0], kSampleKey), Verdict::kNoSignature);
    // Every line, the header included, ends in "\r\n" and carries no block marker.
    for (const std::string& line : SplitLines(ReadFileBytes(files[0]))) {
        EXPECT_EQ(line.find(";#"), std::string::npos);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
}

TEST(SimArchiveWriter, ContinuesTheSignatureOfAFileWrittenBefore) {
    const std::vector<std::string> args = {"--archive-every", "1", "--clock", "2026-11-06 08:00:00"};
    RunningSim first({.args = args});
    ASSERT_TRUE(first.sim.Running()) << first.sim.Error();
    ASSERT_EQ(first.master.Write(kSlave, 0x00C0, kKeyRegisters), 0);
    ASSERT_TRUE(first.sim.WaitForLog("archive ", 2));
    ASSERT_EQ(first.sim.Stop(), 0);

    // A device started again on the same card appends to the day's file and signs over all of it.
    RunningSim second({.card = first.sim.CardDir(), .args = args});
    ASSERT_TRUE(second.sim.Running()) << second.sim.Error();
    ASSERT_EQ(second.master.Write(kSlave, 0x00C0, kKeyRegisters), 0);
    ASSERT_TRUE(second.sim.WaitForLog("archive ", 2));
    ASSERT_EQ(second.sim.Stop(), 0);
    const auto files = ArchiveFiles(first.sim.CardDir() + "/ARCH");
    ASSERT_EQ(files.size(), 1u);
    const auto lines = SplitLines(ReadFileBytes(files[0]));
    EXPECT_GE(lines.size(), 5u);
    // Data lines begin with a digit of their time and the header does not, so exactly one such
    // line means the second run appended to the file without writing a second header.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !std::isdigit(l[0]); }), 1);
    EXPECT_EQ(VerifyArchiveFile(files[0], kSampleKey), Verdict::kMatched);
}

}  // namespace
}  // namespace trv::test
