#pragma once
// The check of a typed-in field: a pattern the whole text must match, and bounds the number it
// reads as must lie within. The window runs it when a field loses the focus and shows the
// failure as a tip at the field; Save all runs it before it writes anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trv {

struct SFieldCheck {
    std::string_view pattern;  // a regular expression for the whole text; empty: none
    double lower = 0;          // checked when lower and upper differ
    double upper = 0;
    int decimals = 0;          // how the bounds are printed in the message
    // The text shown for a pattern failure. The bounds message ("IDS_FORMAT_ERROR_NUMBER_BOUNDS",
    // filled with the bounds) is shown for a bounds failure, and for any failure of a field whose
    // message it is.
    std::string_view messageKey = kBoundsMessageKey;

    static constexpr std::string_view kBoundsMessageKey = "IDS_FORMAT_ERROR_NUMBER_BOUNDS";
};

// The title of the tip that shows a failure.
inline constexpr std::string_view kFieldCheckTitleKey = "IDS_FORMAT_ERROR_TITLE";

// The text of the failure in the current language; none when the text passes.
std::optional<std::string> FieldCheckFailure(const SFieldCheck& check, std::string_view text);

// The unsigned number a field's text parses to (its leading digits; 0 without any), capped at
// 65535: what a save uses, checked or not.
std::uint16_t FieldNumber(std::string_view text);

}  // namespace trv
