#pragma once
// The order people expect for names with numbers in them: runs of digits compare by their value,
// everything else without regard to case ("ttyS2" before "ttyS10", "COM2" before "COM10").

#include <string_view>

namespace trv {

// Negative, zero or positive as a sorts before, with or after b.
int NaturalCompare(std::string_view a, std::string_view b);

inline bool NaturalLess(std::string_view a, std::string_view b) { return NaturalCompare(a, b) < 0; }

}  // namespace trv
