#include "operations/long_run_operation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace trv {
namespace {

using namespace std::chrono_literals;

// Runs until stopped, as an operation waiting on a slow device would.
class WaitingOperation : public CLongRunOperation {
public:
    bool Run(CEvent* stopEvent) override {
        Start(stopEvent);
        started.Set();
        // Bounded, so that a lost cancel fails the test instead of hanging it.
        return !StopEvent().Wait(30s);
    }
    CEvent started;
};

TEST(LongRunOperation, CancelFromAnotherThreadStopsARunWithItsOwnEvent) {
    WaitingOperation op;
    bool result = true;
    std::thread worker([&] { result = op.Run(nullptr); });
    ASSERT_TRUE(op.started.Wait(10s));
    op.Cancel();
    worker.join();
    EXPECT_FALSE(result);
}

TEST(LongRunOperation, CancelBeforeTheRunIsNotLost) {
    for (bool givenEvent : {false, true}) {
        WaitingOperation op;
        CEvent windowStop;
        op.Cancel();
        EXPECT_FALSE(op.Run(givenEvent ? &windowStop : nullptr));
        EXPECT_EQ(windowStop.IsSet(), givenEvent);
    }
}

TEST(LongRunOperation, GivenStopEventIsTheOneCancelSets) {
    WaitingOperation op;
    CEvent windowStop;
    std::thread worker([&] { op.Run(&windowStop); });
    ASSERT_TRUE(op.started.Wait(10s));
    op.Cancel();
    worker.join();
    EXPECT_TRUE(windowStop.IsSet());
}

// Start() switches to the given event while another thread cancels: whichever comes first, the
// cancel reaches the event the run waits on. Repeated, since each round may order them otherwise;
// both threads spin towards the same moment so that the two calls overlap.
TEST(LongRunOperation, CancelWhileTheRunSwitchesToAGivenEventIsNotLost) {
    for (int round = 0; round < 2000; ++round) {
        WaitingOperation op;
        CEvent windowStop;
        std::atomic<bool> go{false};
        bool result = true;
        std::thread worker([&] {
            while (!go.load()) {
            }
            result = op.Run(&windowStop);
        });
        go.store(true);
        op.Cancel();
        worker.join();
        ASSERT_FALSE(result) << "round " << round;
        ASSERT_TRUE(windowStop.IsSet()) << "round " << round;
    }
}

}  // namespace
}  // namespace trv
