#pragma once
// Monotonic time for time-outs: a deadline is computed once and every wait asks how much is left,
// so that interrupted or repeated waits never stretch a time-out.

#include <chrono>
#include <cstdint>

namespace trv {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds since an arbitrary fixed point (the tick count of the system).
std::uint64_t TickCountMs();

class Deadline {
public:
    // A negative time-out means no deadline.
    explicit Deadline(std::chrono::milliseconds timeout);

    bool Unlimited() const { return unlimited_; }
    bool Passed() const;
    std::chrono::milliseconds Remaining() const;
    // Remaining time as poll() wants it: -1 for no limit, otherwise milliseconds rounded up.
    int RemainingForPoll() const;

private:
    bool unlimited_;
    SteadyClock::time_point end_;
};

}  // namespace trv
