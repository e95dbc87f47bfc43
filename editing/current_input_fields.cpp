/*
 * Implements the current inputs table's commit, display and mark rules as stateless free
 * functions. CurrentInputMark takes the caller's previous mark, so it can keep that mark while the
 * device copy has not been read.
 */
#include "editing/current_input_fields.h"

#include <algorithm>
#include <charconv>

#include "operations/field_check.h"
#include "settings/text_format.h"

namespace trv {

namespace {
constexpr std::uint16_t kLeastFilter = 100;
}  // namespace

std::uint16_t FilterOnCommit(std::string_view text) { return std::max(FieldNumber(text), kLeastFilter); }

std::optional<float> PhysicalOnCommit(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A partly numeric text such as "1.5x" or "1,5" leaves stop short of end and is rejected as
    // well.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string PhysicalText(float value) { return FormatText("%f", static_cast<double>(value)); }

bool CurrentInputMark(const CCurrentChannelData& shown, const CCurrentChannelData& copy, bool copyValid,
                      bool marked) {
    if (!(shown == copy)) return true;
    return copyValid ? false : marked;
}

}  // namespace trv
