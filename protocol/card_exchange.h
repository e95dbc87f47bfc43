#pragma once
// One memory-card request as an operation runs it, and the busy repetition of the card
// operations.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/bus_error.h"
#include "platform/event.h"
#include "protocol/card_requests.h"

namespace trv {

// Runs one card request through the device session (with the lock and time-outs the caller
// arranged): the answer's data bytes, or nullopt with the bus error in `error`.
using CardExchange = std::function<std::optional<std::vector<std::uint8_t>>(
    const SCardRequest& request, BusError& error)>;

// The card may answer busy (8) or action in progress (7) while it is reading; each such exchange
// has already waited between its own attempts. The device decides how long this goes on; this
// bound only keeps a device that never stops answering busy from holding an operation forever.
inline constexpr unsigned kMaxBusyRepetitions = 120;

// Runs the request, and again while it fails with 7 or 8, up to the bound. A set cancel event
// ends the repetition with error 41.
std::optional<std::vector<std::uint8_t>> ExchangeWithBusyRepetition(const CardExchange& exchange,
                                                                    const SCardRequest& request,
                                                                    BusError& error,
                                                                    const CEvent* cancel);

}  // namespace trv
