#pragma once
// The results of the archive tools as texts in the current language, for the command line and
// the windows alike: one text per cell, and the result tables as the windows show them.
//
// A cell of the extremes shows "%f (dd.mm.yyyy hh:mm:ss)" or the undefined text; a range value
// "%f" or the undefined text; a range class "Авария" / "Предупреждение" or nothing. A range result
// shows the channels with any value in a range, on the rows where any picked channel is in one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/range_selection.h"
#include "archive/three_extremes.h"
#include "operations/archive_check_sign_operation.h"

namespace trv {

// "Канал 5" for channel index 4.
std::string ChannelNameText(std::int32_t channel);
// "dd.mm.yyyy hh:mm:ss"
std::string MomentText(const SMoment& moment);
std::string ValueText(double value);
std::string ExtremeText(const ValueRecord& record);
std::string RangeClassText(RangeClass rangeClass);
std::string SignatureCheckText(SignatureCheckResult result);

// What a range result shows.
struct SShownRange {
    std::vector<std::size_t> channels;  // positions in SRangeResult::channels
    std::vector<std::size_t> rows;      // rows of SRangeResult::table
};

SShownRange ShownOf(const SRangeResult& result);

// A result table: column headers and cells, each text made when it is asked for (in the language
// of that moment), so that a table of many rows costs no texts until they are shown.
class IResultGrid {
public:
    virtual ~IResultGrid() = default;
    virtual std::size_t Rows() const = 0;
    virtual std::size_t Columns() const = 0;
    virtual std::string Header(std::size_t column) const = 0;
    virtual std::string Cell(std::size_t row, std::size_t column) const = 0;
    // The first rows that title the columns below them rather than hold results.
    virtual std::size_t TitleRows() const { return 0; }
};

// File and result, one row per file.
std::unique_ptr<IResultGrid> SignatureCheckGrid(std::vector<SCheckDigitalSignEntry> entries);
// Two columns per channel headed by its name (maximum, minimum); a first row of titles, then
// ranks 1 to 3.
std::unique_ptr<IResultGrid> ExtremesGrid(SExtremesResult result);
// The moment, then two columns per shown channel headed by its name (value, class); a first row
// of titles, then the shown rows.
std::unique_ptr<IResultGrid> RangeGrid(SRangeResult result);

}  // namespace trv
