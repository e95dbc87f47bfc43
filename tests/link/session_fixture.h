/*
 * Shared pieces for the session tests: short time-outs, a drain of a notification receiver,
 * ready-made frames, and a fixture that opens a CModBusHelper on the pseudo-terminal's slave path.
 * SetUp sends the helper's notifications to two receivers, then sets 9600-baud line settings and
 * short time-outs and turns off retries; any of these steps failing stops the test.
 */
#pragma once
// A device session on a pseudo-terminal, with a status window and a main window that receive
// its notifications, for the tests of the session and the modem operations.

#include <gtest/gtest.h>

#include <vector>

#include "link/comport.h"
#include "link/modbus_helper.h"
#include "platform/notify.h"
#include "tests/link/pty_peer.h"

namespace trv::test {

// Under the usual COMMTIMEOUTS rule, a read of 9 bytes waits up to 9 × 1 + 300 ms with the default
// constant.
inline COMMTIMEOUTS QuickTimeouts(std::uint32_t constant = 300) {
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = 50;
    t.ReadTotalTimeoutMultiplier = 1;
    t.ReadTotalTimeoutConstant = constant;
    t.WriteTotalTimeoutMultiplier = 1;
    t.WriteTotalTimeoutConstant = 1000;
    return t;
}

// Every message waiting in the receiver.
inline std::vector<SNotifyMessage> Drain(CNotifyReceiver& receiver) {
    std::vector<SNotifyMessage> messages;
    while (auto m = receiver.Take()) messages.push_back(*m);
    return messages;
}

inline bool Contains(const std::vector<SNotifyMessage>& messages, const SNotifyMessage& wanted) {
    for (const auto& m : messages)
        if (m == wanted) return true;
    return false;
}

inline const Bytes kReadOneRegister = Hex("10 03 00 00 00 01 87 4b 00");
// Slave 0x10 and function 3 answering with 2 data bytes that hold 0x002A, followed by the CRC that
// WithCrc appends.
inline const Bytes kOneRegisterAnswer = WithCrc({0x10, 0x03, 0x02, 0x00, 0x2A});
inline const Bytes kOk = {'\r', '\n', 'O', 'K', '\r', '\n'};

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct SessionOnPty : ::testing::Test {
    CPtyPair pty;
    CModBusHelper session;
    CNotifyReceiver statusWindow;
    CNotifyReceiver mainWindow;

    void SetUp() override {
        session.SetNotifyWindows(statusWindow.Handle(), mainWindow.Handle());
        ASSERT_TRUE(session.ChangePort(pty.SlavePath()));
        ASSERT_TRUE(session.IsPortOpen());
        ASSERT_TRUE(session.SetSettings(DefaultLineSettings(9600), false));
        ASSERT_TRUE(session.SetTimeouts(QuickTimeouts()));
        // With no retries, each failed exchange is sent exactly once, so the tests can count what
        // the peer receives.
        session.SetRetryCount(0);
    }

    COMMTIMEOUTS Timeouts() {
        COMMTIMEOUTS t;
        EXPECT_TRUE(session.ReadTimeouts(t));
        return t;
    }
};

}  // namespace trv::test
