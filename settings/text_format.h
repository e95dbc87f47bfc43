#pragma once
// Filling format texts ("Чтение канала %d", "Файл \"%s\" уже существует...") with values.
//
// Format texts come from language files, which anyone can edit, so a translation may carry
// placeholders that do not fit the values the program passes: too many, of another type, or
// malformed. FormatText never lets such a text reach printf unchecked:
//   - %d %i %u %o %x %X %c take an integer, %f %F %e %E %g %G %a %A a number, %s a text;
//     flags "-+ #0", a width and a precision (each at most 3 digits) are kept where C allows
//     them for that conversion; length modifiers (h, l, ll, z, ...) are accepted and ignored,
//     the value's own type decides; the precision of %s counts bytes but never splits a
//     UTF-8 character;
//   - an integer for a floating-point placeholder is converted; any other value of another
//     kind than its placeholder asks for is shown in its plain form (an integer in decimal, a
//     floating-point number as with %g, a text as it is);
//   - a placeholder without a value left, "%n", "%p", "*" widths, positional "%1$s", a flag or
//     precision that C leaves undefined for the conversion ("%05s", "%#d", "%.2c") and any other
//     malformed placeholder are copied to the result as they stand and take no value;
//   - "%%" gives "%"; values left over are ignored.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace trv {

// One value for a format text.
class CFormatArg {
public:
    using Value = std::variant<long long, unsigned long long, double, std::string_view>;

    template <class T>
        requires(std::is_integral_v<T> && std::is_signed_v<T>)
    CFormatArg(T v) : value_(static_cast<long long>(v)) {}
    template <class T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    CFormatArg(T v) : value_(static_cast<unsigned long long>(v)) {}
    template <class T>
        requires std::is_floating_point_v<T>
    CFormatArg(T v) : value_(static_cast<double>(v)) {}
    CFormatArg(std::string_view v) : value_(v) {}
    CFormatArg(const std::string& v) : value_(std::string_view(v)) {}
    CFormatArg(const char* v) : value_(v ? std::string_view(v) : std::string_view()) {}

    const Value& Get() const { return value_; }

private:
    Value value_;
};

// Fills the format text with the values, by the rules above. The values must outlive the call.
std::string FormatTextArgs(std::string_view format, std::span<const CFormatArg> args);

template <class... Args>
std::string FormatText(std::string_view format, const Args&... args) {
    const std::array<CFormatArg, sizeof...(Args)> list{CFormatArg(args)...};
    return FormatTextArgs(format, list);
}

// The placeholders of a format text in order, each as written ("%s", "%.2f", "%02d"); "%%" is
// not a placeholder. A malformed placeholder is listed as far as it was read, so comparing the
// lists of two texts tells whether they take the same values in the same order.
std::vector<std::string> ListPlaceholders(std::string_view format);

}  // namespace trv
