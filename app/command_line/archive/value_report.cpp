#include "app/command_line/archive/value_report.h"

#include <charconv>
#include <vector>

#include "app/command_line/text_table.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string ChannelName(std::int32_t channel) {
    return FormatText("%s %d", Tr("IDS_CHANEL_NAME_PATTERN"), channel + 1);
}

std::string MomentCell(const SMoment& m) {
    return FormatText("%.2d.%.2d.%.2d %.2d:%.2d:%.2d", m.day, m.month, m.year, m.hour, m.minute, m.second);
}

std::string MomentCsv(const SMoment& m) {
    return FormatText("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", m.year, m.month, m.day, m.hour, m.minute, m.second);
}

std::string ValueCell(double value) {
    return value == kNoValue ? Tr("IDS_VALUE_UNDEFINED") : FormatText("%f", value);
}

std::string ValueCsv(double value) {
    if (value == kNoValue) return {};
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : FormatText("%.17g", value);
}

std::string ExtremeCell(const ValueRecord& record) {
    if (record.value == kNoValue) return Tr("IDS_VALUE_UNDEFINED");
    return FormatText("%f (%.2d.%.2d.%.2d %.2d:%.2d:%.2d)", record.value, record.moment.day, record.moment.month,
                      record.moment.year, record.moment.hour, record.moment.minute, record.moment.second);
}

std::string ClassCell(RangeClass c) {
    switch (c) {
        case RangeClass::Failure: return Tr("IDS_FAILURE");
        case RangeClass::Warning: return Tr("IDS_WARNING");
        case RangeClass::Outside: break;
    }
    return {};
}

// The channels a range result shows (any value in a range) and the rows (any picked channel in
// a range there).
struct SShownRange {
    std::vector<std::size_t> channels;  // positions in result.channels
    std::vector<std::size_t> rows;
};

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

}  // namespace

std::string ExtremesText(const SExtremesResult& result) {
    CTextTable table;
    table.AddRow({Tr("IDS_CHANNEL_NAME"), Tr("IDS_NUMBER_SIGN"), Tr("IDS_MAX_VALUE"),
                  Tr("IDS_MIN_VALUE")});
    for (const SChannelExtremes& channel : result.channels) {
        for (std::size_t rank = 0; rank < channel.ranks.size(); ++rank) {
            table.AddRow({rank == 0 ? ChannelName(channel.channel) : std::string(), std::to_string(rank + 1),
                          ExtremeCell(channel.ranks[rank].maximum), ExtremeCell(channel.ranks[rank].minimum)});
        }
    }
    return table.Render();
}

std::string ExtremesCsv(const SExtremesResult& result) {
    const std::string time = Tr("IDS_TIME_HEADER");
    std::string out = CsvRecord({Tr("IDS_CHANNEL_NAME"), Tr("IDS_NUMBER_SIGN"),
                                 Tr("IDS_MAX_VALUE"), time, Tr("IDS_MIN_VALUE"), time});
    for (const SChannelExtremes& channel : result.channels) {
        for (std::size_t rank = 0; rank < channel.ranks.size(); ++rank) {
            const ValueRecord& max = channel.ranks[rank].maximum;
            const ValueRecord& min = channel.ranks[rank].minimum;
            out += CsvRecord({ChannelName(channel.channel), std::to_string(rank + 1), ValueCsv(max.value),
                              max.value == kNoValue ? std::string() : MomentCsv(max.moment), ValueCsv(min.value),
                              min.value == kNoValue ? std::string() : MomentCsv(min.moment)});
        }
    }
    return out;
}

std::string RangeText(const SRangeResult& result) {
    const SShownRange shown = ShownOf(result);
    CTextTable table;
    std::vector<std::string> names{std::string()}, titles{Tr("IDS_DATE")};
    for (std::size_t k : shown.channels) {
        names.insert(names.end(), {ChannelName(result.channels[k].channel), std::string()});
        titles.insert(titles.end(), {Tr("IDS_VALUE"), Tr("IDS_RESULT")});
    }
    table.AddRow(std::move(names));
    table.AddRow(std::move(titles));
    for (std::size_t row : shown.rows) {
        std::vector<std::string> cells{MomentCell(result.table.moments[row])};
        for (std::size_t k : shown.channels) {
            cells.push_back(ValueCell(result.table.Value(row, k)));
            cells.push_back(ClassCell(result.channels[k].classes[row]));
        }
        table.AddRow(std::move(cells));
    }
    return table.Render();
}

std::string RangeCsv(const SRangeResult& result) {
    const SShownRange shown = ShownOf(result);
    std::vector<std::string> header{Tr("IDS_TIME_HEADER")};
    for (std::size_t k : shown.channels) {
        const std::string name = ChannelName(result.channels[k].channel);
        header.push_back(name + " " + Tr("IDS_VALUE"));
        header.push_back(name + " " + Tr("IDS_RESULT"));
    }
    std::string out = CsvRecord(header);
    for (std::size_t row : shown.rows) {
        std::vector<std::string> fields{MomentCsv(result.table.moments[row])};
        for (std::size_t k : shown.channels) {
            fields.push_back(ValueCsv(result.table.Value(row, k)));
            fields.push_back(ClassCell(result.channels[k].classes[row]));
        }
        out += CsvRecord(fields);
    }
    return out;
}

}  // namespace trv
