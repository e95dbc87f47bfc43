#pragma once
// The rules of the file manager's two panels (the PC's folders and the memory card's), as plain
// functions the window only shows: the texts of a row (name and extension, size, date), the
// free-space line, the order of the rows, where opening a folder leads, which archive tools the
// selection allows, and which names a new folder may have.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "operations/copy_files_folders_operation.h"
#include "protocol/records/device_records.h"

namespace trv {

// A point in time as calendar fields, as a row shows it (no time zone applied). Fields compare in
// order, so the default comparison is the order of time.
struct SDateTimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const SDateTimeFields&) const = default;
};

// One row of a panel.
struct SPanelEntry {
    CFileFolderInfo::Kind kind = CFileFolderInfo::kFile;
    std::string name;
    std::uint64_t size = 0;  // files only
    SDateTimeFields time;
    SFileInfo card;  // the device's entry, for rows of the card panel
};

// The four text columns of a row: a file shows its name without extension, the extension and
// its size; a folder (and "..") its whole name and no extension or size. Every row shows its date.
struct SPanelRowTexts {
    std::string name, extension, size, date;
};
SPanelRowTexts RowTexts(const SPanelEntry& entry);

// "512 B", "1024 B", "1.50 KB", "2 KB", "3 GB": above 1 KiB (MiB, GiB) the value in that unit with
// two decimals, ".00" dropped.
std::string SizeText(std::uint64_t bytes);

// "05.03.2016 14:07:09".
std::string DateText(const SDateTimeFields& time);

// The calendar fields of a time in seconds since 1970, without a time zone (UTC).
SDateTimeFields UtcFields(std::int64_t secondsSinceEpoch);

// The date of a card entry as the device gives it (its year counts from 2000).
SDateTimeFields CardEntryTime(const SFileInfo& entry);

// A card listing entry as a row: ".." is the parent row, other folders folder rows.
SPanelEntry CardPanelEntry(const SFileInfo& entry);

// "7 654 321": decimal digits with a blank before every group of three from the right.
std::string GroupedDigits(std::uint64_t value);

// "<free KiB> <from> <total KiB> <free>", both numbers in whole KiB, grouped.
std::string FreeSpaceLine(std::uint64_t freeBytes, std::uint64_t totalBytes, std::string_view fromText,
                          std::string_view freeText);

// A panel's sort mode: one key bit, and kSortDescending for the reverse order.
inline constexpr std::uint32_t kSortName = 1, kSortExtension = 2, kSortSize = 4, kSortDate = 8;
inline constexpr std::uint32_t kSortDescending = 0x80000000u;

// The order of rows: ".." first, folders before files in either direction. Files by the key
// (names and extensions without regard to letter case); folders by name, or by date under the
// date key. Descending reverses files under every key and folders under name and date; under the
// extension and size keys folders stay in ascending name order. Rows equal under the key keep
// their order. Returns the row indices in their new order.
std::vector<std::size_t> PanelOrder(const std::vector<SPanelEntry>& rows, std::uint32_t mode);

// The sort mode after a click on the header of a column (0 the image, 1 name, 2 extension,
// 3 size, 4 date): the current key's column turns the direction, another column takes its key
// ascending, column 0 keeps the mode.
std::uint32_t SortModeAfterHeaderClick(std::uint32_t mode, int column);

// Letter-case-insensitive comparison of UTF-8 names (Latin and Cyrillic letters fold): <0, 0, >0.
int CompareNamesNoCase(std::string_view a, std::string_view b);

// Where opening a folder leads. A path ending in ".." (the ".." row) goes up one folder and names
// the folder left, so that its row can be selected; the result always ends with the separator and
// is at least the root (one separator). separator: '\\' on the card, '/' on the PC.
struct SFolderToOpen {
    std::string folder;
    std::string folderLeft;  // empty unless the navigation went up
};
SFolderToOpen FolderToOpen(std::string path, char separator);

// The card folder a panel asks for: its folder, or the root before the first listing.
std::string CardFolderQuery(std::string_view folder);
// The card panel's path line: "\\TRV-340" and the folder query ("\\TRV-340\LOG\").
std::string CardPathLine(std::string_view folder);

// A selected row that an archive tool takes: a file whose extension is CSV in any letter case.
bool IsCsvFile(const SPanelEntry& entry);

// Which archive tools the PC panel's selection allows: all five only when every selected row is
// a CSV file; Merge needs two of them, the others one.
struct SArchiveToolStates {
    bool checkSign = false, removeSign = false, merge = false, extremes = false, range = false;
    bool operator==(const SArchiveToolStates&) const = default;
};
SArchiveToolStates ArchiveToolStates(std::size_t selectedRows, std::size_t selectedCsvFiles);

// A new folder's name: one or more ASCII letters, digits or underscores, nothing else.
bool IsAcceptedFolderName(std::string_view name);

}  // namespace trv
