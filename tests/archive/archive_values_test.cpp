/*
 * Tests the reading of archive values. MomentOfFileName takes a date from fixed character
 * positions of the file's own name. BuildValueTable reads the data lines of the given files into
 * an SValueTable with one moment per row and one value per picked channel, and it lists the files
 * it could not read. The fixture tests write files into a scratch folder, build a table and check
 * its rows, moments and values. A missing value is kNoValue, called kInf here.
 */
#include "archive/archive_values.h"

#include <gtest/gtest.h>

#include "archive_test_support.h"

namespace trv {
namespace {

using namespace std::string_literals;

constexpr double kInf = kNoValue;

// A path and the year, month and day expected from it; a part that cannot be read is 0.
struct SNameCase {
    const char* name;
    std::string path;
    SMoment date;
};

class MomentOfFileNameTest : public ::testing::TestWithParam<SNameCase> {};

TEST_P(MomentOfFileNameTest, TakesTheDateFromItsPositions) {
    EXPECT_EQ(MomentOfFileName(GetParam().path), GetParam().date);
}

// The year comes from name characters 1-4, the month from 6-7 and the day from 9-10, and each
// reads leading digits only. So "20a6-1b-x9" gives 20, 1 and 0, and a part past the end of the
// name gives 0. Only the part after the last "/" counts; a backslash is an ordinary character of
// the name.
INSTANTIATE_TEST_SUITE_P(
    Names, MomentOfFileNameTest,
    ::testing::Values(SNameCase{"Dashes", "/data/2026-11-02.csv", {2026, 11, 2}},
                      SNameCase{"AnySeparators", "2026_01x31 daily.CSV", {2026, 1, 31}},
                      SNameCase{"NoDate", "archive.csv", {0, 0, 0}},
                      SNameCase{"PartlyDigits", "20a6-1b-x9.csv", {20, 1, 0}},
                      SNameCase{"ShortName", "2026.csv", {2026, 0, 0}},
                      SNameCase{"FolderDigitsDoNotCount", "/2026-11-02/x.csv", {0, 0, 0}},
                      SNameCase{"BackslashInTheName", "/data/2026\\11\\02.csv", {2026, 11, 2}},
                      // Positions count characters: a two-byte separator is one character.
                      SNameCase{"CyrillicSeparators", "/data/2026\xD0\xB3" "11\xD0\xBC" "02.csv", {2026, 11, 2}},
                      SNameCase{"CyrillicInTheMonth", "2026-1\xD0\xB3-05.csv", {2026, 1, 5}}),
    [](const ::testing::TestParamInfo<SNameCase>& info) { return std::string(info.param.name); });

class ValueTableTest : public ::testing::Test {
protected:
    // PickedChannels().set() picks all 64 channels. If BuildValueTable returns nothing, the test
    // fails and an empty table is returned.
    SValueTable Table(const std::vector<std::string>& files, PickedChannels picked = PickedChannels().set()) {
        std::optional<SValueTableResult> result = BuildValueTable(files, picked);
        EXPECT_TRUE(result);
        return result ? result->table : SValueTable{};
    }
    test::CScratchFolder folder_;
};

// Traced field by field: "12,5" and "12.5" give 12.5, a lone "-" gives 0, and ",5", "E 0x1F", the
// raw bytes, "nan", the NUL run and the empty field give no value. "1,2,3" gives 1.2 and "-0"
// gives minus zero.
TEST_F(ValueTableTest, ReadsEveryFieldFormOfADataLine) {
    const std::string line = "07:08:09;12,5;12.5;+3;-3;-;,5;E 0x1F;\xCD\xE5\xF2;\xD2.\xE0\xF3\xF2;nan;"s +
                             std::string(4, '\0') + ";;1,2,3;-0";
    // The date comes from the file name and the time from the line itself.
    const std::string file = folder_.Write("2026-11-02.csv", "Time;Ch1\r\n" + line + "\r\n");
    const SValueTable table = Table({file});
    ASSERT_EQ(table.Rows(), 1u);
    ASSERT_EQ(table.channels.size(), 64u);
    EXPECT_EQ(table.moments[0], (SMoment{2026, 11, 2, 7, 8, 9}));
    const std::vector<double> expected{12.5, 12.5, 3, -3, 0, kInf, kInf, kInf, kInf, kInf, kInf, kInf, 1.2, -0.0};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(table.Value(0, k), expected[k]) << "field " << k + 1;
    // Fields beyond those the line holds are no values.
    for (std::size_t k = expected.size(); k < 64; ++k) EXPECT_EQ(table.Value(0, k), kInf) << "missing field " << k + 1;
}

TEST_F(ValueTableTest, SignatureBlockAndFieldsAfterThe64thAreNoValues) {
    std::vector<std::string> fields(64, "");
    fields[0] = "1";
    fields[63] = "64";
    // The first line fills all 64 fields. The second leaves them empty and adds fields 65 and 66,
    // "5" and "6", before its block.
    const std::string withBlock =
        test::SignLines({test::DataLine("00:00:01", fields), test::DataLine("00:00:02", {}) + ";5;6"}, test::TestKey());
    const SValueTable table = Table({folder_.Write("x.csv", withBlock)});
    ASSERT_EQ(table.Rows(), 2u);
    EXPECT_EQ(table.Value(0, 0), 1);
    EXPECT_EQ(table.Value(0, 63), 64) << "the block is not part of the last field";
    EXPECT_EQ(table.Value(1, 63), kInf) << "an empty 64th field stays empty whatever follows it";
}

TEST_F(ValueTableTest, OnlyThePickedChannelsAreKept) {
    const std::string file = folder_.Write("f.csv", test::DataLine("01:02:03", {"1", "2", "3", "4"}) + "\n");
    PickedChannels picked;
    picked.set(1).set(3).set(63);
    const SValueTable table = Table({file}, picked);
    EXPECT_EQ(table.channels, (std::vector<std::int32_t>{1, 3, 63}));
    ASSERT_EQ(table.Rows(), 1u);
    // Column 0 holds channel 1, whose value is the second field, 2. The date is 0 because "f.csv"
    // holds no date.
    EXPECT_EQ(table.Record(0, 0), (ValueRecord{1, 2, SMoment{0, 0, 0, 1, 2, 3}}));
    EXPECT_EQ(table.Value(0, 1), 4);
    EXPECT_EQ(table.Value(0, 2), kInf);
}

// Files in order, lines in order; headers, empty lines and unreadable files give no rows.
TEST_F(ValueTableTest, RowsFollowFilesAndLinesInOrder) {
    // b holds a header, an empty line and two data lines, the last with no line end. The missing
    // file lands in unreadableFiles while the others are still read. headers holds no data line.
    const std::string b = folder_.Write("2026-01-02.csv", "H\r\n\r\n00:00:02;2\r\n00:00:03;3");
    const std::string a = folder_.Write("2026-01-01.csv", "00:00:01;1\n");
    const std::string headers = folder_.Write("2026-01-03.csv", "Time;Ch1\r\nAnother\r\n");
    std::optional<SValueTableResult> result =
        BuildValueTable({b, folder_.Path("missing.csv"), a, headers}, PickedChannels().set(0));
    ASSERT_TRUE(result);
    const SValueTable& table = result->table;
    ASSERT_EQ(table.Rows(), 3u);
    EXPECT_EQ(table.Value(0, 0), 2);
    EXPECT_EQ(table.Value(1, 0), 3);
    EXPECT_EQ(table.Value(2, 0), 1);
    // The third row comes from a, so its date comes from a's name.
    EXPECT_EQ(table.moments[2], (SMoment{2026, 1, 1, 0, 0, 1}));
    EXPECT_EQ(result->unreadableFiles, std::vector<std::string>{folder_.Path("missing.csv")});
}

TEST_F(ValueTableTest, DamagedLinesNeverFail) {
    // Eight lines give seven rows. Each line starting with a digit gives a row however short or
    // damaged; the final line of NUL bytes gives none.
    const std::string bytes = "1\n12\n12:00:00\n12:00:00;\n9" + std::string(40, '#') + "\n" + std::string(1 << 20, '5') +
                              "\n12:00:00;" + std::string(1 << 20, '0') + "4,5\n\0\0\0\n"s;
    const SValueTable table = Table({folder_.Write("d.csv", bytes)}, PickedChannels().set(0).set(1));
    ASSERT_EQ(table.Rows(), 7u);
    EXPECT_EQ(table.moments[0].hour, 1);
    EXPECT_EQ(table.Value(0, 0), kInf);
    EXPECT_EQ(table.moments[1].hour, 12);
    EXPECT_EQ(table.Value(3, 0), kInf) << "an empty first field";
    EXPECT_EQ(table.moments[4].hour, 9);
    EXPECT_EQ(table.Value(5, 0), kInf) << "a megabyte of digits is too large: no value";
    // Leading zeros do not count toward length: a megabyte of them before "4,5" still reads 4.5.
    EXPECT_EQ(table.Value(6, 0), 4.5) << "a megabyte of leading zeros";
}

// The fields begin after the first ";" whatever stands before it, so a damaged time does not
// move the values to other channels; the time comes from characters 1-2, 4-5 and 7-8 as they are.
TEST_F(ValueTableTest, FieldsBeginAfterTheFirstSemicolon) {
    struct SLineCase {
        std::string line;
        SMoment moment;
        double first, second;
    };
    // Traced for "1:2:3;7;8": characters 1-2, "1:", give hour 1; characters 4-5, ":3", give minute
    // 0; characters 7-8, "7;", give second 7. In "12:00:00X5;6" the first field is "6", because
    // the first ";" comes after "5".
    const std::vector<SLineCase> cases{
        {"12:00:00;5;6", {0, 0, 0, 12, 0, 0}, 5, 6},
        {"12:00;5;6", {0, 0, 0, 12, 0, 5}, 5, 6},
        {"1:2:3;7;8", {0, 0, 0, 1, 0, 7}, 7, 8},
        {"12:00:00X5;6", {0, 0, 0, 12, 0, 0}, 6, kInf},
        {"12:00:00", {0, 0, 0, 12, 0, 0}, kInf, kInf},
    };
    std::string bytes;
    for (const SLineCase& c : cases) bytes += c.line + "\r\n";
    const SValueTable table = Table({folder_.Write("t.csv", bytes)}, PickedChannels().set(0).set(1));
    ASSERT_EQ(table.Rows(), cases.size());
    for (std::size_t row = 0; row < cases.size(); ++row) {
        EXPECT_EQ(table.moments[row], cases[row].moment) << cases[row].line;
        EXPECT_EQ(table.Value(row, 0), cases[row].first) << cases[row].line;
        EXPECT_EQ(table.Value(row, 1), cases[row].second) << cases[row].line;
    }
}

TEST_F(ValueTableTest, SampleFilesGiveTheirRows) {
    const std::string dir = test::SamplesFolder();
    const SValueTable table =
        Table({dir + "/2026-11-03.csv", dir + "/2026-11-04.csv"}, PickedChannels().set(0).set(5).set(16));
    // Each sample gives 120 rows, and the second file's rows follow the first's.
    ASSERT_EQ(table.Rows(), 240u);
    EXPECT_EQ(table.moments[0], (SMoment{2026, 11, 3, 0, 0, 0}));
    EXPECT_EQ(table.moments[120], (SMoment{2026, 11, 4, 0, 0, 0}));
    for (std::size_t row = 0; row < 120; ++row) {
        for (std::size_t k = 0; k < 3; ++k) {
            const double a = table.Value(row, k), b = table.Value(row + 120, k);
            // Rows from the signed file and the unsigned copy are compared at the same offset
            // within each file.
            EXPECT_TRUE(a == b) << "the unsigned copy holds the same values, row " << row;
        }
        EXPECT_EQ(table.Value(row, 2), kInf) << "channel 17 is empty";
    }
}

}  // namespace
}  // namespace trv
