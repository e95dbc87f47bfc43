#pragma once
// The one reader of archive lines: every archive tool hands each line of a file (without its line
// end) to NormalizeArchiveLine, or streams it through CArchiveLineNormalizer, which gives the same
// result piece by piece.
//
// A data line is "hh:mm:ss", then 64 times ";" and a value field, then optionally a signature
// block ";#" + 32 hexadecimal digits + "#". A line that does not begin with a decimal digit is a
// header line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trv {

enum class ArchiveLineMode {
    // The line without its signature block; header lines unchanged. Used by the signature removal
    // and the merge.
    StripSignature,
    // For a data line: the first 9 characters (time and ";") unchanged, then every field reduced
    // to its leading number: an optional "+" or "-", then digits with "," or "." separators
    // ("12,5" and "12.5" stay, "+3" stays, "E 0x1F", "Нет", "nan", NUL fillers become empty);
    // every ";" stays, so the line keeps its fields. Any other line gives an empty result. Used
    // by the extremes and the range selection.
    NumericFields,
};

// Characters a signature block takes at the end of a line: ";#", 32 digits, "#".
inline constexpr std::size_t kLineSignatureSize = 35;

// Normalizes one line. When the last character is "#" the last 35 characters are dropped, whether
// or not they form a valid block; a line shorter than 35 characters cannot hold a block and is
// kept whole. An empty line (or one that is all block) gives an empty result, which the tools drop.
std::string NormalizeArchiveLine(std::string_view line, ArchiveLineMode mode);

// NormalizeArchiveLine for a line that arrives in pieces, so that a line of any length is read
// with constant memory: the last 35 bytes of the line are held back until its end shows whether
// they are a block.
class CArchiveLineNormalizer {
public:
    explicit CArchiveLineNormalizer(ArchiveLineMode mode) : mode_(mode) {}

    // Appends to out the normalized form of the next bytes of the current line, as far as it is
    // known already.
    void Feed(std::string_view bytes, std::string& out);
    // Ends the current line: appends the rest of its normalized form to out and gets ready for
    // the next line. True when the normalized line is not empty.
    bool EndLine(std::string& out);

private:
    void Release(std::string_view bytes, std::string& out);
    void ReleaseNumeric(std::string_view bytes, std::string& out);

    ArchiveLineMode mode_;
    std::string held_;               // the last (at most 35) bytes of the line seen so far
    std::uint64_t length_ = 0;       // bytes of the current line seen so far
    std::uint64_t released_ = 0;     // bytes of the line known to lie before any block
    std::uint64_t emitted_ = 0;      // characters of the normalized line appended to out so far
    bool ignored_ = false;           // NumericFields: the line is not a data line
    bool fieldStart_ = true;         // NumericFields: at the start of a field
    bool skipping_ = false;          // NumericFields: the rest of the field is dropped
};

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace trv
