/*
 * Cuts the identification answer at its first zero byte and converts it from code page 1251.
 */
#include "protocol/slave_id.h"

#include <algorithm>

#include "platform/codepage.h"

namespace trv {

std::string SlaveIdText(std::span<const std::uint8_t> data) {
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return Cp1251ToUtf8(std::string(data.begin(), end));
}

}  // namespace trv
