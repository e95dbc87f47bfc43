/*
 * Parses and prints the device clock's fixed "YYYY-MM-DD hh:mm:ss" form and reads the local clock.
 * Parsing checks the length and the separators first, then the digits, then the ranges, so every
 * index it reads is in bounds.
 */
#include "device_image/time_text.h"

#include <ctime>

#include "settings/text_format.h"

namespace trv {
namespace {

// The value of n decimal digits at text[at]; none when one of them is not a digit.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t n) {
    // The caller must make sure at + n is within the text; ParseDeviceTime checks the length
    // first.
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 2100 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<STrvDateTime> ParseDeviceTime(std::string_view text) {
    constexpr std::string_view kForm = "YYYY-MM-DD hh:mm:ss";
    // The separators '-', '-', ' ', ':' and ':' sit at 4, 7, 10, 13 and 16, and each is compared
    // against kForm.
    if (text.size() != kForm.size()) return std::nullopt;
    for (std::size_t i : {4u, 7u, 10u, 13u, 16u})
        if (text[i] != kForm[i]) return std::nullopt;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month is checked before DaysInMonth is called, because that function indexes its table
    // with month - 1. For example, "2023-02-29 10:00:00" is then rejected because 29 > 28.
    if (*year < kFirstDeviceYear || *year > kLastDeviceYear || *month < 1 || *month > 12) return std::nullopt;
    if (*day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    STrvDateTime t;
    t.year = static_cast<std::uint16_t>(*year);
    t.month = static_cast<std::uint16_t>(*month);
    t.day = static_cast<std::uint16_t>(*day);
    t.hour = static_cast<std::uint16_t>(*hour);
    t.minute = static_cast<std::uint16_t>(*minute);
    t.second = static_cast<std::uint16_t>(*second);
    return t;
}

std::string DeviceTimeText(const STrvDateTime& t) {
    return FormatText("%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

STrvDateTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r writes into the caller's tm, so concurrent calls do not share a buffer.
    localtime_r(&now, &tm);
    STrvDateTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.day = static_cast<std::uint16_t>(tm.tm_mday);
    t.hour = static_cast<std::uint16_t>(tm.tm_hour);
    t.minute = static_cast<std::uint16_t>(tm.tm_min);
    // A leap second (60) is no time the device knows.
    t.second = static_cast<std::uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    return t;
}

}  // namespace trv
