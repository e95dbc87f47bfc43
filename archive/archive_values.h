#pragma once
// Reading the values of archive files for the extremes and the range selection.
//
// Each data line of the input files (files in input order, lines in file order) is one row: a
// moment (date from the file name, time from the line) and one value per channel. The date is
// the number in characters 1-4 (year), 6-7 (month) and 9-10 (day) of the file name without its
// extension (characters, not UTF-8 bytes: the separators may be any characters); the time the
// numbers in characters 1-2, 4-5 and 7-8 of the line. Each number is read from the leading
// decimal digits of its characters; none give 0.
//
// The 64 value fields follow the first ";" of the line (in a line as the device writes it, the
// 9th character, after the time), separated by ";". A field is read from its NumericFields form
// (archive_line.h) with "," as "." and the C library's decimal conversion; an empty field has no
// value, which is +infinity, as does a field the line lacks (fewer than 64). Fields after the
// 64th are ignored.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_task.h"

namespace trv {

inline constexpr int kArchiveChannels = 64;

// Channels a tool evaluates: bit k is channel index k (channel k + 1 for the user). Results list
// the picked channels in ascending order.
using PickedChannels = std::bitset<kArchiveChannels>;

inline constexpr double kNoValue = std::numeric_limits<double>::infinity();

struct SMoment {
    std::uint16_t year = 0, month = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0;
    bool operator==(const SMoment&) const = default;
};

// One value of one channel at one moment.
struct ValueRecord {
    std::int32_t channel = -1;  // channel index 0-63; -1 in an unfilled result slot
    double value = kNoValue;    // +infinity: no value
    SMoment moment;
    bool operator==(const ValueRecord&) const = default;
};

// The date a file name gives.
SMoment MomentOfFileName(const std::string& path);

// One row as the reader hands it over: moment and the values of the picked channels (the other
// entries stay +infinity).
struct SArchiveRow {
    SMoment moment;
    std::array<double, kArchiveChannels> values;
};

struct SArchiveReadReport {
    bool stopped = false;
    std::uint64_t rows = 0;
    // Inputs that could not be opened (they give no rows) or failed while being read (they give
    // the rows read before the failure).
    std::vector<std::string> unreadableFiles;
};

// Reads the files in order and hands every row to onRow, in constant memory whatever the length
// of files and lines. The stop test is asked before each file and after every piece.
SArchiveReadReport ReadArchiveRows(const std::vector<std::string>& files, const PickedChannels& picked,
                                   const SArchiveTaskHooks& hooks,
                                   const std::function<void(const SArchiveRow&)>& onRow);

// The values of the picked channels of every row, row by row.
struct SValueTable {
    std::vector<std::int32_t> channels;  // the picked channel indices, ascending
    std::vector<SMoment> moments;        // one per row
    std::vector<double> values;          // rows x channels, row after row

    std::size_t Rows() const { return moments.size(); }
    double Value(std::size_t row, std::size_t k) const { return values[row * channels.size() + k]; }
    ValueRecord Record(std::size_t row, std::size_t k) const {
        return ValueRecord{channels[k], Value(row, k), moments[row]};
    }
};

struct SValueTableResult {
    SValueTable table;
    std::vector<std::string> unreadableFiles;
    bool outOfMemory = false;  // the table did not fit in memory; it is then empty
};

// The table of the picked channels of all files (all 64 picked: the whole value table). None
// when stopped. Memory grows with rows x picked channels only.
std::optional<SValueTableResult> BuildValueTable(const std::vector<std::string>& files,
                                                 const PickedChannels& picked,
                                                 const SArchiveTaskHooks& hooks = {});

}  // namespace trv
