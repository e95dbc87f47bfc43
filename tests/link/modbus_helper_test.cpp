// The device session: the operation pattern (lock, report, pending settings), the bus lock and
// its cancellation, the request runner with its modem redials, reports to the windows, time-out
// extensions undone on every path, statistics, and the process-wide instance.

#include "link/modbus_helper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>

#include "link/bus_operation.h"
#include "link/thread_alert.h"
#include "tests/link/session_fixture.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Clock = std::chrono::steady_clock;

// Takes the bus through CBusOperation and returns nullopt when the operation is falsy, so no
// request is sent; otherwise it reads one holding register at address 0 of slave 0x10, which the
// peers below receive as a nine-byte request.
std::optional<Bytes> ReadOneRegister(CModBusHelper& session, const CEvent* cancel = nullptr) {
    CBusOperation op(session, cancel);
    if (!op) return std::nullopt;
    return op.ReadHoldingRegisters(0x10, 0, 1);
}

TEST(SessionWithoutPort, EveryOperationReports34AndFails) {
    CModBusHelper session;
    CNotifyReceiver statusWindow;
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(statusWindow.Handle(), mainWindow.Handle());

    // The session never had a port, so the read fails. Both windows get report code 34, the code
    // that goes with BusError::Uninitialized. The status window gets it as WM_APP and the main
    // window as WM_DEVICE_LINK, and it counts as one failure.
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 34, 0}}));
    EXPECT_EQ(Drain(mainWindow), (std::vector<SNotifyMessage>{{WM_DEVICE_LINK, 34, 0}}));
    EXPECT_EQ(session.GetStatistics().failures, 1u);
    EXPECT_EQ(session.LastBusError(), BusError::Uninitialized);
    EXPECT_EQ(session.LastModemError(), ModemError::NoModemClient);

    // In modem mode the missing modem client is reported beside it and counted as well.
    session.SetConnectionMode(ConnectionMode::Modem);
    // ModemConnect returns the connected rate, so 0 means failure. The status window gets code 34
    // with 5 in the second parameter, and failures go from 1 to 3, so this one call is counted
    // twice.
    EXPECT_EQ(session.ModemConnect("123", nullptr), 0u);
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 34, 5}}));
    EXPECT_EQ(session.GetStatistics().failures, 3u);

    DCB dcb;
    COMMTIMEOUTS t;
    // Without a port every settings and time-out call returns false, and the session keeps the
    // last operation marked as failed.
    EXPECT_FALSE(session.SetSettings(DefaultLineSettings(), true));
    EXPECT_FALSE(session.ReadSettings(dcb));
    EXPECT_FALSE(session.ReadTimeouts(t));
    EXPECT_FALSE(session.SetTimeouts(t));
    EXPECT_FALSE(session.CloseConnection());
    EXPECT_TRUE(session.LastOperationFailed());
}

TEST(SessionWithoutPort, APortThatDoesNotOpenIsReportedByTheNextOperation) {
    CModBusHelper session;
    CNotifyReceiver statusWindow;
    session.SetNotifyWindows(statusWindow.Handle(), 0);
    // The first ChangePort returns true even though the path cannot be opened. The failure shows
    // only when the next operation reports code 35 with BusError::PortNotOpened.
    EXPECT_TRUE(session.ChangePort("/nonexistent/ttyX"));
    EXPECT_FALSE(session.IsPortOpen());
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_EQ(session.LastBusError(), BusError::PortNotOpened);
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 35, 0}}));
    // The second ChangePort reopens and says whether it worked.
    EXPECT_FALSE(session.ChangePort("/nonexistent/ttyY"));
    // The slave path of a pseudo-terminal opens, so this ChangePort returns true and leaves the
    // port open.
    CPtyPair pty;
    EXPECT_TRUE(session.ChangePort(pty.SlavePath()));
    EXPECT_TRUE(session.IsPortOpen());
}

TEST_F(SessionOnPty, ASuccessfulOperationReportsZeroToBothWindows) {
    // Each peer step pairs the number of request bytes to read (9 for the one-register read) with
    // the bytes to send back.
    CScriptedPeer peer(pty, {{9, kOneRegisterAnswer}});
    const auto value = ReadOneRegister(session);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, (Bytes{0x00, 0x2A}));
    // A success is reported as code 0 to both windows, under the same message ids that failures
    // use.
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 0, 0}}));
    EXPECT_EQ(Drain(mainWindow), (std::vector<SNotifyMessage>{{WM_DEVICE_LINK, 0, 0}}));
    EXPECT_FALSE(session.LastOperationFailed());
}

TEST_F(SessionOnPty, ADirectTimeOutIsNotRedialled) {
    // A retry count of 2 allows three attempts, so the peer scripts three silent steps. Each
    // silent attempt adds one request and one failure, giving 3 and 3. In direct mode none of them
    // leads to a redial.
    session.SetRetryCount(2);
    ASSERT_TRUE(session.ModemConnect("", nullptr) == 0);  // a number is known, but direct mode
    CScriptedPeer peer(pty, {{9, {}}, {9, {}}, {9, {}}});
    EXPECT_FALSE(ReadOneRegister(session));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests(), std::vector<Bytes>(3, kReadOneRegister));
    EXPECT_EQ(session.LastBusError(), BusError::Timeout);
    EXPECT_TRUE(Contains(Drain(mainWindow), {WM_DEVICE_LINK, 40, 0}));
    EXPECT_EQ(session.GetStatistics().requests, 3u);
    EXPECT_EQ(session.GetStatistics().failures, 3u);
}

TEST_F(SessionOnPty, ACancelledCallFailsAtOnceWithoutAReport) {
    // The event is created already set, so the operation never takes the bus. Nothing is reported
    // and no request is counted.
    CEvent cancel(true);
    EXPECT_FALSE(ReadOneRegister(session, &cancel));
    EXPECT_TRUE(Drain(statusWindow).empty());
    EXPECT_TRUE(Drain(mainWindow).empty());
    EXPECT_EQ(session.GetStatistics().requests, 0u);
}

TEST_F(SessionOnPty, TheBusLockIsRecursiveAndItsWaitEndsOnCancel) {
    // This thread holds the bus lock for the rest of the test. The nested CBusOperation on the
    // same thread still succeeds instead of blocking on itself.
    CBusOperation outer(session, nullptr);
    ASSERT_TRUE(outer);
    {
        CBusOperation inner(session, nullptr);  // the same thread takes it again
        EXPECT_TRUE(inner);
    }
    // Another thread waits for the lock until its cancel event is set.
    CEvent cancel;
    std::promise<void> waiting;
    auto other = std::async(std::launch::async, [&] {
        (void)CThreadAlert::Current();
        waiting.set_value();
        CBusOperation op(session, &cancel);
        return static_cast<bool>(op);
    });
    waiting.get_future().wait();
    // The other thread is still blocked after 200 ms. Setting its cancel event must end the wait
    // within 5 s, and the operation then converts to false.
    EXPECT_EQ(other.wait_for(200ms), std::future_status::timeout);  // still held by this thread
    const auto start = Clock::now();
    cancel.Set();
    EXPECT_FALSE(other.get());
    EXPECT_LT(Clock::now() - start, 5000ms);
}

TEST_F(SessionOnPty, ACancelRequestForAThreadEndsItsWaitForTheLock) {
    CBusOperation outer(session, nullptr);
    ASSERT_TRUE(outer);
    std::promise<std::thread::id> id;
    auto other = std::async(std::launch::async, [&] {
        (void)CThreadAlert::Current();
        id.set_value(std::this_thread::get_id());
        CBusOperation op(session, nullptr);
        return static_cast<bool>(op);
    });
    // The id arrives through the promise so the cancel targets the waiting thread.
    // CancelTransferOf ends that thread's wait for the lock even though it passed no cancel event.
    session.CancelTransferOf(id.get_future().get());
    EXPECT_FALSE(other.get());
}

TEST_F(SessionOnPty, ReleasingTheLockLetsTheWaitingThreadIn) {
    // Holding the operation in a unique_ptr keeps the lock until reset(). Until then the other
    // thread's read never reaches the peer, and after the reset it completes with the scripted
    // answer.
    auto outer = std::make_unique<CBusOperation>(session, nullptr);
    CScriptedPeer peer(pty, {{9, kOneRegisterAnswer}});
    auto other = std::async(std::launch::async, [&] { return ReadOneRegister(session).has_value(); });
    EXPECT_EQ(other.wait_for(200ms), std::future_status::timeout);
    EXPECT_TRUE(peer.Requests().empty());
    outer.reset();
    EXPECT_TRUE(other.get());
}

TEST_F(SessionOnPty, CloseConnectionAbortsATransferOfAnotherThread) {
    // Long time-outs keep the worker's read waiting when CloseConnection comes. The close must
    // still return within 5 s and end the worker's read as BusError::Cancelled.
    ASSERT_TRUE(session.SetTimeouts(QuickTimeouts(10000)));
    CScriptedPeer peer(pty, {{9, {}}});
    std::promise<BusError> error;
    auto worker = std::async(std::launch::async, [&] {
        const bool ok = ReadOneRegister(session).has_value();
        error.set_value(session.LastBusError());
        return ok;
    });
    // Waiting until the peer has read the request makes the close land during the answer wait, not
    // before the exchange starts.
    ASSERT_TRUE(WaitUntil([&] { return peer.Requests().size() == 1; }));
    const auto start = Clock::now();
    EXPECT_TRUE(session.CloseConnection());
    EXPECT_LT(Clock::now() - start, 5000ms);
    EXPECT_FALSE(worker.get());
    EXPECT_EQ(error.get_future().get(), BusError::Cancelled);
    EXPECT_FALSE(session.IsPortOpen());
    // The next operation finds the port closed; a ChangePort opens it again.
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_EQ(session.LastBusError(), BusError::PortNotOpened);
    EXPECT_TRUE(session.ChangePort(pty.SlavePath()));
    // The reopened port carries the time-outs that were set before the close.
    EXPECT_EQ(Timeouts(), QuickTimeouts(10000));
}

TEST_F(SessionOnPty, EachThreadReadsTheOutcomeOfItsOwnOperation) {
    // This thread's read times out on the silent first step, and the other thread's read takes the
    // answer. LastBusError is kept per thread: the other thread sees None while this one still
    // sees Timeout.
    CScriptedPeer peer(pty, {{9, {}}, {9, kOneRegisterAnswer}});
    EXPECT_FALSE(ReadOneRegister(session));
    auto other = std::async(std::launch::async, [&] {
        const bool ok = ReadOneRegister(session).has_value();
        return std::pair(ok, session.LastBusError());
    });
    EXPECT_EQ(other.get(), std::pair(true, BusError::None));
    EXPECT_EQ(session.LastBusError(), BusError::Timeout);
    EXPECT_TRUE(session.LastOperationFailed());
}

TEST_F(SessionOnPty, QueuedTimeoutChangesWaitForTheOperationAndAddUp) {
    // The queued changes are applied only when the operation ends. Together they leave the read
    // constant 1000 above its starting value, and the queued retry count takes effect at the same
    // time.
    const std::uint32_t before = Timeouts().ReadTotalTimeoutConstant;
    {
        CBusOperation op(session, nullptr);
        session.QueueReadTimeoutChange(1500, 1000);
        session.QueueReadTimeoutChange(2000, 1500);
        session.QueueRetryCount(3);
        EXPECT_EQ(Timeouts().ReadTotalTimeoutConstant, before);  // not during the operation
    }
    EXPECT_EQ(Timeouts().ReadTotalTimeoutConstant, before + 1000);
    // The retry count came into force: a silent device now costs four attempts.
    CScriptedPeer peer(pty, {{9, {}}, {9, {}}, {9, {}}, {9, {}}});
    const auto requests = session.GetStatistics().requests;
    ASSERT_TRUE(session.SetTimeouts(QuickTimeouts(100)));
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_EQ(session.GetStatistics().requests - requests, 4u);
}

TEST_F(SessionOnPty, TimeoutExtensionsAreUndoneAlsoWhenTheDeviceWasPulled) {
    const COMMTIMEOUTS before = Timeouts();
    {
        CScriptedPeer peer(pty, {{9, kOneRegisterAnswer}});
        CBusOperation op(session, nullptr);
        // Extensions add up while the operation lasts, 250 + 1000 = 1250 above the starting value.
        // They are all undone when op goes out of scope.
        op.ExtendReadTimeout(250);
        op.ExtendReadTimeout(1000);
        EXPECT_EQ(Timeouts().ReadTotalTimeoutConstant, before.ReadTotalTimeoutConstant + 1250);
        EXPECT_TRUE(op.ReadHoldingRegisters(0x10, 0, 1));
    }
    EXPECT_EQ(Timeouts(), before);
    {
        // The step flagged true is the pulled device. The read ends with PortNotOpened and the
        // port closes, yet after reopening on a new pseudo-terminal the time-outs equal the
        // starting ones, so the extension was undone on this path too.
        CScriptedPeer peer(pty, {{9, {}, true}});
        CBusOperation op(session, nullptr);
        op.ExtendReadTimeout(1000);
        EXPECT_FALSE(op.ReadHoldingRegisters(0x10, 0, 1));
        EXPECT_EQ(op.LastError(), BusError::PortNotOpened);
    }
    EXPECT_FALSE(session.IsPortOpen());
    CPtyPair replugged;
    ASSERT_TRUE(session.ChangePort(replugged.SlavePath()));
    EXPECT_EQ(Timeouts(), before);
}

TEST_F(SessionOnPty, StatisticsAddBothClientsAndReset) {
    session.SetConnectionMode(ConnectionMode::Modem);
    // The dial reads the seven bytes "ATD123\r" and gets CONNECT 9600. It counts as a request
    // beside the two register reads, giving 3 requests, and only the silent read counts as a
    // failure.
    CScriptedPeer peer(pty, {{7, Text("\r\nCONNECT 9600\r\n")}, {9, {}}, {9, kOneRegisterAnswer}});
    ASSERT_EQ(session.ModemConnect("123", nullptr), 9600u);
    session.SetConnectionMode(ConnectionMode::Direct);
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_TRUE(ReadOneRegister(session));
    EXPECT_EQ(session.GetStatistics().requests, 3u);
    EXPECT_EQ(session.GetStatistics().failures, 1u);
    session.ResetStatistics();
    EXPECT_EQ(session.GetStatistics().requests, 0u);
    EXPECT_EQ(session.GetStatistics().failures, 0u);
}

// --- modem mode: the request runner ---------------------------------------------------------

struct ModemSessionOnPty : SessionOnPty {
    void SetUp() override {
        SessionOnPty::SetUp();
        // Modem mode is switched on only after the base SetUp has opened the port.
        session.SetConnectionMode(ConnectionMode::Modem);
    }
    // Closing in modem mode hangs up a connected modem; nobody would answer here.
    void TearDown() override { session.SetConnectionMode(ConnectionMode::Direct); }

    // Connects through one scripted dial, then drains both windows so that each test sees only its
    // own messages.
    void Dial() {
        CScriptedPeer peer(pty, {{7, Text("\r\nCONNECT 9600\r\n")}});
        ASSERT_EQ(session.ModemConnect("123", nullptr), 9600u);
        ASSERT_TRUE(peer.WaitDone());
        Drain(mainWindow);
        Drain(statusWindow);
    }
};

// One redial as the peer sees it: "+++" (3 bytes) and "ATH\r" (4 bytes), each answered kOk, then
// "ATD123\r" (7 bytes) answered CONNECT 9600.
std::vector<SPeerStep> Redial() {
    return {{3, kOk}, {4, kOk}, {7, Text("\r\nCONNECT 9600\r\n")}};
}

TEST_F(ModemSessionOnPty, ATimeOutRedialsThreeTimesThenReportsTheLinkLost) {
    Dial();
    // One silent exchange, then three rounds of a redial followed by another silent exchange: 1 +
    // 3 × 4 = 13 steps, matching the 13 expected requests.
    std::vector<SPeerStep> steps{{9, {}}};
    for (int redial = 0; redial < 3; ++redial) {
        for (auto& step : Redial()) steps.push_back(step);
        steps.push_back({9, {}});
    }
    CScriptedPeer peer(pty, steps);
    EXPECT_FALSE(ReadOneRegister(session));
    ASSERT_TRUE(peer.WaitDone());

    std::vector<Bytes> expected{kReadOneRegister};
    for (int redial = 0; redial < 3; ++redial) {
        expected.push_back(Text("+++"));
        expected.push_back(Text("ATH\r"));
        expected.push_back(Text("ATD123\r"));
        expected.push_back(kReadOneRegister);
    }
    EXPECT_EQ(peer.Requests(), expected);
    const auto messages = Drain(mainWindow);
    // After the third redial, link lost is reported and the last main-window message is code 40.
    // The modem still counts as connected because every dial got CONNECT.
    EXPECT_TRUE(Contains(messages, {WM_MODEM_LINK_LOST, 0, 0}));
    EXPECT_EQ(messages.back(), (SNotifyMessage{WM_DEVICE_LINK, 40, 0}));
    EXPECT_EQ(session.LastBusError(), BusError::Timeout);
    EXPECT_TRUE(session.IsModemConnected());
}

TEST_F(ModemSessionOnPty, ARedialThatConnectsRepeatsTheExchange) {
    Dial();
    // A silent exchange, one redial that connects, and then the repeated exchange is answered. The
    // read succeeds and no link lost is reported.
    std::vector<SPeerStep> steps{{9, {}}};
    for (auto& step : Redial()) steps.push_back(step);
    steps.push_back({9, kOneRegisterAnswer});
    CScriptedPeer peer(pty, steps);
    EXPECT_TRUE(ReadOneRegister(session));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_FALSE(Contains(Drain(mainWindow), {WM_MODEM_LINK_LOST, 0, 0}));
}

TEST_F(ModemSessionOnPty, RedialsThatFailSkipTheExchangeUntilTheLinkIsLost) {
    Dial();
    const Bytes noCarrier = Text("\r\nNO CARRIER\r\n");
    // Only the first redial hangs up. The two later dials follow NO CARRIER directly, with no
    // hang-up and no exchange between them.
    CScriptedPeer peer(pty, {{9, {}}, {3, kOk}, {4, kOk}, {7, noCarrier}, {7, noCarrier}, {7, noCarrier}});
    EXPECT_FALSE(ReadOneRegister(session));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().size(), 6u);  // one exchange, one hang-up, three dials
    EXPECT_TRUE(Contains(Drain(mainWindow), {WM_MODEM_LINK_LOST, 0, 0}));
    EXPECT_FALSE(session.IsModemConnected());
    // Without a carrier nothing is sent, and the failure is not taken for an old success.
    EXPECT_EQ(session.LastBusError(), BusError::Timeout);
}

// After a close (Stop) the next call is the window's to make: a request that comes first must
// not place one, nor report a link lost that this opening of the port never had.
TEST_F(ModemSessionOnPty, ARequestBeforeTheFirstCallOnAReopenedPortDialsNothing) {
    Dial();
    {
        // In modem mode CloseConnection hangs up the modem, so the peer answers "+++" and "ATH\r"
        // with kOk.
        CScriptedPeer hangUp(pty, {{3, kOk}, {4, kOk}});
        ASSERT_TRUE(session.CloseConnection());
        ASSERT_TRUE(hangUp.WaitDone());
    }
    ASSERT_TRUE(session.ChangePort(pty.SlavePath()));
    CScriptedPeer peer(pty, {});
    EXPECT_FALSE(ReadOneRegister(session));
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_FALSE(Contains(Drain(mainWindow), {WM_MODEM_LINK_LOST, 0, 0}));
    EXPECT_EQ(session.LastBusError(), BusError::Timeout);
}

TEST_F(ModemSessionOnPty, AnExceptionAnswerIsNotRedialled) {
    Dial();
    // Exception code 2 becomes IllegalDataAddress and is reported to the status window as 2. The
    // device meant the answer, so it is neither retried nor redialled.
    CScriptedPeer peer(pty, {{9, WithCrc({0x10, 0x83, 0x02})}});
    EXPECT_FALSE(ReadOneRegister(session));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(session.LastBusError(), BusError::IllegalDataAddress);
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 2, 0}}));
}

TEST_F(ModemSessionOnPty, CancelBetweenRedialPassesEndsTheOperation) {
    Dial();
    CEvent cancel;
    const Bytes noCarrier = Text("\r\nNO CARRIER\r\n");
    // The dial fails only once the operation has been cancelled.
    CScriptedPeer peer(pty, {{9, {}}, {3, kOk}, {4, kOk}, {7, noCarrier, false, &cancel}});
    auto worker = std::async(std::launch::async, [&] { return ReadOneRegister(session, &cancel).has_value(); });
    // Four requests (exchange, "+++", "ATH\r", dial) put the cancel while the dial is pending. The
    // count stays at 4 and no link lost is reported.
    ASSERT_TRUE(WaitUntil([&] { return peer.Requests().size() == 4; }));
    cancel.Set();
    EXPECT_FALSE(worker.get());
    EXPECT_EQ(peer.Requests().size(), 4u);  // no further dial
    EXPECT_FALSE(Contains(Drain(mainWindow), {WM_MODEM_LINK_LOST, 0, 0}));
}

// --- the process-wide instance --------------------------------------------------------------

TEST(SessionInstance, IsCreatedOnceAndDestroyedHarmlesslyTwice) {
    // Two threads ask for the instance at the same time and must get the same pointer.
    auto a = std::async(std::launch::async, [] { return GetModBusHelper(); });
    auto b = std::async(std::launch::async, [] { return GetModBusHelper(); });
    CModBusHelper* first = a.get();
    EXPECT_EQ(first, b.get());
    EXPECT_EQ(first, GetModBusHelper());
    // A second destroy does nothing harmful. The next GetModBusHelper builds a new instance that
    // is not yet initialized.
    DestroyModBusHelper();
    DestroyModBusHelper();
    CModBusHelper* fresh = GetModBusHelper();
    EXPECT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsInitialized());
    DestroyModBusHelper();
}

// The window's toolkit calls exit() when the display goes away, with the process-wide session's
// port still open and without the orderly end that destroys it: the process must end, not spin
// on the thread's cancel alert that exit() destroyed first.
TEST(SessionInstance, AProcessThatExitsWithThePortOpenEnds) {
    CPtyPair pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens the port and runs one read so that the bus lock and the thread alert are in
    // use, then calls exit(0) without DestroyModBusHelper.
    if (child == 0) {
        GetModBusHelper()->ChangePort(pty.SlavePath());
        (void)ReadOneRegister(*GetModBusHelper(), nullptr);  // the bus lock and the alert in use
        std::exit(0);
    }
    int status = -1;
    // Polls waitpid with WNOHANG for up to 20 s. A child that is still running is killed and
    // reaped so it does not outlive the test, and the test then fails.
    const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 20s);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the process was still running 20 s after exit()";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace trv
