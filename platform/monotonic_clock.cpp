/*
 * Measures time on the steady clock, so time-outs ignore changes to the wall clock. A Deadline
 * fixes its end once; waits then ask Remaining or RemainingForPoll, which round up.
 */
#include "platform/monotonic_clock.h"

#include <algorithm>
#include <limits>

namespace trv {

std::uint64_t TickCountMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
            .count());
}

Deadline::Deadline(std::chrono::milliseconds timeout)
    : unlimited_(timeout.count() < 0), end_(SteadyClock::now() + std::max(timeout, {})) {}

bool Deadline::Passed() const { return !unlimited_ && SteadyClock::now() >= end_; }

std::chrono::milliseconds Deadline::Remaining() const {
    if (unlimited_) return std::chrono::milliseconds::max();
    const auto left = end_ - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return std::chrono::milliseconds(0);
    // Rounding up means 0.3 ms left becomes 1 ms rather than 0, so poll does not return early.
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

namespace {
int RemainingMsForPoll(std::chrono::milliseconds left) {
    // poll takes an int, so the 64-bit count is capped at INT_MAX.
    return static_cast<int>(std::min<std::int64_t>(left.count(), std::numeric_limits<int>::max()));
}

}  // namespace

int Deadline::RemainingForPoll() const {
    if (unlimited_) return -1;
    return RemainingMsForPoll(Remaining());
}

}  // namespace trv
