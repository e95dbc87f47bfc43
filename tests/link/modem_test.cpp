// The modem commands of the session (answer rules, attempts, time-out extensions), the modem
// connect operation's work, and configuring the link after the connection settings changed.

#include <gtest/gtest.h>

#include <future>

#include "link/link_configuration.h"
#include "link/bus_operation.h"
#include "link/modem_connect.h"
#include "tests/link/session_fixture.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Clock = std::chrono::steady_clock;

// Each test runs with the session in modem mode; TearDown puts it back to direct mode so the mode
// does not carry into the tests that build their own session.
struct ModemOnPty : SessionOnPty {
    void SetUp() override {
        SessionOnPty::SetUp();
        session.SetConnectionMode(ConnectionMode::Modem);
    }
    void TearDown() override { session.SetConnectionMode(ConnectionMode::Direct); }

    // Asks the pty for a single byte within 100 ms; an empty result is taken to mean the session
    // wrote nothing to the line in that window.
    bool NothingSent() { return pty.Receive(1, 100ms).empty(); }
};

TEST_F(ModemOnPty, SetsTheModemSpeed) {
    // The peer waits for a 14-byte request, which is exactly "AT+IPR=115200\r" (7 + 6 + 1), then
    // replies with the plain OK answer.
    CScriptedPeer peer(pty, {{14, kOk}});
    EXPECT_TRUE(session.SetModemSerialBaudRate("115200", nullptr));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().at(0), Text("AT+IPR=115200\r"));
    // On success the status window gets one WM_APP post whose last value is 0; the failing case
    // below posts 4 in that place.
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 0, 0}}));
}

TEST_F(ModemOnPty, ARateTextOfSevenCharactersIsNotSent) {
    // Both rate texts are refused before anything is written to the port, so no scripted peer is
    // needed.
    EXPECT_FALSE(session.SetModemSerialBaudRate("1152000", nullptr));
    EXPECT_FALSE(session.SetModemSerialBaudRate("", nullptr));
    EXPECT_TRUE(NothingSent());
}

TEST_F(ModemOnPty, AModemThatEchoesFailsEveryAttemptWithError4) {
    const Bytes echoed = Text("AT+IPR=9600\r\r\nOK\r\n");
    // Every reply starts with the echoed command, so no attempt is accepted and the peer has to be
    // scripted for all three attempts.
    CScriptedPeer peer(pty, {{10, echoed}, {10, echoed}, {10, echoed}});
    EXPECT_FALSE(session.SetModemSerialBaudRate("9600", nullptr));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().size(), 3u);
    EXPECT_EQ(session.LastModemError(), ModemError::InvalidAnswer);
    EXPECT_TRUE(session.LastOperationFailed());
    EXPECT_EQ(Drain(statusWindow), (std::vector<SNotifyMessage>{{WM_APP, 0, 4}}));
    // The failure counter goes up once per attempt, not once per call.
    EXPECT_EQ(session.GetStatistics().failures, 3u);
}

TEST_F(ModemOnPty, LeavingTheDataModeAcceptsOkOrError) {
    CScriptedPeer peer(pty, {{3, Text("\r\nERROR\r\n")}, {3, kOk}, {3, Text("\r\nBUSY\r\n")}});
    EXPECT_TRUE(session.ModemSwitchToCommandMode(nullptr));
    EXPECT_TRUE(session.ModemSwitchToCommandMode(nullptr));
    // With no retries and 100 ms time-outs, the last attempt gets no answer, which is why the last
    // error is Timeout and not InvalidAnswer.
    session.SetRetryCount(0);
    ASSERT_TRUE(session.SetTimeouts(QuickTimeouts(100)));
    EXPECT_FALSE(session.ModemSwitchToCommandMode(nullptr));  // BUSY, then twice no answer
    EXPECT_EQ(session.LastModemError(), ModemError::Timeout);
}

// Each row: the answer to "ATD123" and the speed it gives.
struct SDialAnswer {
    const char* answer;
    std::uint32_t speed;
};

// The speed after CONNECT is accepted up to 104857600 and may be followed by a suffix such as
// "/V42". One more than that limit, a number too long to fit, a missing number or a missing CR LF
// all give 0.
const SDialAnswer kDialAnswers[] = {
    {"\r\nCONNECT 9600\r\n", 9600},
    {"\r\nCONNECT 115200/V42\r\n", 115200},
    {"\r\nCONNECT 104857600\r\n", 104857600},
    {"\r\nCONNECT 104857601\r\n", 0},
    {"\r\nCONNECT 99999999999999999999\r\n", 0},
    {"\r\nCONNECT\r\n", 0},          // 11 bytes: too short
    {"\r\nCONNECT FAST\r\n", 0},     // no speed
    {"\r\nNO CARRIER\r\n", 0},
    {"\r\nCONNECT 9600", 0},         // not ended by CR LF
    {"ATD123\r\r\nCONNECT 9600\r\n", 0},  // echo
};

TEST_F(ModemOnPty, DialAnswersGiveTheConnectionSpeedOrNone) {
    for (const SDialAnswer& row : kDialAnswers) {
        SCOPED_TRACE(row.answer);
        CScriptedPeer peer(pty, {{7, Text(row.answer)}});
        EXPECT_EQ(session.ModemConnect("123", nullptr), row.speed);
        ASSERT_TRUE(peer.WaitDone());
        EXPECT_EQ(peer.Requests().at(0), Text("ATD123\r"));
        // The connected flag follows the outcome, so a failed dial leaves the session not
        // connected.
        EXPECT_EQ(session.IsModemConnected(), row.speed != 0);
        EXPECT_EQ(session.LastModemError(), row.speed != 0 ? ModemError::None : ModemError::InvalidAnswer);
    }
}

TEST_F(ModemOnPty, DialAndHangUpLengthenTheReadTimeOutOnlyWhileTheyRun) {
    // The time-outs are read before the dial so the test can show that the longer read time-out is
    // put back once the dial and the hang-up end.
    const COMMTIMEOUTS before = Timeouts();
    CScriptedPeer peer(pty, {{7, Text("\r\nCONNECT 9600\r\n")}, {4, kOk}});
    EXPECT_EQ(session.ModemConnect("123", nullptr), 9600u);
    EXPECT_EQ(Timeouts(), before);
    EXPECT_TRUE(session.ModemDisconnect(nullptr));
    EXPECT_FALSE(session.IsModemConnected());
    EXPECT_EQ(Timeouts(), before);
}

TEST_F(ModemOnPty, NumbersThatCannotBeDialledAreNotSent) {
    CScriptedPeer peer(pty, {{7, Text("\r\nCONNECT 9600\r\n")}});
    ASSERT_EQ(session.ModemConnect("123", nullptr), 9600u);
    ASSERT_TRUE(peer.WaitDone());
    // The failed call still wrote nothing, and the final NothingSent check covers all three
    // refused numbers.
    EXPECT_EQ(session.ModemConnect("", nullptr), 0u);  // still stored, and not connected now
    EXPECT_FALSE(session.IsModemConnected());
    // A carriage return inside the number is refused, as is a number of 300 digits.
    EXPECT_EQ(session.ModemConnect("123\rATH", nullptr), 0u);
    EXPECT_EQ(session.ModemConnect(std::string(300, '1'), nullptr), 0u);
    EXPECT_TRUE(NothingSent());
}

TEST_F(ModemOnPty, ADialIsAbortedByTheCancelEventOfThePort) {
    // An empty reply means the peer takes the request and never answers, so the dial stays blocked
    // in its read.
    CScriptedPeer peer(pty, {{7, {}}});
    auto dial = std::async(std::launch::async, [&] { return session.ModemConnect("123", nullptr); });
    // Waiting until the request has reached the peer makes sure the close happens while the dial
    // is waiting, not before it starts.
    ASSERT_TRUE(WaitUntil([&] { return peer.Requests().size() == 1; }));
    const auto start = Clock::now();
    // Closing the connection from this thread signals the port's cancel event, which ends the
    // blocked dial with a speed of 0.
    EXPECT_TRUE(session.CloseConnection());
    EXPECT_EQ(dial.get(), 0u);
    EXPECT_LT(Clock::now() - start, 5000ms);  // not the 60 s of the dial's time-out
}

TEST_F(ModemOnPty, ConnectOperationDialsReportsAndKeepsTheModemSilence) {
    std::vector<ModemDialProgress> stages;
    CScriptedPeer peer(pty, {{7, Text("\r\nCONNECT 9600\r\n")},
                             {3, kOk}, {4, kOk}, {7, Text("\r\nCONNECT 2400\r\n")}});
    const auto record = [&](ModemDialProgress p) { stages.push_back(p); };
    EXPECT_TRUE(RunModemConnect(session, "123", nullptr, record));
    EXPECT_EQ(stages, (std::vector{ModemDialProgress::Dialing, ModemDialProgress::Connected}));
    EXPECT_TRUE(Contains(Drain(mainWindow), {WM_MODEM_DIAL_DONE, 0, 0}));
    // Connected already: the operation hangs up before it dials again.
    EXPECT_TRUE(RunModemConnect(session, "123", nullptr, {}));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().at(1), Text("+++"));
    EXPECT_EQ(peer.Requests().at(2), Text("ATH\r"));

    // Every request over the modem is preceded by 50 ms of silence.
    CScriptedPeer device(pty, {{9, kOneRegisterAnswer}});
    const auto start = Clock::now();
    {
        CBusOperation op(session, nullptr);
        EXPECT_TRUE(op.ReadHoldingRegisters(0x10, 0, 1));
    }
    ASSERT_TRUE(device.WaitDone());
    // 45 ms rather than 50 ms leaves room for timer slack while still proving that the silence
    // came before the request.
    EXPECT_GE(device.RequestTimes().at(0) - start, 45ms);
}

TEST_F(ModemOnPty, ConnectOperationReportsAFailedDialAndEndsAtOnceWhenCancelled) {
    std::vector<ModemDialProgress> stages;
    CScriptedPeer peer(pty, {{7, Text("\r\nBUSY\r\n")}});
    EXPECT_FALSE(RunModemConnect(session, "123", nullptr, [&](ModemDialProgress p) { stages.push_back(p); }));
    EXPECT_EQ(stages, (std::vector{ModemDialProgress::Dialing, ModemDialProgress::Failed}));
    EXPECT_TRUE(Contains(Drain(mainWindow), {WM_MODEM_DIAL_DONE, 0, 0}));

    CEvent cancel(true);
    // With this cancel event the operation ends before any dial: no progress, no
    // WM_MODEM_DIAL_DONE post and no bytes on the line.
    EXPECT_FALSE(RunModemConnect(session, "123", &cancel, {}));
    EXPECT_TRUE(Drain(mainWindow).empty());
    EXPECT_TRUE(NothingSent());
}

// --- configuring the link -------------------------------------------------------------------

TEST(LinkConfiguration, DirectConnection) {
    CPtyPair pty;
    CModBusHelper session;
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(0, mainWindow.Handle());
    SLinkConfiguration config;
    config.portName = pty.SlavePath();
    config.changePort = true;
    config.baudRate = 19200;
    config.callDelayMs = 250;
    EXPECT_TRUE(ConfigureLink(session, config));
    EXPECT_EQ(session.GetConnectionMode(), ConnectionMode::Direct);
    DCB dcb;
    ASSERT_TRUE(session.ReadSettings(dcb));
    EXPECT_EQ(dcb.BaudRate, 19200u);
    COMMTIMEOUTS t;
    ASSERT_TRUE(session.ReadTimeouts(t));
    // The expected time-outs are the defaults for 19200 baud, with the 250 ms call delay added to
    // the total read constant.
    COMMTIMEOUTS expected = TimeoutsFromLineSettings(DefaultLineSettings(19200));
    expected.ReadTotalTimeoutConstant += 250;
    EXPECT_EQ(t, expected);
    // A direct configuration posts only the current-device text notice to the main window.
    EXPECT_EQ(Drain(mainWindow), (std::vector<SNotifyMessage>{{WM_CURRENT_DEVICE_TEXT, 0, 0}}));

    // The retry count is 2: a silent device costs three attempts.
    ASSERT_TRUE(session.SetTimeouts(QuickTimeouts(100)));
    CScriptedPeer peer(pty, {{9, {}}, {9, {}}, {9, {}}});
    CBusOperation op(session, nullptr);
    EXPECT_FALSE(op.ReadHoldingRegisters(0x10, 0, 1));
    // One request plus two retries gives three requests counted.
    EXPECT_EQ(session.GetStatistics().requests, 3u);
}

TEST(LinkConfiguration, ModemConnection) {
    CPtyPair pty;
    CModBusHelper session;
    SLinkConfiguration config;
    config.portName = pty.SlavePath();
    config.changePort = true;
    config.mode = ConnectionMode::Modem;
    config.baudRate = 9600;
    config.callDelayMs = 100;
    config.modemDelayMs = 1000;
    EXPECT_TRUE(ConfigureLink(session, config));
    EXPECT_EQ(session.GetConnectionMode(), ConnectionMode::Modem);
    COMMTIMEOUTS t;
    ASSERT_TRUE(session.ReadTimeouts(t));
    // These are the fixed values expected for 9600 baud with a 100 ms call delay and a 1000 ms
    // modem delay.
    EXPECT_EQ(t.ReadIntervalTimeout, 746u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 2100u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 1u);
    // This test builds its own session without the modem fixture, so it puts the mode back to
    // direct itself.
    session.SetConnectionMode(ConnectionMode::Direct);
}

TEST(LinkConfiguration, NothingButThePortChangeWithoutAnOpenPort) {
    CModBusHelper session;
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(0, mainWindow.Handle());
    SLinkConfiguration config;
    config.portName = "/nonexistent/ttyX";
    config.changePort = true;
    config.mode = ConnectionMode::Modem;
    // The port cannot be opened, so configuring fails. The session stays initialized and in direct
    // mode even though modem mode was asked for, and no notice is posted.
    EXPECT_FALSE(ConfigureLink(session, config));
    EXPECT_TRUE(session.IsInitialized());
    EXPECT_EQ(session.GetConnectionMode(), ConnectionMode::Direct);
    EXPECT_TRUE(Drain(mainWindow).empty());
}

}  // namespace
}  // namespace trv
