#pragma once
// Tables of the command line: aligned text for the terminal, and CSV for a spreadsheet.

#include <string>
#include <vector>

namespace trv {

// Columns left-aligned by the number of characters of their cells (UTF-8 aware, so Cyrillic
// headers line up), two spaces apart; no trailing spaces; each row ends with "\n".
class CTextTable {
public:
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    std::string Render() const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// One CSV record (RFC 4180 fields separated by ","): a field holding ",", a quote, CR or LF is
// quoted with its quotes doubled. Ends with "\n".
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace trv
