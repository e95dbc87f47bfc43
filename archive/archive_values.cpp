#include "archive/archive_values.h"

#include <filesystem>
#include <memory>
#include <new>

#include "archive/archive_input_file.h"
#include "archive/archive_line.h"
#include "archive/archive_line_splitter.h"
#include "archive/decimal_text.h"
#include "archive/file_pass.h"
#include "platform/codepage.h"

namespace trv {
namespace {

// The number in the leading decimal digits of text[from, from + count); 0 without digits.
std::uint16_t NumberAt(std::string_view text, std::size_t from, std::size_t count) {
    std::uint16_t value = 0;
    for (std::size_t i = from; i < from + count && i < text.size() && IsDecimalDigit(text[i]); ++i) {
        value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));  // at most 4 digits
    }
    return value;
}

constexpr std::size_t kTimeLength = 8;

// Turns the NumericFields form of a data line, arriving in pieces, into a row. The time is read
// from the first 8 characters; the fields begin after the first ";" of the line. For a line as
// the device writes it that is the 9th character, but a line with a shorter or longer time keeps
// its values on their channels instead of shifting them by one.
class CRowParser {
public:
    explicit CRowParser(const PickedChannels& picked) : picked_(picked) { Reset(); }

    void Feed(std::string_view text) {
        for (const char c : text) {
            if (position_ < kTimeLength) time_[position_++] = c;
            if (!inFields_) {
                inFields_ = c == ';';
                continue;
            }
            if (field_ >= kArchiveChannels) return;  // fields after the 64th are ignored
            if (c == ';') {
                EndField();
                continue;
            }
            if (picked_[static_cast<std::size_t>(field_)]) value_.Add(c);
        }
    }

    // Fills row with the line's time and values and gets ready for the next line.
    void EndLine(SArchiveRow& row) {
        if (inFields_ && field_ < kArchiveChannels) EndField();  // the last field
        const std::string_view time(time_.data(), position_);
        row.moment.hour = NumberAt(time, 0, 2);
        row.moment.minute = NumberAt(time, 3, 2);
        row.moment.second = NumberAt(time, 6, 2);
        row.values = values_;
        Reset();
    }

    void Reset() {
        position_ = 0;
        inFields_ = false;
        field_ = 0;
        value_.Clear();
        values_.fill(kNoValue);
    }

private:
    void EndField() {
        if (picked_[static_cast<std::size_t>(field_)]) {
            values_[static_cast<std::size_t>(field_)] = value_.Value();
            value_.Clear();
        }
        ++field_;
    }

    const PickedChannels& picked_;
    std::array<char, kTimeLength> time_{};
    std::size_t position_ = 0;  // characters of the time seen, at most 8
    bool inFields_ = false;     // the first ";" has been seen
    int field_ = 0;
    CDecimalFieldValue value_;
    std::array<double, kArchiveChannels> values_{};
};

// Sink of the line splitter: normalizes each line and hands the rows of data lines on.
class CRowSink {
public:
    CRowSink(const PickedChannels& picked, const std::function<void(const SArchiveRow&)>& onRow,
             const SMoment& date)
        : parser_(picked), onRow_(onRow) {
        row_.moment = date;
        normalized_.reserve(kArchivePieceSize);
    }

    void Piece(std::string_view bytes) {
        normalizer_.Feed(bytes, normalized_);
        parser_.Feed(normalized_);
        normalized_.clear();
    }

    void EndLine() {
        const bool dataLine = normalizer_.EndLine(normalized_);
        parser_.Feed(normalized_);
        normalized_.clear();
        if (!dataLine) {
            parser_.Reset();
            return;
        }
        parser_.EndLine(row_);
        ++rows_;
        onRow_(row_);
    }

    std::uint64_t Rows() const { return rows_; }

private:
    CArchiveLineNormalizer normalizer_{ArchiveLineMode::NumericFields};
    CRowParser parser_;
    const std::function<void(const SArchiveRow&)>& onRow_;
    std::string normalized_;
    SArchiveRow row_{};
    std::uint64_t rows_ = 0;
};

}  // namespace

SMoment MomentOfFileName(const std::string& path) {
    // Positions count characters, as in the device's own code page, not the bytes of UTF-8: a
    // Cyrillic separator ("2026г11м02") must not move the month and the day.
    const std::string name = Utf8ToCp1251(std::filesystem::path(path).stem().string());
    SMoment moment;
    moment.year = NumberAt(name, 0, 4);
    moment.month = NumberAt(name, 5, 2);
    moment.day = NumberAt(name, 8, 2);
    return moment;
}

SArchiveReadReport ReadArchiveRows(const std::vector<std::string>& files, const PickedChannels& picked,
                                   const SArchiveTaskHooks& hooks,
                                   const std::function<void(const SArchiveRow&)>& onRow) {
    SArchiveReadReport report;
    const auto buffer = std::make_unique<char[]>(kArchivePieceSize);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (hooks.StopRequested()) {
            report.stopped = true;
            return report;
        }
        CArchiveInputFile file;
        if (!file.Open(files[i])) {
            report.unreadableFiles.push_back(files[i]);
            continue;
        }
        CArchiveLineSplitter splitter;
        CRowSink sink(picked, onRow, MomentOfFileName(files[i]));
        const FilePassEnd end = ReadFileInPieces(
            file, std::span<char>(buffer.get(), kArchivePieceSize), hooks,
            SArchiveProgress{i, files.size(), 0, 0}, [&](std::string_view piece) {
                splitter.Feed(piece, sink);
                return true;
            });
        if (end == FilePassEnd::Stopped) {
            report.stopped = true;
            return report;
        }
        if (end == FilePassEnd::Complete) {
            splitter.Finish(sink);
        } else {
            report.unreadableFiles.push_back(files[i]);
        }
        report.rows += sink.Rows();
    }
    return report;
}

std::optional<SValueTableResult> BuildValueTable(const std::vector<std::string>& files,
                                                 const PickedChannels& picked,
                                                 const SArchiveTaskHooks& hooks) {
    SValueTableResult result;
    SValueTable& table = result.table;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        if (picked[k]) table.channels.push_back(static_cast<std::int32_t>(k));
    }
    try {
        const SArchiveReadReport read = ReadArchiveRows(files, picked, hooks, [&](const SArchiveRow& row) {
            table.moments.push_back(row.moment);
            for (const std::int32_t channel : table.channels) {
                table.values.push_back(row.values[static_cast<std::size_t>(channel)]);
            }
        });
        if (read.stopped) return std::nullopt;
        result.unreadableFiles = read.unreadableFiles;
    } catch (const std::bad_alloc&) {
        result.table.moments = {};
        result.table.values = {};
        result.outOfMemory = true;
    }
    return result;
}

}  // namespace trv
