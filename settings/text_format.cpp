#include "settings/text_format.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace trv {
namespace {

constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kIntegerConversions = "diouxXc";
constexpr std::string_view kFloatConversions = "fFeEgGaA";
constexpr std::size_t kMaxDigits = 3;  // width and precision stay below 1000

// One placeholder as read from the text.
struct SPlaceholder {
    std::size_t end = 0;          // index just after the placeholder (or after what was read)
    bool literalPercent = false;  // "%%"
    bool valid = false;
    std::string flags;
    std::string width;
    std::string precision;        // digits after ".", "0" for a bare "."
    bool hasPrecision = false;
    char conversion = 0;
};

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// Reads up to kMaxDigits digits; false when there are more.
bool ReadDigits(std::string_view text, std::size_t& i, std::string& digits) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (digits.size() == kMaxDigits) return false;
        digits += text[i++];
    }
    return true;
}

// What C defines for each conversion: '#' only for o, x and floating point; '0' not for c and s;
// no precision for c.
bool FlagsFitConversion(const SPlaceholder& p) {
    const char c = p.conversion;
    if (Contains(p.flags, '#') && !Contains("oxXfFeEgGaA", c)) return false;
    if (Contains(p.flags, '0') && (c == 'c' || c == 's')) return false;
    if (p.hasPrecision && c == 'c') return false;
    return true;
}

// Reads the placeholder whose "%" is at text[start].
SPlaceholder ReadPlaceholder(std::string_view text, std::size_t start) {
    SPlaceholder p;
    std::size_t i = start + 1;
    p.end = i;
    if (i < text.size() && text[i] == '%') {
        p.literalPercent = true;
        p.valid = true;
        p.end = i + 1;
        return p;
    }
    while (i < text.size() && Contains(kFlags, text[i]) && p.flags.size() < kFlags.size())
        p.flags += text[i++];
    bool ok = ReadDigits(text, i, p.width);
    if (ok && i < text.size() && text[i] == '.') {
        p.hasPrecision = true;
        ++i;
        ok = ReadDigits(text, i, p.precision);
        if (p.precision.empty()) p.precision = "0";
    }
    if (ok) {
        if (text.substr(i, 2) == "hh" || text.substr(i, 2) == "ll") {
            i += 2;
        } else if (i < text.size() && Contains("hlLzjt", text[i])) {
            ++i;
        }
    }
    // A "%" where the conversion should be starts the next placeholder ("100% %d").
    if (ok && i < text.size() && text[i] != '%') {
        p.conversion = text[i];
        ++i;
        p.valid = Contains(kIntegerConversions, p.conversion) ||
                  Contains(kFloatConversions, p.conversion) || p.conversion == 's';
        p.valid = p.valid && FlagsFitConversion(p);
    }
    p.end = ok ? i : i + (i < text.size() ? 1 : 0);
    return p;
}

// Formats through snprintf with a format built only from checked parts.
template <class... T>
std::string Printf(const std::string& fmt, T... values) {
    const int n = std::snprintf(nullptr, 0, fmt.c_str(), values...);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt.c_str(), values...);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string PlainForm(const CFormatArg::Value& value) {
    if (const auto* v = std::get_if<long long>(&value)) return std::to_string(*v);
    if (const auto* v = std::get_if<unsigned long long>(&value)) return std::to_string(*v);
    if (const auto* v = std::get_if<double>(&value)) return Printf("%g", *v);
    return std::string(std::get<std::string_view>(value));
}

// Cuts the text to at most limit bytes without splitting a UTF-8 character.
std::string_view CutUtf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

std::size_t ToNumber(std::string_view digits) {
    std::size_t n = 0;
    for (char d : digits) n = n * 10 + static_cast<std::size_t>(d - '0');
    return n;
}

std::string PadText(const SPlaceholder& p, std::string_view text) {
    // snprintf takes the length as an int.
    text = CutUtf8(text, std::min<std::size_t>(text.size(), INT_MAX));
    if (p.hasPrecision) text = CutUtf8(text, ToNumber(p.precision));
    std::string fmt = "%";
    if (Contains(p.flags, '-')) fmt += '-';
    fmt += p.width + ".*s";
    // The precision bounds the read, so the text need not end with a zero.
    return Printf(fmt, static_cast<int>(text.size()), text.data());
}

std::string FormatOne(const SPlaceholder& p, const CFormatArg::Value& value) {
    std::string fmt = "%" + p.flags + p.width + (p.hasPrecision ? "." + p.precision : "");
    const char c = p.conversion;
    if (c == 's') {
        if (const auto* text = std::get_if<std::string_view>(&value)) return PadText(p, *text);
        return PlainForm(value);
    }
    if (Contains(kFloatConversions, c)) {
        if (const auto* v = std::get_if<double>(&value)) return Printf(fmt + c, *v);
        if (const auto* v = std::get_if<long long>(&value))
            return Printf(fmt + c, static_cast<double>(*v));
        if (const auto* v = std::get_if<unsigned long long>(&value))
            return Printf(fmt + c, static_cast<double>(*v));
        return PlainForm(value);
    }
    if (c == 'c') {
        if (const auto* v = std::get_if<long long>(&value))
            return Printf(fmt + c, static_cast<int>(*v & 0xFF));
        if (const auto* v = std::get_if<unsigned long long>(&value))
            return Printf(fmt + c, static_cast<int>(*v & 0xFF));
        return PlainForm(value);
    }
    // d i o u x X: a signed value for d/i, the other conversions take it as unsigned, as C does;
    // an unsigned value for d/i is printed as unsigned so that it never turns negative.
    if (const auto* v = std::get_if<long long>(&value)) {
        if (c == 'd' || c == 'i') return Printf(fmt + "ll" + c, *v);
        return Printf(fmt + "ll" + c, static_cast<unsigned long long>(*v));
    }
    if (const auto* v = std::get_if<unsigned long long>(&value))
        return Printf(fmt + "ll" + ((c == 'd' || c == 'i') ? 'u' : c), *v);
    return PlainForm(value);
}

}  // namespace

std::string FormatTextArgs(std::string_view format, std::span<const CFormatArg> args) {
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out += format.substr(i);
            break;
        }
        out += format.substr(i, percent - i);
        const SPlaceholder p = ReadPlaceholder(format, percent);
        if (p.literalPercent) {
            out += '%';
        } else if (p.valid && next < args.size()) {
            out += FormatOne(p, args[next++].Get());
        } else {
            out += format.substr(percent, p.end - percent);
        }
        i = p.end;
    }
    return out;
}

std::vector<std::string> ListPlaceholders(std::string_view format) {
    std::vector<std::string> list;
    std::size_t i = 0;
    while ((i = format.find('%', i)) != std::string_view::npos) {
        const SPlaceholder p = ReadPlaceholder(format, i);
        if (!p.literalPercent) list.emplace_back(format.substr(i, p.end - i));
        i = p.end;
    }
    return list;
}

}  // namespace trv
