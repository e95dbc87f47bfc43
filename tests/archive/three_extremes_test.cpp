/*
 * Tests the finder of the three largest and three smallest records per channel against a reference
 * that follows the ranking steps literally on whole lists. A rank takes the earliest largest and
 * the earliest smallest record, removes both and repeats, up to three times. Records holding the
 * no-value marker are dropped first unless nothing else is left. Single-channel tables test the
 * steps on chosen values, and random tables compare FindThreeExtremes with the reference.
 * CalcThreeExtremes over files is compared with the reference applied to a plain reading of the
 * files and to BuildValueTable.
 */
#include "archive/three_extremes.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "archive_test_support.h"

namespace trv {
namespace {

// kNoValue marks a missing value; the tests also use its negation, which counts as a value.
constexpr double kInf = kNoValue;

// The steps of the ranks done literally on the whole list of a channel's records: the reference
// the one-pass finder must agree with.
std::array<SExtremeRank, 3> ReferenceRanks(std::vector<ValueRecord> list) {
    // Ranks that are never filled keep default records.
    std::array<SExtremeRank, 3> ranks{};
    if (list.empty()) return ranks;
    // Returns the index of the first record no other record beats; ties keep the earliest index
    // because only a strictly better value replaces best.
    auto first = [&list](auto better) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (better(list[i].value, list[best].value)) best = i;
        }
        return best;
    };
    const auto larger = [](double a, double b) { return a > b; };
    const auto smaller = [](double a, double b) { return a < b; };
    // If the smallest value is not the marker, some record holds another value, so all marker
    // records are dropped. If every record holds the marker they stay and fill the ranks in row
    // order.
    if (list[first(smaller)].value != kInf) {
        std::vector<ValueRecord> kept;
        for (const ValueRecord& r : list) {
            if (r.value != kInf) kept.push_back(r);
        }
        list = kept;
    }
    for (SExtremeRank& rank : ranks) {
        if (list.empty()) break;
        // With {5, 9, 9, 1}, rank 1 takes rows 1 and 3 and leaves rows 0 and 2, so rank 2 takes
        // maximum row 2 and minimum row 0 and rank 3 stays unfilled. When M equals m, the single
        // record is both.
        const std::size_t M = first(larger), m = first(smaller);
        rank = {list[M], list[m]};
        std::vector<ValueRecord> rest;
        // Removes both picked records, or only one when they are the same.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i != M && i != m) rest.push_back(list[i]);
        }
        list = rest;
    }
    return ranks;
}

// Applies the reference to each channel's column, in channel order.
std::vector<SChannelExtremes> ReferenceExtremes(const SValueTable& table) {
    std::vector<SChannelExtremes> result;
    for (std::size_t k = 0; k < table.channels.size(); ++k) {
        std::vector<ValueRecord> list;
        for (std::size_t row = 0; row < table.Rows(); ++row) list.push_back(table.Record(row, k));
        result.push_back({table.channels[k], ReferenceRanks(list)});
    }
    return result;
}

// Builds a table of channel 4 alone whose row i has second i, so the expected records can be built
// from the row alone.
SValueTable OneChannel(const std::vector<double>& values) {
    SValueTable table;
    table.channels = {4};
    for (std::size_t i = 0; i < values.size(); ++i) {
        table.moments.push_back(SMoment{2026, 1, 1, 0, 0, static_cast<std::uint16_t>(i)});
        table.values.push_back(values[i]);
    }
    return table;
}

// Record of the single-channel table at row (its second is the row).
ValueRecord At(const std::vector<double>& values, std::uint16_t row) {
    return ValueRecord{4, values[row], SMoment{2026, 1, 1, 0, 0, row}};
}

// The default record expected in unfilled ranks.
const ValueRecord kUnfilled{};

struct SRankCase {
    const char* name;
    std::vector<double> values;
    // (max row, min row) per rank; -1: unfilled
    std::vector<std::pair<int, int>> ranks;
};

class ThreeExtremesTest : public ::testing::TestWithParam<SRankCase> {};

// Ranks beyond those listed must be unfilled.
TEST_P(ThreeExtremesTest, RanksFollowTheSteps) {
    const SRankCase& c = GetParam();
    const std::vector<SChannelExtremes> result = FindThreeExtremes(OneChannel(c.values));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].channel, 4);
    for (std::size_t r = 0; r < 3; ++r) {
        const auto [max, min] = r < c.ranks.size() ? c.ranks[r] : std::pair{-1, -1};
        EXPECT_EQ(result[0].ranks[r].maximum, max < 0 ? kUnfilled : At(c.values, static_cast<std::uint16_t>(max)))
            << "rank " << r + 1;
        EXPECT_EQ(result[0].ranks[r].minimum, min < 0 ? kUnfilled : At(c.values, static_cast<std::uint16_t>(min)))
            << "rank " << r + 1;
    }
}

// Spread takes 9 and 1, then 8 and 2, then 7 and 3, at rows (3, 2), (1, 4) and (5, 6).
INSTANTIATE_TEST_SUITE_P(
    Values, ThreeExtremesTest,
    ::testing::Values(
        SRankCase{"FiveNineNineOne", {5, 9, 9, 1}, {{1, 3}, {2, 0}}},
        SRankCase{"SingleValue", {7}, {{0, 0}}},
        SRankCase{"SingleValueAmongNoValues", {kInf, 7, kInf}, {{1, 1}}},
        // No value at all: the first three records (without value) fill the ranks.
        SRankCase{"NoValueAtAll", {kInf, kInf, kInf, kInf}, {{0, 0}, {1, 1}, {2, 2}}},
        SRankCase{"TiesGoToTheEarliest", {3, 3, 3, 3, 3, 3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        SRankCase{"MinusInfinityIsAValue", {-kInf, 2, kInf}, {{1, 0}}},
        SRankCase{"Empty", {}, {}},
        SRankCase{"TwoValues", {1, 2}, {{1, 0}}},
        SRankCase{"Spread", {4, 8, 1, 9, 2, 7, 3, 6}, {{3, 2}, {1, 4}, {5, 6}}}),
    [](const ::testing::TestParamInfo<SRankCase>& info) { return std::string(info.param.name); });

// The finder keeps a few records only; on random tables full of ties and missing values it gives
// what the steps give on whole lists.
TEST(ThreeExtremesFinderTest, AgreesWithTheStepsOnWholeLists) {
    // A fixed seed makes the 3000 tables the same on each run.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::vector<double> values(random() % 14);
        const int spread = 1 + static_cast<int>(random() % 5);
        for (double& v : values) {
            // Values are small integers from 0 to spread - 1 with many ties, or the marker, or its
            // negation; a third of them are then forced to the marker.
            const int r = static_cast<int>(random() % (spread + 2));
            v = r == spread ? kInf : r == spread + 1 ? -kInf : r;
            if (random() % 3 == 0) v = kInf;
        }
        const SValueTable table = OneChannel(values);
        ASSERT_EQ(FindThreeExtremes(table), ReferenceExtremes(table)) << "round " << round;
    }
}

// A plain reading of well-formed lines, for comparing with the tools on real files.
SValueTable ReadPlainly(const std::vector<std::string>& files) {
    // Reads all 64 channels; a field that is not a plain number, or a field the line lacks,
    // becomes the marker.
    SValueTable table;
    for (int k = 0; k < 64; ++k) table.channels.push_back(k);
    // An optional sign, digits, and an optional fraction after a point or comma.
    const std::regex number("[+-]?[0-9]+([.,][0-9]+)?");
    for (const std::string& path : files) {
        // The date comes from the file name and the time from the line.
        const SMoment date = MomentOfFileName(path);
        std::stringstream in(test::ReadWhole(path));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Lines that do not start with a digit, such as headers, are not data.
            if (line.empty() || line[0] < '0' || line[0] > '9') continue;
            // A line ending in "#" carries a block, and its 35 bytes are cut off.
            if (line.back() == '#') line.resize(line.size() - 35);
            SMoment moment = date;
            moment.hour = static_cast<std::uint16_t>(std::stoi(line.substr(0, 2)));
            moment.minute = static_cast<std::uint16_t>(std::stoi(line.substr(3, 2)));
            moment.second = static_cast<std::uint16_t>(std::stoi(line.substr(6, 2)));
            table.moments.push_back(moment);
            // Fields start after "hh:mm:ss;", which is nine characters.
            std::stringstream fields(line.substr(9));
            std::string field;
            int k = 0;
            while (k < 64 && std::getline(fields, field, ';')) {
                std::replace(field.begin(), field.end(), ',', '.');
                table.values.push_back(std::regex_match(field, number) ? std::stod(field) : kInf);
                ++k;
            }
            for (; k < 64; ++k) table.values.push_back(kInf);
        }
    }
    return table;
}

TEST(CalcThreeExtremesTest, SampleFilesGiveTheRanksOfTheWholeTable) {
    const std::string dir = test::SamplesFolder();
    const std::vector<std::string> files{dir + "/2026-11-02.csv", dir + "/2026-11-03.csv", dir + "/2026-11-04.csv"};
    PickedChannels picked;
    // The picked channels include 63, the last of the 64.
    picked.set(0).set(5).set(9).set(10).set(16).set(63);
    const std::optional<SExtremesResult> result = CalcThreeExtremes(files, picked);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ValueSelectionOutcome::Found);
    const SValueTable plain = ReadPlainly(files);
    // Guards the sample set: 360 data lines over the three files.
    ASSERT_EQ(plain.Rows(), 360u);
    std::vector<SChannelExtremes> expected;
    for (const SChannelExtremes& channel : ReferenceExtremes(plain)) {
        if (picked[static_cast<std::size_t>(channel.channel)]) expected.push_back(channel);
    }
    EXPECT_EQ(result->channels, expected);
}

// One pass over the files gives what the whole value table gives, on small random files.
TEST(CalcThreeExtremesTest, OnePassEqualsTheWholeTable) {
    std::mt19937 random(9);
    // The field forms include a decimal comma, signs, negative zero, text, an empty field and a
    // 400-digit number, so both readers must treat each form alike.
    const std::vector<std::string> forms{"", "5", "5,0", "5.25", "+5", "-5", "12,5", "0", "-0", "nan", "E 0x1F", "-",
                                         std::string(400, '9'), "7"};
    for (int round = 0; round < 40; ++round) {
        test::CScratchFolder folder;
        std::vector<std::string> files;
        for (int f = 0; f < 3; ++f) {
            std::vector<std::string> lines{"Time;Ch1;Ch2"};
            for (int n = static_cast<int>(random() % 12); n > 0; --n) {
                std::vector<std::string> fields;
                // Lines get four fields though the header names two channels, and channel 40 is
                // picked though no line reaches it.
                for (int k = 0; k < 4; ++k) fields.push_back(forms[random() % forms.size()]);
                lines.push_back(test::DataLine("10:00:0" + std::to_string(n % 10), fields));
            }
            files.push_back(folder.Write("2026-02-0" + std::to_string(f + 1) + ".csv", test::SignLines(lines, test::TestKey())));
        }
        const PickedChannels picked = PickedChannels().set(0).set(1).set(2).set(3).set(40);
        const std::optional<SExtremesResult> onePass = CalcThreeExtremes(files, picked);
        // The whole table is built with every channel picked and filtered afterwards.
        const std::optional<SValueTableResult> whole = BuildValueTable(files, PickedChannels().set());
        ASSERT_TRUE(onePass && whole);
        // When no line gives a row, the one-pass result must say NoValues.
        if (whole->table.Rows() == 0) {
            EXPECT_EQ(onePass->outcome, ValueSelectionOutcome::NoValues);
            continue;
        }
        std::vector<SChannelExtremes> expected;
        for (const SChannelExtremes& channel : ReferenceExtremes(whole->table)) {
            if (picked[static_cast<std::size_t>(channel.channel)]) expected.push_back(channel);
        }
        ASSERT_EQ(onePass->outcome, ValueSelectionOutcome::Found);
        ASSERT_EQ(onePass->channels, expected) << "round " << round;
    }
}

TEST(CalcThreeExtremesTest, FilesWithoutDataLinesGiveNoValues) {
    test::CScratchFolder folder;
    // A file with header-like lines only and a missing file give no values, and the missing file
    // is listed as unreadable.
    const std::optional<SExtremesResult> result =
        CalcThreeExtremes({folder.Write("h.csv", "Time;Ch1\r\nOnly headers\r\n"), folder.Path("missing.csv")},
                          PickedChannels().set(0));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, ValueSelectionOutcome::NoValues);
    EXPECT_TRUE(result->channels.empty());
    EXPECT_EQ(result->unreadableFiles, std::vector<std::string>{folder.Path("missing.csv")});
}

TEST(CalcThreeExtremesTest, StopDiscardsEverything) {
    test::CScratchFolder folder;
    const std::string file = folder.Write("a.csv", "00:00:00;1\r\n");
    for (const int stopAt : {1, 2, 3}) {  // before the file, after its piece, before the evaluation
        int asked = 0;
        SArchiveTaskHooks hooks;
        hooks.stopRequested = [&asked, stopAt] { return ++asked == stopAt; };
        // A stop at any of these points gives no result at all.
        EXPECT_EQ(CalcThreeExtremes({file}, PickedChannels().set(0), hooks), std::nullopt) << stopAt;
    }
}

}  // namespace
}  // namespace trv
