#pragma once
// The exchanges the protocol operations run inside one operation of the device session: whole
// register blocks as register words, and card requests with their answer rules.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/bus_operation.h"
#include "protocol/card_exchange.h"
#include "protocol/register_words.h"

namespace trv {

// The block's registers; nullopt when the exchange failed.
std::optional<std::vector<std::uint16_t>> ReadBlock(CBusOperation& op, std::uint8_t slave,
                                                    SRegisterBlock block);

// Writes the registers from `first` on.
bool WriteBlock(CBusOperation& op, std::uint8_t slave, std::uint16_t first,
                std::span<const std::uint16_t> words);

// Card requests run inside the operation.
CardExchange CardExchangeOf(CBusOperation& op, std::uint8_t slave);

}  // namespace trv
