/*
 * Compares strings in natural order. Digit runs compare by numeric value, other characters compare
 * one by one ignoring ASCII case, and strings equal by those rules fall back to plain byte order.
 */
#include "link/natural_order.h"

namespace trv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The digit run at i (leading zeros skipped); i moves past it.
std::string_view DigitRun(std::string_view s, std::size_t& i) {
    while (i < s.size() && s[i] == '0') ++i;
    // Because zeros are skipped first, "007" and "7" give the same run "7", and an all-zero run is
    // empty, sorting below any other number.
    const std::size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return s.substr(start, i - start);
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::string_view x = DigitRun(a, i);
            const std::string_view y = DigitRun(b, j);
            // With leading zeros gone, the longer run is the larger number: "item9" sorts before
            // "item10" because 1 digit is fewer than 2.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
            continue;
        }
        const char x = Lower(a[i++]);
        const char y = Lower(b[j++]);
        if (x != y) return x < y ? -1 : 1;
    }
    // A string that is a prefix of the other by these rules sorts first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);  // equal but for case or zeros: stable order
}

}  // namespace trv
