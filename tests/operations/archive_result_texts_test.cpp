// The result tables of the archive tools as the windows show them, from archive files a real
// logger wrote (tests/archive/samples; the values below were read from the files by hand).

#include "operations/archive_result_texts.h"

#include <gtest/gtest.h>

#include "settings/localization.h"
#include "tests/archive/archive_test_support.h"

namespace trv {
namespace {

const std::string kMatched = test::SamplesFolder() + "/2026-11-03.csv";

PickedChannels Picked(std::initializer_list<int> channels) {
    PickedChannels picked;
    for (int k : channels) picked.set(static_cast<std::size_t>(k));
    return picked;
}

struct SCell {
    std::size_t row, column;
    std::string text;
};

void ExpectCells(const IResultGrid& grid, const std::vector<SCell>& cells) {
    for (const SCell& cell : cells)
        EXPECT_EQ(grid.Cell(cell.row, cell.column), cell.text) << "row " << cell.row << ", column " << cell.column;
}

TEST(ArchiveResultGridTest, ExtremesOfASampleDayRankByRankAndAChannelWithoutValues) {
    // Channel 1 and channel 17, which the logger leaves empty.
    auto result = CalcThreeExtremes({kMatched}, Picked({0, 16}));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, ValueSelectionOutcome::Found);
    const auto grid = ExtremesGrid(std::move(*result));
    ASSERT_EQ(grid->Columns(), 4u);
    ASSERT_EQ(grid->Rows(), 4u);
    EXPECT_EQ(grid->Header(0), Tr("IDS_CHANEL_NAME_PATTERN") + " 1");
    EXPECT_EQ(grid->Header(1), Tr("IDS_CHANEL_NAME_PATTERN") + " 1");
    EXPECT_EQ(grid->Header(3), Tr("IDS_CHANEL_NAME_PATTERN") + " 17");
    const std::string undefined = Tr("IDS_VALUE_UNDEFINED");
    ExpectCells(*grid, {{0, 0, Tr("IDS_MAX_VALUE")},
                        {0, 1, Tr("IDS_MIN_VALUE")},
                        {1, 0, "800.200000 (03.11.2026 01:36:00)"},
                        {1, 1, "757.600000 (03.11.2026 13:24:00)"},
                        {2, 0, "799.900000 (03.11.2026 02:00:00)"},
                        {2, 1, "757.900000 (03.11.2026 14:36:00)"},
                        {3, 0, "799.200000 (03.11.2026 01:48:00)"},
                        {3, 1, "758.500000 (03.11.2026 13:48:00)"},
                        {0, 2, Tr("IDS_MAX_VALUE")},
                        {1, 2, undefined},
                        {1, 3, undefined},
                        {3, 3, undefined}});
}

TEST(ArchiveResultGridTest, RangeShowsOnlyTheRowsAndChannelsInARange) {
    // Channel 1 passes 799 three times in the night; channel 2 stays near 940, outside.
    auto result = SelectByRange({kMatched}, Picked({0, 1}), RangeLimits{800, 799, 801, 800});
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, ValueSelectionOutcome::Found);
    const auto grid = RangeGrid(std::move(*result));
    ASSERT_EQ(grid->Columns(), 3u);
    ASSERT_EQ(grid->Rows(), 4u);
    EXPECT_EQ(grid->Header(0), Tr("IDS_DATE"));
    EXPECT_EQ(grid->Header(1), Tr("IDS_CHANEL_NAME_PATTERN") + " 1");
    // On the limit of both ranges (800.0 would be a failure); 800.2 is one.
    ExpectCells(*grid, {{0, 0, ""},
                        {0, 1, Tr("IDS_VALUE")},
                        {0, 2, Tr("IDS_RESULT")},
                        {1, 0, "03.11.2026 01:36:00"},
                        {1, 1, "800.200000"},
                        {1, 2, Tr("IDS_FAILURE")},
                        {2, 0, "03.11.2026 01:48:00"},
                        {2, 1, "799.200000"},
                        {2, 2, Tr("IDS_WARNING")},
                        {3, 0, "03.11.2026 02:00:00"},
                        {3, 2, Tr("IDS_WARNING")}});
}

TEST(ArchiveResultGridTest, RangeCellOfARowWhereOnlyAnotherChannelIsInRange) {
    // Channel 1 in the warning range at 01:48 only; channel 2 in the failure range (one value
    // wide) at 02:00 only: each shown row has one channel outside, which shows its value and no
    // class.
    auto result = SelectByRange({kMatched}, Picked({0, 1}), RangeLimits{799.5, 799, 943.28, 943.28});
    ASSERT_TRUE(result.has_value());
    const auto grid = RangeGrid(std::move(*result));
    ASSERT_EQ(grid->Columns(), 5u);
    ASSERT_EQ(grid->Rows(), 3u);
    ExpectCells(*grid, {{1, 0, "03.11.2026 01:48:00"},
                        {1, 1, "799.200000"},
                        {1, 2, Tr("IDS_WARNING")},
                        {1, 3, "943.080000"},
                        {1, 4, ""},
                        {2, 0, "03.11.2026 02:00:00"},
                        {2, 2, ""},
                        {2, 3, "943.280000"},
                        {2, 4, Tr("IDS_FAILURE")}});
}

TEST(ArchiveResultGridTest, SignatureCheckOfTheSamplesRowByRowInFileOrder) {
    const std::string folder = test::SamplesFolder();
    const auto grid = SignatureCheckGrid({{folder + "/2026-11-02.csv", SignatureCheckResult::NotMatched, 0},
                                          {folder + "/2026-11-04.csv", SignatureCheckResult::NoSignature, 0}});
    ASSERT_EQ(grid->Rows(), 2u);
    EXPECT_EQ(grid->Header(0), Tr("IDS_FILE"));
    EXPECT_EQ(grid->Header(1), Tr("IDS_CHANEL_STATUS"));
    ExpectCells(*grid, {{0, 0, folder + "/2026-11-02.csv"},
                        {0, 1, Tr("IDS_DIGITAL_SIGNATURE_CHECK_ERROR_NOT_MATCHED")},
                        {1, 1, Tr("IDS_DIGITAL_SIGNATURE_CHECK_ERROR_NO_SIGNATURE")}});
}

}  // namespace
}  // namespace trv
