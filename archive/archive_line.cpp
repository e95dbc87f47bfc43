#include "archive/archive_line.h"

#include <algorithm>

namespace trv {
namespace {

// The time and the ";" after it, copied as they stand.
constexpr std::uint64_t kTimePrefix = 9;

}  // namespace

std::string NormalizeArchiveLine(std::string_view line, ArchiveLineMode mode) {
    CArchiveLineNormalizer normalizer(mode);
    std::string out;
    normalizer.Feed(line, out);
    normalizer.EndLine(out);
    return out;
}

void CArchiveLineNormalizer::Feed(std::string_view bytes, std::string& out) {
    if (bytes.empty()) return;
    if (length_ == 0 && mode_ == ArchiveLineMode::NumericFields) {
        ignored_ = !IsDecimalDigit(bytes.front());
    }
    length_ += bytes.size();
    if (ignored_) return;
    if (held_.size() + bytes.size() <= kLineSignatureSize) {
        held_.append(bytes);
        return;
    }
    // Everything but the last 35 bytes of held_ + bytes lies before any block: release it.
    const std::size_t excess = held_.size() + bytes.size() - kLineSignatureSize;
    if (excess >= held_.size()) {
        const std::size_t fromBytes = excess - held_.size();
        Release(held_, out);
        Release(bytes.substr(0, fromBytes), out);
        held_.assign(bytes.substr(fromBytes));
    } else {
        Release(std::string_view(held_).substr(0, excess), out);
        held_.erase(0, excess);
        held_.append(bytes);
    }
}

bool CArchiveLineNormalizer::EndLine(std::string& out) {
    // held_ holds the last min(35, length) bytes; with a "#" at the end and room for a whole
    // block they are the block and go.
    const bool block = length_ >= kLineSignatureSize && !held_.empty() && held_.back() == '#';
    if (!ignored_ && !block) Release(held_, out);
    const bool nonEmpty = emitted_ > 0;
    held_.clear();
    length_ = released_ = emitted_ = 0;
    ignored_ = skipping_ = false;
    fieldStart_ = true;
    return nonEmpty;
}

void CArchiveLineNormalizer::Release(std::string_view bytes, std::string& out) {
    if (bytes.empty()) return;
    if (mode_ == ArchiveLineMode::StripSignature) {
        out.append(bytes);
        emitted_ += bytes.size();
        released_ += bytes.size();
        return;
    }
    ReleaseNumeric(bytes, out);
}

void CArchiveLineNormalizer::ReleaseNumeric(std::string_view bytes, std::string& out) {
    if (released_ < kTimePrefix) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(kTimePrefix - released_, bytes.size()));
        out.append(bytes.substr(0, n));
        emitted_ += n;
        released_ += n;
        bytes.remove_prefix(n);
    }
    released_ += bytes.size();
    // Written through a pointer: the output never holds more characters than the input.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char* to = out.data() + start;
    for (const char c : bytes) {
        if (c == ';') {
            *to++ = c;
            fieldStart_ = true;
            skipping_ = false;
            continue;
        }
        if (skipping_) continue;
        bool keep;
        if (IsDecimalDigit(c)) {
            keep = true;
        } else if (c == '-' || c == '+') {
            keep = fieldStart_;  // a sign only leads a number
        } else if (c == ',' || c == '.') {
            keep = !fieldStart_;  // a separator only follows digits (or a sign)
        } else {
            keep = false;
        }
        if (!keep) {
            skipping_ = true;  // the field ends here; the rest up to the next ";" is dropped
            continue;
        }
        *to++ = c;
        fieldStart_ = false;
    }
    const auto written = static_cast<std::size_t>(to - (out.data() + start));
    out.resize(start + written);
    emitted_ += written;
}

}  // namespace trv
