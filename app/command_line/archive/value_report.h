#pragma once
// The results of the extremes and the range selection as the command line prints them.
//
// Text: the cells the result windows show ("%f (dd.mm.yyyy hh:mm:ss)", "%f", the undefined text,
// "Авария" / "Предупреждение"), in an aligned table. Extremes: one row per channel and rank,
// the channel's name on its first row. Range: as the window, a column of moments and, for each
// channel with a value in a range, its value and class, on the rows where any channel is in a
// range.
//
// CSV, for a spreadsheet: the same rows with numbers in their shortest exact form ("12.5"),
// moments as "yyyy-mm-dd hh:mm:ss", and empty cells where there is no value.

#include <string>

#include "archive/range_selection.h"
#include "archive/three_extremes.h"

namespace trv {

std::string ExtremesText(const SExtremesResult& result);
std::string ExtremesCsv(const SExtremesResult& result);
std::string RangeText(const SRangeResult& result);
std::string RangeCsv(const SRangeResult& result);

}  // namespace trv
