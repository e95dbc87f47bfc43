/*
 * Turns panel rows into display texts, sort orders and navigation targets for the file manager,
 * keeping no state between calls. PanelOrder ranks rows by kind and passes rows of one kind to
 * SameKindBefore. Name comparisons there go through CompareNamesNoCase, which decodes UTF-8 with
 * NextCodePoint and folds case with FoldCase. SortModeAfterHeaderClick produces the mode bits that
 * PanelOrder reads, and card listing entries become rows through CardPanelEntry.
 */
#include "operations/file_panel_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <utility>

#include "platform/paths.h"

namespace trv {
namespace {

constexpr std::uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;

// Reads one code point of UTF-8 at pos and moves past it; a byte that does not start a
// well-formed sequence stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four; any other lead, such as a continuation byte, gets 0 and comes back as itself.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || pos + length > text.size()) return byte(pos++);
    // 0x7F >> length keeps the lead's payload bits (0x1F, 0x0F, 0x07); for "Я" (D0 AF) that is
    // 0xD0 & 0x1F = 0x10, then (0x10 << 6) | 0x2F = 0x42F.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // A byte that is not 10xxxxxx ends the attempt; only the lead is consumed, so the next
        // call rereads the following bytes.
        if ((byte(pos + i) & 0xC0) != 0x80) return byte(pos++);
        point = (point << 6) | (byte(pos + i) & 0x3F);
    }
    pos += length;
    return point;
}

// Lower case of the Latin and Cyrillic capitals (the letters of card names in code page 1251).
char32_t FoldCase(char32_t point) {
    if (point >= U'A' && point <= U'Z') return point + 0x20;
    if (point >= 0x410 && point <= 0x42F) return point + 0x20;  // А to Я
    if (point >= 0x400 && point <= 0x40F) return point + 0x50;  // Ѐ to Џ, Ё among them
    return point;
}

int Rank(CFileFolderInfo::Kind kind) {
    switch (kind) {
        case CFileFolderInfo::kParent: return 0;
        case CFileFolderInfo::kFolder: return 1;
        case CFileFolderInfo::kFile: return 2;
    }
    return 2;
}

template <class T>
int Compare(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// a before b under the mode, for two rows of the same kind.
bool SameKindBefore(const SPanelEntry& a, const SPanelEntry& b, std::uint32_t mode) {
    const std::uint32_t key = mode & ~kSortDescending;
    const bool descending = (mode & kSortDescending) != 0;
    int order = 0;
    bool reverse = descending;
    // Folders ignore the size and extension keys and sort by name, and only the name and date keys
    // let descending reverse them, so under size descending folders stay A to Z while files run
    // largest first.
    if (a.kind == CFileFolderInfo::kFolder) {
        order = key == kSortDate ? Compare(a.time, b.time) : CompareNamesNoCase(a.name, b.name);
        reverse = descending && (key == kSortName || key == kSortDate);
    } else if (key == kSortExtension) {
        order = CompareNamesNoCase(GetExtension(a.name), GetExtension(b.name));
    } else if (key == kSortSize) {
        order = Compare(a.size, b.size);
    } else if (key == kSortDate) {
        order = Compare(a.time, b.time);
    } else {
        // The name key compares names without their extension, so "a.txt" and "a.csv" tie and keep
        // their given order.
        order = CompareNamesNoCase(RemoveExtension(a.name), RemoveExtension(b.name));
    }
    return reverse ? order > 0 : order < 0;
}

}  // namespace

SPanelRowTexts RowTexts(const SPanelEntry& entry) {
    SPanelRowTexts texts;
    if (entry.kind == CFileFolderInfo::kFile) {
        texts.name = RemoveExtension(entry.name);
        texts.extension = GetExtension(entry.name);
        texts.size = SizeText(entry.size);
    } else {
        texts.name = entry.name;
    }
    texts.date = DateText(entry.time);
    return texts;
}

std::string SizeText(std::uint64_t bytes) {
    double value = static_cast<double>(bytes);
    const char* unit = "B";
    // Strict comparisons: exactly 1024 bytes stays "1024 B", and exactly 1 MiB shows as "1024 KB".
    if (bytes > kGiB) {
        value /= static_cast<double>(kGiB);
        unit = "GB";
    } else if (bytes > kMiB) {
        value /= static_cast<double>(kMiB);
        unit = "MB";
    } else if (bytes > kKiB) {
        value /= static_cast<double>(kKiB);
        unit = "KB";
    }
    char number[48];
    std::snprintf(number, sizeof number, "%.2f ", value);
    std::string text = number;
    // A "%.2f" value can hold ".00" only as its decimals, so 2048 bytes gives "2.00 ", then "2
    // KB".
    if (const std::size_t zeros = text.find(".00"); zeros != std::string::npos) text.erase(zeros, 3);
    return text + unit;
}

std::string DateText(const SDateTimeFields& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.2d %.2d:%.2d:%.2d", time.day, time.month, time.year, time.hour,
                  time.minute, time.second);
    return text;
}

SDateTimeFields UtcFields(std::int64_t secondsSinceEpoch) {
    const auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm fields{};
    if (!gmtime_r(&seconds, &fields)) return {};
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

SDateTimeFields CardEntryTime(const SFileInfo& entry) {
    return {entry.year + 2000, entry.month, entry.day, entry.hour, entry.minute, entry.second};
}

SPanelEntry CardPanelEntry(const SFileInfo& entry) {
    SPanelEntry row;
    row.name = entry.name;
    row.time = CardEntryTime(entry);
    row.card = entry;
    if (entry.IsDirectory()) {
        row.kind = entry.name == ".." ? CFileFolderInfo::kParent : CFileFolderInfo::kFolder;
    } else {
        row.kind = CFileFolderInfo::kFile;
        row.size = entry.size;
    }
    return row;
}

std::string GroupedDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Inserting from the right keeps earlier positions valid: 7654321 gets a blank at 4 ("7654
    // 321"), then at 1 ("7 654 321").
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
    return digits;
}

std::string FreeSpaceLine(std::uint64_t freeBytes, std::uint64_t totalBytes, std::string_view fromText,
                          std::string_view freeText) {
    // Integer division cuts to whole KiB, so 1536 free bytes show as 1.
    std::string line = GroupedDigits(freeBytes / kKiB);
    line.append(" ").append(fromText).append(" ");
    line.append(GroupedDigits(totalBytes / kKiB)).append(" ").append(freeText);
    return line;
}

std::vector<std::size_t> PanelOrder(const std::vector<SPanelEntry>& rows, std::uint32_t mode) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted rather than the rows, so the caller's vector is untouched.
    std::stable_sort(order.begin(), order.end(), [&rows, mode](std::size_t i, std::size_t j) {
        const SPanelEntry& a = rows[i];
        const SPanelEntry& b = rows[j];
        // Kind decides first and ignores the direction bit, so ".." and folders stay ahead of
        // files when descending.
        if (a.kind != b.kind) return Rank(a.kind) < Rank(b.kind);
        return a.kind != CFileFolderInfo::kParent && SameKindBefore(a, b, mode);
    });
    return order;
}

std::uint32_t SortModeAfterHeaderClick(std::uint32_t mode, int column) {
    if (column < 1 || column > 4) return mode;
    const std::uint32_t key = 1u << (column - 1);
    // Clicking the current key flips only the direction bit (1 becomes 0x80000001 and back);
    // another column takes its key ascending.
    return (mode & ~kSortDescending) == key ? mode ^ kSortDescending : key;
}

int CompareNamesNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = FoldCase(NextCodePoint(a, i));
        const char32_t y = FoldCase(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one name runs out, the one with bytes left is greater: "ab" comes before "abc" (0 bytes
    // left against 1).
    return Compare(a.size() - i, b.size() - j);
}

SFolderToOpen FolderToOpen(std::string path, char separator) {
    SFolderToOpen target;
    // Cuts the path before its last separator and returns what followed it.
    const auto cutLast = [&path, separator] {
        const std::size_t at = path.rfind(separator);
        // With no separator left, the whole remaining path is the tail and the path becomes empty,
        // so "\.." ends at the root.
        if (at == std::string::npos) return std::exchange(path, std::string());
        std::string tail = path.substr(at + 1);
        path.resize(at);
        return tail;
    };
    // For "\LOG\DAY\.." the first cut drops "..", and the second returns "DAY" and leaves "\LOG",
    // which becomes "\LOG\".
    if (path.ends_with("..")) {
        cutLast();
        target.folderLeft = cutLast();
    }
    if (path.empty() || path.back() != separator) path += separator;
    target.folder = std::move(path);
    return target;
}

std::string CardFolderQuery(std::string_view folder) { return folder.empty() ? "\\" : std::string(folder); }

std::string CardPathLine(std::string_view folder) { return "\\\\TRV-340" + CardFolderQuery(folder); }

bool IsCsvFile(const SPanelEntry& entry) {
    if (entry.kind != CFileFolderInfo::kFile) return false;
    std::string extension = GetExtension(entry.name);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == "CSV";
}

SArchiveToolStates ArchiveToolStates(std::size_t selectedRows, std::size_t selectedCsvFiles) {
    // Any non-CSV row disables every tool; an empty selection passes this test but enables
    // nothing.
    if (selectedRows != selectedCsvFiles) return {};
    const bool one = selectedCsvFiles >= 1;
    return {one, one, selectedCsvFiles >= 2, one, one};
}

bool IsAcceptedFolderName(std::string_view name) {
    // Bytes are checked one by one, so a non-ASCII letter, a blank or a dot is refused.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace trv
