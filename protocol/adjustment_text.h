#pragma once
// The adjustment result in words: "<title>: <result>; RMS=<rms> Value=<value>".

#include <cstdint>
#include <string>

#include "protocol/records/device_records.h"

namespace trv {

// The text of a result code 0-4 (OK, RMS error, value error, flash error, time-out); empty for
// any other code.
std::string AdjustmentResultCodeText(std::uint8_t resultCode);

// The whole result, RMS and value with three decimals.
std::string AdjustmentResultText(const SAdjustmentResult& result);

}  // namespace trv
