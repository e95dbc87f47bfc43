/*
 * Repeats a card exchange while it fails with a busy error. kMaxBusyRepetitions repeats are
 * allowed after the first try, so 121 attempts in all; an answer or any other error ends the loop
 * at once.
 */
#include "protocol/card_exchange.h"

namespace trv {

std::optional<std::vector<std::uint8_t>> ExchangeWithBusyRepetition(const CardExchange& exchange,
                                                                    const SCardRequest& request,
                                                                    BusError& error,
                                                                    const CEvent* cancel) {
    for (unsigned repetition = 0;; ++repetition) {
        auto answer = exchange(request, error);
        if (answer) return answer;
        const bool busy = error == BusError::Busy || error == BusError::ActionInProgress;
        if (!busy || repetition == kMaxBusyRepetitions) return std::nullopt;
        // Cancel is checked only between attempts, after a busy failure.
        if (cancel != nullptr && cancel->IsSet()) {
            error = BusError::Cancelled;
            return std::nullopt;
        }
    }
}

}  // namespace trv
