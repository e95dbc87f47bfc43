/*
 * Turns the results of the extremes and the range selection into either an aligned text table or
 * CSV records, with headers from Tr. The text forms collect rows in a CTextTable and render it
 * once at the end, while the CSV forms append one CsvRecord string per row after a header record.
 * Both range forms first take ShownOf(result) and walk only its channel and row indexes, so text
 * and CSV hold the same cells. CSV moments and numbers are formatted by the two local helpers, and
 * the text forms use the shared MomentText, ValueText and ExtremeText.
 */
#include "app/command_line/archive/value_report.h"

#include <charconv>
#include <vector>

#include "app/command_line/text_table.h"
#include "operations/archive_result_texts.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// Every field is zero-padded to a fixed width, with the year at least four digits, so a
// spreadsheet can read the cell as a date and time.
std::string MomentCsv(const SMoment& m) {
    return FormatText("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", m.year, m.month, m.day, m.hour, m.minute, m.second);
}

std::string ValueCsv(double value) {
    // A missing value becomes an empty field rather than a number.
    if (value == kNoValue) return {};
    char buffer[64];
    // std::to_chars with no format gives the shortest text that reads back as the same double, and
    // 64 characters is ample for it. The %.17g fallback is used only if to_chars reports an error,
    // and 17 significant digits also read back exactly.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : FormatText("%.17g", value);
}

}  // namespace

// A header row, then one row per rank of each channel, with ranks numbered from 1. A channel with
// no ranks adds no rows.
std::string ExtremesText(const SExtremesResult& result) {
    CTextTable table;
    table.AddRow({Tr("IDS_CHANNEL_NAME"), Tr("IDS_NUMBER_SIGN"), Tr("IDS_MAX_VALUE"),
                  Tr("IDS_MIN_VALUE")});
    for (const SChannelExtremes& channel : result.channels) {
        for (std::size_t rank = 0; rank < channel.ranks.size(); ++rank) {
            table.AddRow({rank == 0 ? ChannelNameText(channel.channel) : std::string(), std::to_string(rank + 1),
                          ExtremeText(channel.ranks[rank].maximum), ExtremeText(channel.ranks[rank].minimum)});
        }
    }
    return table.Render();
}

std::string ExtremesCsv(const SExtremesResult& result) {
    const std::string time = Tr("IDS_TIME_HEADER");
    // The same time header follows the maximum and then the minimum, so each value has its own
    // moment column.
    std::string out = CsvRecord({Tr("IDS_CHANNEL_NAME"), Tr("IDS_NUMBER_SIGN"),
                                 Tr("IDS_MAX_VALUE"), time, Tr("IDS_MIN_VALUE"), time});
    for (const SChannelExtremes& channel : result.channels) {
        for (std::size_t rank = 0; rank < channel.ranks.size(); ++rank) {
            const ValueRecord& max = channel.ranks[rank].maximum;
            const ValueRecord& min = channel.ranks[rank].minimum;
            // Unlike the text table, each record repeats the channel name so that it stands alone
            // when filtered or sorted. A moment is left empty wherever its value is missing.
            out += CsvRecord({ChannelNameText(channel.channel), std::to_string(rank + 1), ValueCsv(max.value),
                              max.value == kNoValue ? std::string() : MomentCsv(max.moment), ValueCsv(min.value),
                              min.value == kNoValue ? std::string() : MomentCsv(min.moment)});
        }
    }
    return out;
}

std::string RangeText(const SRangeResult& result) {
    const SShownRange shown = ShownOf(result);
    CTextTable table;
    // Two header rows. The first holds each channel's name over its value column and a blank over
    // its class column, after a blank above the date column. The second holds the column titles.
    std::vector<std::string> names{std::string()}, titles{Tr("IDS_DATE")};
    for (std::size_t k : shown.channels) {
        names.insert(names.end(), {ChannelNameText(result.channels[k].channel), std::string()});
        titles.insert(titles.end(), {Tr("IDS_VALUE"), Tr("IDS_RESULT")});
    }
    table.AddRow(std::move(names));
    table.AddRow(std::move(titles));
    // The cells of each row follow the channel order of the header rows.
    for (std::size_t row : shown.rows) {
        std::vector<std::string> cells{MomentText(result.table.moments[row])};
        for (std::size_t k : shown.channels) {
            cells.push_back(ValueText(result.table.Value(row, k)));
            cells.push_back(RangeClassText(result.channels[k].classes[row]));
        }
        table.AddRow(std::move(cells));
    }
    return table.Render();
}

std::string RangeCsv(const SRangeResult& result) {
    const SShownRange shown = ShownOf(result);
    std::vector<std::string> header{Tr("IDS_TIME_HEADER")};
    for (std::size_t k : shown.channels) {
        const std::string name = ChannelNameText(result.channels[k].channel);
        // CSV has a single header row, so each column title joins the channel name to the title.
        header.push_back(name + " " + Tr("IDS_VALUE"));
        header.push_back(name + " " + Tr("IDS_RESULT"));
    }
    std::string out = CsvRecord(header);
    for (std::size_t row : shown.rows) {
        std::vector<std::string> fields{MomentCsv(result.table.moments[row])};
        for (std::size_t k : shown.channels) {
            fields.push_back(ValueCsv(result.table.Value(row, k)));
            fields.push_back(RangeClassText(result.channels[k].classes[row]));
        }
        out += CsvRecord(fields);
    }
    return out;
}

}  // namespace trv
