#pragma once
// The device's identification text, answered to function 0x11 ("TRV-340 V1.45 ...").

#include <cstdint>
#include <span>
#include <string>

namespace trv {

// The text of the answer's data bytes: up to the first zero byte (all of them when there is
// none), converted from code page 1251.
std::string SlaveIdText(std::span<const std::uint8_t> data);

}  // namespace trv
