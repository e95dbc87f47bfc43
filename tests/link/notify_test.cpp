// Posted notifications: delivery in order across threads, the ready event, posts to receivers
// that are gone, and the queue limit.

#include "platform/notify.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace trv {
namespace {

using namespace std::chrono_literals;

TEST(Notify, DeliversInOrderAndSignalsWhileMessagesWait) {
    CNotifyReceiver receiver;
    EXPECT_FALSE(receiver.Ready().IsSet());
    std::thread poster([h = receiver.Handle()] {
        for (unsigned i = 0; i < 100; ++i) PostNotify(h, WM_DEVICE_LINK, i, -static_cast<int>(i));
    });
    for (unsigned i = 0; i < 100; ++i) {
        const auto m = receiver.Wait(20s);
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, (SNotifyMessage{WM_DEVICE_LINK, i, -static_cast<std::intptr_t>(i)}));
    }
    poster.join();
    EXPECT_FALSE(receiver.Ready().IsSet());
    EXPECT_FALSE(receiver.Take());
}

TEST(Notify, PostsToAGoneReceiverAreDropped) {
    auto receiver = std::make_unique<CNotifyReceiver>();
    const NotifyHandle handle = receiver->Handle();
    EXPECT_TRUE(IsNotifyReceiver(handle));
    receiver.reset();
    EXPECT_FALSE(IsNotifyReceiver(handle));
    EXPECT_FALSE(PostNotify(handle, WM_APP));
    EXPECT_FALSE(PostNotify(0, WM_APP));
    // A new receiver never gets the old handle, so stale posts cannot reach it.
    CNotifyReceiver next;
    EXPECT_NE(next.Handle(), handle);
    EXPECT_FALSE(PostNotify(handle, WM_APP));
    EXPECT_FALSE(next.Take());
}

TEST(Notify, AFullQueueDropsFurtherPosts) {
    CNotifyReceiver receiver;
    for (std::size_t i = 0; i < CNotifyReceiver::kQueueLimit; ++i)
        ASSERT_TRUE(PostNotify(receiver.Handle(), WM_APP, i));
    EXPECT_FALSE(PostNotify(receiver.Handle(), WM_APP));
    EXPECT_EQ(receiver.Take()->wParam, 0u);
    EXPECT_TRUE(PostNotify(receiver.Handle(), WM_APP));
}

TEST(Notify, MessageNumbersAreApplicationMessages) {
    EXPECT_EQ(WM_APP, 0x8000u);
    EXPECT_EQ(WM_DEVICE_LINK, 0x8001u);
    EXPECT_EQ(WM_MODEM_DIAL_DONE, 0x8010u);
    EXPECT_EQ(WM_MODEM_LINK_LOST, 0x8030u);
}

}  // namespace
}  // namespace trv
