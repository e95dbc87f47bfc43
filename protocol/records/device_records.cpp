/*
 * Translates between speed codes and bit rates by their position in the rate table, and gives the
 * archiving schedule its default ranges.
 */
#include "protocol/records/device_records.h"

namespace trv {

std::uint32_t BaudRateOfSpeedCode(std::uint32_t code) {
    return code < kSpeedCodeBaudRates.size() ? kSpeedCodeBaudRates[code] : 0;
}

int SpeedCodeOfBaudRate(std::uint32_t baudRate) {
    // Linear search; a rate absent from the table, such as 300, yields -1.
    for (std::size_t i = 0; i < kSpeedCodeBaudRates.size(); ++i)
        if (kSpeedCodeBaudRates[i] == baudRate) return static_cast<int>(i);
    return -1;
}

CArchivingScheduleParameters::CArchivingScheduleParameters() {
    // Four enabled ranges: 0-5, 6-11, 12-17 and 18-23 o'clock.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ranges[i].startHour = static_cast<std::uint16_t>(6 * i);
        ranges[i].endHour = static_cast<std::uint16_t>(6 * i + 5);
    }
}

}  // namespace trv
