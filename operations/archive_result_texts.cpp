/*
 * Turns the archive tools' results into texts and offers three result tables through IResultGrid.
 * Each factory moves its result into a private grid class. A grid keeps the raw result and builds
 * each header and cell with Tr only when asked, so a change of language shows at the next call.
 * The range grid works out its shown channels and rows once, at construction, through ShownOf, and
 * maps grid positions back to table positions through those lists. The extremes and range grids
 * put kTitleRows title rows above the data, so every data row index is offset by that count.
 */
#include "operations/archive_result_texts.h"

#include "archive/archive_text_keys.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {

std::string ChannelNameText(std::int32_t channel) {
    // Channel indexes start at zero and the printed number adds one, so index 4 prints as 5.
    return FormatText("%s %d", Tr("IDS_CHANEL_NAME_PATTERN"), channel + 1);
}

std::string MomentText(const SMoment& m) {
    // "%.2d" pads to at least two digits and never cuts, so a four-digit year prints whole.
    return FormatText("%.2d.%.2d.%.2d %.2d:%.2d:%.2d", m.day, m.month, m.year, m.hour, m.minute, m.second);
}

std::string ValueText(double value) {
    // Only a value exactly equal to kNoValue gives the undefined text; any other value is printed
    // with "%f".
    return value == kNoValue ? Tr("IDS_VALUE_UNDEFINED") : FormatText("%f", value);
}

std::string ExtremeText(const ValueRecord& record) {
    // A record without a value shows only the undefined text, with no moment.
    if (record.value == kNoValue) return Tr("IDS_VALUE_UNDEFINED");
    return FormatText("%f (%s)", record.value, MomentText(record.moment));
}

std::string RangeClassText(RangeClass rangeClass) {
    switch (rangeClass) {
        case RangeClass::Failure: return Tr("IDS_FAILURE");
        case RangeClass::Warning: return Tr("IDS_WARNING");
        case RangeClass::Outside: break;
    }
    // Reached for Outside and for any value outside the enum, both giving an empty text.
    return {};
}

std::string SignatureCheckText(SignatureCheckResult result) { return Tr(TextKeyOf(result).key); }

// A channel is shown when its overall class is not Outside. A row is shown when any channel in
// result.channels has a class other than Outside there, not only the shown channels. Every
// channel's classes must hold at least table.Rows() entries.
SShownRange ShownOf(const SRangeResult& result) {
    SShownRange shown;
    for (std::size_t k = 0; k < result.channels.size(); ++k)
        if (result.channels[k].overall != RangeClass::Outside) shown.channels.push_back(k);
    for (std::size_t row = 0; row < result.table.Rows(); ++row) {
        for (const SChannelRanges& channel : result.channels) {
            if (channel.classes[row] != RangeClass::Outside) {
                shown.rows.push_back(row);
                break;
            }
        }
    }
    return shown;
}

namespace {

class CSignatureCheckGrid : public IResultGrid {
public:
    explicit CSignatureCheckGrid(std::vector<SCheckDigitalSignEntry> entries) : entries_(std::move(entries)) {}
    std::size_t Rows() const override { return entries_.size(); }
    std::size_t Columns() const override { return 2; }
    std::string Header(std::size_t column) const override {
        // Column 0 holds the file path and column 1 its check result.
        return Tr(column == 0 ? "IDS_FILE" : "IDS_CHANEL_STATUS");
    }
    std::string Cell(std::size_t row, std::size_t column) const override {
        return column == 0 ? entries_[row].path : SignatureCheckText(entries_[row].result);
    }

private:
    std::vector<SCheckDigitalSignEntry> entries_;
};

// Both value tables head a pair of columns with the channel's name and title the pair in their
// first row.
constexpr std::size_t kTitleRows = 1;

// Columns come in pairs per channel: an even column is the maximum and an odd one the minimum, and
// column / 2 picks the channel; column 5 is channel 2's minimum. Rows 1 to 3 read ranks 0 to 2, so
// each channel needs at least three ranks.
class CExtremesGrid : public IResultGrid {
public:
    explicit CExtremesGrid(SExtremesResult result) : result_(std::move(result)) {}
    std::size_t Rows() const override { return kTitleRows + 3; }
    std::size_t TitleRows() const override { return kTitleRows; }
    std::size_t Columns() const override { return 2 * result_.channels.size(); }
    std::string Header(std::size_t column) const override {
        return ChannelNameText(result_.channels[column / 2].channel);
    }
    std::string Cell(std::size_t row, std::size_t column) const override {
        const bool maximum = column % 2 == 0;
        if (row < kTitleRows) return Tr(maximum ? "IDS_MAX_VALUE" : "IDS_MIN_VALUE");
        const SExtremeRank& rank = result_.channels[column / 2].ranks[row - kTitleRows];
        return ExtremeText(maximum ? rank.maximum : rank.minimum);
    }

private:
    SExtremesResult result_;
};

class CRangeGrid : public IResultGrid {
public:
    // shown_ is computed from result_ after the move, which works only because result_ is declared
    // before shown_.
    explicit CRangeGrid(SRangeResult result) : result_(std::move(result)), shown_(ShownOf(result_)) {}
    std::size_t Rows() const override { return kTitleRows + shown_.rows.size(); }
    std::size_t TitleRows() const override { return kTitleRows; }
    // Column 0 is the moment. After it, odd columns are values and even ones are classes, and
    // (column - 1) / 2 gives the position in shown_.channels. Column 4 gives (4 - 1) / 2 = 1, the
    // second shown channel, showing its class.
    std::size_t Columns() const override { return 1 + 2 * shown_.channels.size(); }
    std::string Header(std::size_t column) const override {
        if (column == 0) return Tr("IDS_DATE");
        return ChannelNameText(result_.channels[shown_.channels[(column - 1) / 2]].channel);
    }
    std::string Cell(std::size_t row, std::size_t column) const override {
        const bool value = column % 2 == 1;
        // The title row leaves the moment column blank.
        if (row < kTitleRows) return column == 0 ? std::string() : Tr(value ? "IDS_VALUE" : "IDS_RESULT");
        const std::size_t tableRow = shown_.rows[row - kTitleRows];
        if (column == 0) return MomentText(result_.table.moments[tableRow]);
        const std::size_t k = shown_.channels[(column - 1) / 2];
        return value ? ValueText(result_.table.Value(tableRow, k))
                     : RangeClassText(result_.channels[k].classes[tableRow]);
    }

private:
    SRangeResult result_;
    SShownRange shown_;
};

}  // namespace

// The factories take the result by value and hand the caller sole ownership of the grid.
std::unique_ptr<IResultGrid> SignatureCheckGrid(std::vector<SCheckDigitalSignEntry> entries) {
    return std::make_unique<CSignatureCheckGrid>(std::move(entries));
}

std::unique_ptr<IResultGrid> ExtremesGrid(SExtremesResult result) {
    return std::make_unique<CExtremesGrid>(std::move(result));
}

std::unique_ptr<IResultGrid> RangeGrid(SRangeResult result) {
    return std::make_unique<CRangeGrid>(std::move(result));
}

}  // namespace trv
