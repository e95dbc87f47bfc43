#include "platform/event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <thread>

namespace trv {
namespace {

using namespace std::chrono_literals;

TEST(Event, ManualResetStaysSetForEveryWaiterUntilReset) {
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0ms));
    event.Set();
    event.Set();  // setting twice is still one set state
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait(0ms)) << "waiting must not consume the state";
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    event.Reset();  // resetting a reset event is harmless
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(CEvent(true).IsSet());
}

// An event whose descriptor was closed under it (a thread's own event, destroyed when the
// process exits) can never be set: a wait on it ends at once instead of spinning.
TEST(Event, AWaitOnAClosedDescriptorEndsAtOnce) {
    CEvent gone;
    CEvent other;
    close(gone.Fd());
    EXPECT_FALSE(gone.IsSet());
    const CEvent* events[] = {&other, &gone};
    EXPECT_EQ(WaitForAnyEvent(events, -1ms), -1);
    other.Set();
    EXPECT_EQ(WaitForAnyEvent(events, -1ms), 0) << "a set event still counts";
}

TEST(Event, WaitTimesOutWhenNobodySetsIt) {
    CEvent event;
    EXPECT_FALSE(event.Wait(20ms));
}

TEST(Event, SetFromAnotherThreadWakesAnUnlimitedWait) {
    CEvent event;
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(-1ms));
    setter.join();
}

TEST(Event, WaitForAnyNamesTheFirstSetEvent) {
    CEvent a, b, c;
    const std::array<const CEvent*, 3> events = {&a, &b, &c};
    EXPECT_EQ(WaitForAnyEvent(events, 0ms), -1);
    c.Set();
    EXPECT_EQ(WaitForAnyEvent(events, 0ms), 2);
    b.Set();
    EXPECT_EQ(WaitForAnyEvent(events, 0ms), 1);
}

}  // namespace
}  // namespace trv
