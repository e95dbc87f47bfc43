// Archive lines: the line normalization in both modes, whole and streamed in pieces, and the
// splitting of a file's bytes into lines.
//
// Input: byte 0 sets the size of the pieces (1 to 40 bytes) in which the rest arrives; the rest
// is the bytes of an archive file.
//
// Properties: a line streamed in pieces normalizes as the whole line does; removing the
// signature removes at most one trailing block and nothing else; the numeric form keeps every
// field of a data line and is never longer than the line; the splitter gives the lines a plain
// split at LF (CR before LF and a final CR dropped) gives.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_line.h"
#include "archive/archive_line_splitter.h"
#include "fuzz/fuzz_support.h"

namespace trv::fuzz {
namespace {

constexpr ArchiveLineMode kModes[] = {ArchiveLineMode::StripSignature,
                                      ArchiveLineMode::NumericFields};

// The signature removal written out plainly.
std::string Stripped(std::string_view line) {
    if (line.size() >= kLineSignatureSize && line.back() == '#')
        line.remove_suffix(kLineSignatureSize);
    return std::string(line);
}

void CheckLine(std::string_view line, std::size_t piece) {
    for (const ArchiveLineMode mode : kModes) {
        const std::string whole = NormalizeArchiveLine(line, mode);
        CArchiveLineNormalizer normalizer(mode);
        std::string streamed;
        for (int round = 0; round < 2; ++round) {  // the second line checks the reset
            streamed.clear();
            for (std::size_t at = 0; at < line.size(); at += piece)
                normalizer.Feed(line.substr(at, piece), streamed);
            FUZZ_CHECK(normalizer.EndLine(streamed) == !streamed.empty());
            FUZZ_CHECK(streamed == whole);
        }
        FUZZ_CHECK(whole.size() <= line.size());
    }
    const std::string stripped = NormalizeArchiveLine(line, ArchiveLineMode::StripSignature);
    FUZZ_CHECK(stripped == Stripped(line));
    const std::string numeric = NormalizeArchiveLine(line, ArchiveLineMode::NumericFields);
    if (line.empty() || !IsDecimalDigit(line.front())) {
        FUZZ_CHECK(numeric.empty());
    } else {
        FUZZ_CHECK(std::count(numeric.begin(), numeric.end(), ';') ==
                   std::count(stripped.begin(), stripped.end(), ';'));
        FUZZ_CHECK(numeric.substr(0, 9) == stripped.substr(0, 9));
    }
}

// The lines of a file, split plainly.
std::vector<std::string> PlainLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

struct SLineCollector {
    std::vector<std::string> lines{std::string()};
    void Piece(std::string_view bytes) {
        FUZZ_CHECK(!bytes.empty());
        lines.back().append(bytes);
    }
    void EndLine() { lines.emplace_back(); }
};

void CheckSplit(std::string_view text, std::size_t piece) {
    SLineCollector collector;
    CArchiveLineSplitter splitter;
    for (std::size_t at = 0; at < text.size(); at += piece)
        splitter.Feed(text.substr(at, piece), collector);
    splitter.Finish(collector);
    collector.lines.pop_back();  // the line begun after the last end
    FUZZ_CHECK(collector.lines == PlainLines(text));
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv::fuzz;
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 40 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckSplit(text, piece);
    for (const std::string& line : PlainLines(text)) CheckLine(line, piece);
    return 0;
}
