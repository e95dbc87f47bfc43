/*
 * Turns a CJson tree into indented JSON text. Write walks the variant recursively and puts each
 * array element or object member on its own line, two spaces deeper than its parent. Strings go
 * through JsonString, which checks each UTF-8 sequence before escaping it. Set and Push turn a
 * null value into an object or array on first use, and members and elements keep the order they
 * were added in.
 */
#include "app/command_line/device/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trv {
namespace {

// Length of the valid UTF-8 sequence at the start of text (1 to 4), or 0 when it is not one:
// a stray continuation byte, a truncated sequence, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Lead bytes C0 and C1 are refused outright, because every two-byte form they start is
    // overlong. For E0 and F0 leads, overlong forms are caught after decoding instead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before any continuation byte beyond the
    // end is read.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // For example, E0 80 80 decodes to 0, which is below 0x800, so it is overlong. F4 90 80 80
    // decodes to 0x110000 and fails the upper bound.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

template <typename T>
void WriteNumber(std::string& out, T value) {
    // NaN and infinity have no JSON form. Integer types skip this check at compile time.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
    }
    // The buffer is larger than the longest integer text or shortest-form float and double text,
    // so result.ptr marks the end of the written digits.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        // Only the one invalid byte is replaced and skipped, so the next byte is tried as the
        // start of a fresh sequence.
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            text.remove_prefix(1);
            continue;
        }
        const char c = text[0];
        // A valid multibyte sequence is copied unchanged; only single bytes can need escaping.
        if (length > 1) {
            out.append(text.substr(0, length));
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
        text.remove_prefix(length);
    }
    out += '"';
    return out;
}

CJson& CJson::Set(std::string key, CJson value) {
    if (std::holds_alternative<std::monostate>(value_)) value_ = Members{};
    std::get<Members>(value_).emplace_back(std::move(key), std::move(value));
    return *this;
}

CJson& CJson::Push(CJson value) {
    if (std::holds_alternative<std::monostate>(value_)) value_ = Elements{};
    std::get<Elements>(value_).push_back(std::move(value));
    return *this;
}

std::string CJson::Text() const {
    std::string out;
    Write(out, 0);
    // Only the whole document gets the trailing line end; nested Write calls add none.
    out += '\n';
    return out;
}

void CJson::Write(std::string& out, int depth) const {
    if (std::holds_alternative<std::monostate>(value_)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<std::int64_t>(&value_)) {
        WriteNumber(out, *i);
    } else if (const auto* u = std::get_if<std::uint64_t>(&value_)) {
        WriteNumber(out, *u);
    } else if (const float* f = std::get_if<float>(&value_)) {
        WriteNumber(out, *f);
    } else if (const double* d = std::get_if<double>(&value_)) {
        WriteNumber(out, *d);
    } else if (const auto* s = std::get_if<std::string>(&value_)) {
        out += JsonString(*s);
    } else if (const auto* elements = std::get_if<Elements>(&value_)) {
        // An empty container is written inline with no line break, as [] here or {} below.
        if (elements->empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t n = 0; n < elements->size(); ++n) {
            if (n > 0) out += ',';
            // Each element starts on a new line one level deeper, and the closing bracket goes
            // back to the parent's depth.
            Indent(out, depth + 1);
            (*elements)[n].Write(out, depth + 1);
        }
        Indent(out, depth);
        out += ']';
    } else {
        const Members& members = std::get<Members>(value_);
        if (members.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (std::size_t n = 0; n < members.size(); ++n) {
            if (n > 0) out += ',';
            Indent(out, depth + 1);
            out += JsonString(members[n].first);
            out += ": ";
            members[n].second.Write(out, depth + 1);
        }
        Indent(out, depth);
        out += '}';
    }
}

}  // namespace trv
