// The polling queue against the simulated device: replies reach their receivers and are taken
// once, the eleventh waiting request is dropped, requests wait for a port, and Stop drops what
// waits and ends a transfer in progress at once, without a reply.

#include "operations/polling_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "settings/configuration.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using Type = EDeviceRequestType;

// The next notification of a receiver, waiting up to the time-out.
std::optional<SNotifyMessage> Next(CNotifyReceiver& receiver, std::chrono::milliseconds timeout = 5s) {
    return receiver.Wait(timeout);
}

class PollingQueueTest : public test::SessionOnSim {
protected:
    void Receive(CPollingQueue& queue) {
        queue.SetReceiver(EPollingReceiver::StatusArea, statusArea_.Handle());
        queue.SetReceiver(EPollingReceiver::MainWindow, mainWindow_.Handle());
        queue.SetReceiver(EPollingReceiver::CommunicationPanel, panel_.Handle());
        queue.SetReceiver(EPollingReceiver::Clock, clock_.Handle());
    }

    CConfigurationData configuration_;
    CNotifyReceiver statusArea_, mainWindow_, panel_, clock_;
};

TEST_F(PollingQueueTest, RepliesReachTheirReceiversAndAreTakenOnce) {
    Start({"--clock", "2026-03-04 05:06:07", "--hold-clock"});
    CPollingQueue queue(Session(), configuration_);
    Receive(queue);

    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave)));
    const auto status = Next(statusArea_);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->message, WM_DEVICE_LINK);
    auto reply = queue.TakeReply(status->wParam);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->failed);
    EXPECT_TRUE(ResultOf<Type::ReadTrvState>(*reply));
    EXPECT_FALSE(queue.TakeReply(status->wParam)) << "a reply is taken once";
    for (CNotifyReceiver* codes : {&panel_, &mainWindow_}) {
        const auto link = Next(*codes);
        ASSERT_TRUE(link);
        EXPECT_EQ(*link, (SNotifyMessage{WM_DEVICE_LINK, 0, 0}));
    }

    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::GetSlaveId>(test::kSimSlave)));
    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadDateTime>(test::kSimSlave)));
    const auto identity = Next(mainWindow_);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->message, WM_DEVICE_IDENTITY);
    reply = queue.TakeReply(identity->wParam);
    ASSERT_TRUE(reply && ResultOf<Type::GetSlaveId>(*reply));
    EXPECT_EQ(ResultOf<Type::GetSlaveId>(*reply)->rfind("TRV-340", 0), 0u) << *ResultOf<Type::GetSlaveId>(*reply);
    const auto clock = Next(clock_);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->message, WM_DEVICE_CLOCK);
    reply = queue.TakeReply(clock->wParam);
    ASSERT_TRUE(reply && ResultOf<Type::ReadDateTime>(*reply));
    EXPECT_EQ(ResultOf<Type::ReadDateTime>(*reply)->year, 2026);
}

TEST_F(PollingQueueTest, TheEleventhWaitingRequestIsDroppedAndRequestsWaitForAPort) {
    // No port is open: the requests wait.
    CPollingQueue queue(Session(), configuration_);
    Receive(queue);
    for (std::size_t i = 0; i < CPollingQueue::kCapacity; ++i)
        EXPECT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave))) << i;
    EXPECT_FALSE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave)));
    EXPECT_EQ(queue.Pending(), CPollingQueue::kCapacity);
    EXPECT_FALSE(statusArea_.Wait(200ms)) << "nothing is served without a port";

    Start();  // now the port opens: what waited is served
    for (std::size_t i = 0; i < CPollingQueue::kCapacity; ++i) {
        const auto status = Next(statusArea_);
        ASSERT_TRUE(status) << i;
        EXPECT_TRUE(queue.TakeReply(status->wParam)) << i;
    }
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST_F(PollingQueueTest, StopEndsTheTransferAtOnceDropsWhatWaitsAndRemembersPolling) {
    // The device answers nobody at this address, so a request would wait out its 5 s time-out.
    Start({}, 5000);
    CPollingQueue queue(Session(), configuration_);
    Receive(queue);
    configuration_.PollingEnabled = true;
    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave + 1)));
    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave)));
    ASSERT_TRUE(Sim().WaitForLog("ignored other-address"));
    Reports();
    const auto before = std::chrono::steady_clock::now();
    queue.Stop();
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_FALSE(configuration_.PollingEnabled);
    EXPECT_TRUE(configuration_.SavedPollingEnabled);

    // The session reports the exchange cancelled (41) long before its time-out.
    bool cancelled = false;
    while (!cancelled && std::chrono::steady_clock::now() - before < 2s) {
        for (const SNotifyMessage& report : Reports()) cancelled |= report.wParam == 41;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);

    // Served again after the stop; the stopped request's reply reached nobody.
    ASSERT_TRUE(queue.Post(MakeDeviceRequest<Type::ReadTrvState>(test::kSimSlave)));
    const auto status = Next(statusArea_, 15s);
    ASSERT_TRUE(status);
    const auto reply = queue.TakeReply(status->wParam);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->address, test::kSimSlave);
    EXPECT_FALSE(reply->failed);
    EXPECT_FALSE(statusArea_.Wait(300ms)) << "nothing more";
}

}  // namespace
}  // namespace trv
