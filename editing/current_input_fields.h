#pragma once
// The rules of the current inputs table: what its cells become when the user commits them, the
// texts they show, and which rows show the modified colour against the device copy.
//
// The device copy is the configuration's four current inputs, valid once CurrentParamsCopyValid
// is set.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/records/table_records.h"

namespace trv {

// The text keys of the measuring ranges, by their record value 0-2.
inline constexpr std::array<std::string_view, 3> kMeterRangeKeys = {"IDS_4_20_mA", "IDS_0_20_mA", "IDS_0_5_mA"};

// Characters the filter cell takes.
inline constexpr int kFilterMaxChars = 5;

// The filter as committed: the typed integer, at least 100 and at most 65535 (50 becomes 100,
// 70000 becomes 65535; no number at all is 100).
std::uint16_t FilterOnCommit(std::string_view text);

// A physical value as committed: the typed floating-point number (a decimal point, not a comma,
// as the cell shows it); none, and the cell keeps its value, when the text is no number.
std::optional<float> PhysicalOnCommit(std::string_view text);

// A physical value as its cell shows it: "%f" (100.000000).
std::string PhysicalText(float value);

// The mark of a row after a re-mark: set when the row differs from its device copy; cleared when
// it equals a valid copy; otherwise (equal, but the copy not valid) as it was.
bool CurrentInputMark(const CCurrentChannelData& shown, const CCurrentChannelData& copy, bool copyValid,
                      bool marked);

}  // namespace trv
