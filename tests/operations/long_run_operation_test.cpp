#include "operations/long_run_operation.h"

#include <gtest/gtest.h>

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
        return !StopEvent().Wait(-1ms);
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

}  // namespace
}  // namespace trv
