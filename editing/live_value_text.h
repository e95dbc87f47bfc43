#pragma once
// The text the live values page shows for one channel: its state, or its value with the
// channel's decimal point.
//
//   state -1  "Значение не определено"     state 1  "Канал отключен"
//   state 2   "Таймаут"                    state 3  "Перегрузка"
//   state 4   "Обрыв"                      state 5  "Сетевая ошибка: <network error code>"
//   state 0   the value, or "Множитель неизвестен" without a valid device copy of the channel
//   other states (nothing received yet) show nothing.
//
// A value is read as its kind says (signed or unsigned 16 bits from the low half, signed or
// unsigned 32 bits, a 32-bit float); an integer is scaled by 10 to the power of the decimal point
// (-5 to 5). It is printed with "%f" without trailing zeros after the point, and without the
// point when nothing follows it: 12.5, 3, -0.2.

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/records/device_records.h"

namespace trv {

class CConfigurationData;

// decimalPoint: the decimal point of the channel's device copy; none when that copy is not valid.
std::string LiveValueText(const SChannelOperationalParameters& entry, std::optional<std::int16_t> decimalPoint);

// The value of an entry in state 0 as its text shows it; none in any other state, without a
// valid device copy, or for a value kind the device does not define.
std::optional<double> LiveNumericValue(const SChannelOperationalParameters& entry,
                                       std::optional<std::int16_t> decimalPoint);

// The decimal point of channel index k's device copy in the configuration; none when the copy is
// not valid (never read from or written to the device).
std::optional<std::int16_t> DeviceCopyDecimalPoint(const CConfigurationData& configuration, std::size_t channel);

// The number as the page prints it: "%f" without trailing zeros and without a bare point.
std::string TrimmedNumberText(double value);

}  // namespace trv
