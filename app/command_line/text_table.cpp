/*
 * Renders the collected rows as columns padded to the widest cell by UTF-8 character count, and
 * builds one CSV record with quoting only where a field needs it.
 */
#include "app/command_line/text_table.h"

#include <algorithm>

#include "platform/codepage.h"

namespace trv {

std::string CTextTable::Render() const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        // Rows may have different cell counts, so widths grows to the longest row and shorter rows
        // leave the later columns alone.
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Utf8Length(row[c]));
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line += "  ";
            line += row[c];
            // The last cell of a row is never padded.
            if (c + 1 < row.size()) line.append(widths[c] - Utf8Length(row[c]), ' ');
        }
        // This strips trailing spaces left by empty cells; for an empty or all-blank line, npos
        // plus one is 0, so the whole line is cleared.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& f = fields[i];
        // A field without special characters, including an empty one, is written bare.
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            // Each quote is doubled inside the quotes, so a"b becomes "a""b".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out + "\n";
}

}  // namespace trv
