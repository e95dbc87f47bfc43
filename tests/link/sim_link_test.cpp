// The link against the simulated device (trv340-sim): real exchanges, the faults it injects on
// purpose, its modem, and a terminal that goes away in the middle of a session.

#include <gtest/gtest.h>

#include <string>

#include "link/bus_operation.h"
#include "link/modbus_helper.h"
#include "tests/fixture/sim_process.h"
#include "tests/link/session_fixture.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using test::SimOptions;
using test::SimProcess;

// Slave address 16, which is 0x10.
constexpr std::uint8_t kSlave = 16;

class LinkOnSim : public ::testing::Test {
protected:
    void Start(SimOptions options, std::uint32_t readTimeoutMs = 1000) {
        sim_ = std::make_unique<SimProcess>(std::move(options));
        ASSERT_TRUE(sim_->Running()) << sim_->Error();
        session_.SetNotifyWindows(statusWindow_.Handle(), mainWindow_.Handle());
        // The link path is used when the simulator has one, so a reopen after a hang-up can find
        // the terminal again; otherwise the raw terminal path is used.
        const std::string port = sim_->LinkPath().empty() ? sim_->TerminalPath() : sim_->LinkPath();
        ASSERT_TRUE(session_.ChangePort(port));
        ASSERT_TRUE(session_.IsPortOpen());
        ASSERT_TRUE(session_.SetSettings(DefaultLineSettings(9600), true));
        COMMTIMEOUTS t;
        ASSERT_TRUE(session_.ReadTimeouts(t));
        // Only the total read constant is replaced; the other time-outs stay as the session read
        // them.
        t.ReadTotalTimeoutConstant = readTimeoutMs;
        ASSERT_TRUE(session_.SetTimeouts(t));
    }

    std::optional<test::Bytes> ReadBlock(std::uint16_t start, std::uint16_t count) {
        CBusOperation op(session_, nullptr);
        if (!op) return std::nullopt;
        return op.ReadHoldingRegisters(kSlave, start, count);
    }

    std::unique_ptr<SimProcess> sim_;
    CNotifyReceiver statusWindow_;
    CNotifyReceiver mainWindow_;
    CModBusHelper session_;  // last member: its port closes before the simulator ends
};

// Big-endian pairs: {0x00, 0x3C} gives 60, and an odd last byte is dropped.
std::vector<std::uint16_t> Registers(const test::Bytes& bytes) {
    std::vector<std::uint16_t> values;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    return values;
}

TEST_F(LinkOnSim, ReadsWritesAndIdentifies) {
    Start({});
    const auto block = ReadBlock(0x40, 13);
    ASSERT_TRUE(block) << ToCode(session_.LastBusError());
    const auto state = sim_->State();
    ASSERT_TRUE(state);
    // The block read over the link must match what the simulator itself holds.
    EXPECT_EQ(Registers(*block), state->Registers(0x40, 13));

    {
        CBusOperation op(session_, nullptr);
        const auto id = op.ReportSlaveId(kSlave);
        ASSERT_TRUE(id);
        // The identification ends in a 0 byte, so data() can be read as a C string; rfind at
        // position 0 returning 0 means the string starts with the prefix.
        EXPECT_EQ(id->back(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(id->data())).rfind("TRV-340", 0), 0u);
    }
    // Write the archiving period and read it back.
    test::Bytes regs = *block;
    // Bytes 14 and 15 are register 0x47, the eighth of the block.
    regs[14] = 0x00;
    regs[15] = 0x3C;  // 60 s
    {
        CBusOperation op(session_, nullptr);
        EXPECT_TRUE(op.WriteMultipleRegisters(kSlave, 0x40, regs)) << ToCode(op.LastError());
    }
    EXPECT_EQ(ReadBlock(0x40, 13), regs);
    // The last status notification of the session is WM_APP with both parameters 0.
    EXPECT_EQ(test::Drain(statusWindow_).back(), (SNotifyMessage{WM_APP, 0, 0}));
}

// Exception 2 is a proper answer from the device, so it is not retried and is not counted as a
// failure.
TEST_F(LinkOnSim, AnAddressOutsideEveryBlockIsException2WithoutRetry) {
    Start({});
    EXPECT_FALSE(ReadBlock(0x7F00, 1));
    EXPECT_EQ(session_.LastBusError(), BusError::IllegalDataAddress);
    EXPECT_EQ(session_.GetStatistics().requests, 1u);
    EXPECT_EQ(session_.GetStatistics().failures, 0u);
}

struct SFaultRow {
    const char* faults;
    bool succeeds;
    BusError error;
};

TEST_F(LinkOnSim, InjectedFaultsEndAsTheirErrors) {
    const SFaultRow rows[] = {
        {"drop=1", false, BusError::Timeout},
        {"crc=1", false, BusError::ChecksumError},
        {"stray=1", true, BusError::None},
    };
    for (const SFaultRow& row : rows) {
        SCOPED_TRACE(row.faults);
        // The port is closed before the old simulator ends, the same order the member order keeps.
        session_.CloseConnection();
        sim_.reset();
        // The 300 ms read time-out keeps the dropped and corrupted rows short.
        Start({.args = {"--faults", row.faults}}, 300);
        session_.ResetStatistics();
        EXPECT_EQ(ReadBlock(0x40, 13).has_value(), row.succeeds);
        EXPECT_EQ(session_.LastBusError(), row.error);
        // A failing row makes three requests under the session's default retry count, while a
        // stray byte is absorbed on the first try.
        EXPECT_EQ(session_.GetStatistics().requests, row.succeeds ? 1u : 3u);
    }
}

TEST_F(LinkOnSim, BusyCardAnswersAreRetriedAfterTheBusyWait) {
    // The simulator answers busy twice before the real answer, so three requests are sent and none
    // counts as a failure.
    Start({.args = {"--faults", "busy=2"}});
    const SCardAnswerRules::SExceptionMapping status[] = {{4, BusError::CardStatusReadError}};
    const SCardAnswerRules rules{status, nullptr};
    CBusOperation op(session_, nullptr);
    const auto answer = op.CardRequest(kSlave, 6, {}, rules);
    ASSERT_TRUE(answer) << ToCode(op.LastError());
    EXPECT_EQ(answer->size(), 17u);
    EXPECT_EQ(session_.GetStatistics().requests, 3u);
    EXPECT_EQ(session_.GetStatistics().failures, 0u);
}

TEST_F(LinkOnSim, APulledTerminalIsReopenedWhenAttemptsAreAllowed) {
    Start({.args = {"--faults", "hangup-after=1,reappear=300"}, .link = true});
    // Without reopen attempts, the same fault closes the port instead (see the next test).
    session_.SetReopenAttempts(3);
    ASSERT_TRUE(ReadBlock(0x40, 13));
    ASSERT_TRUE(sim_->WaitForEvent("hangup", 10s));
    // The next exchange finds the terminal gone, reopens it by its link and goes on.
    EXPECT_TRUE(ReadBlock(0x40, 13)) << ToCode(session_.LastBusError());
    EXPECT_TRUE(session_.IsPortOpen());
}

TEST_F(LinkOnSim, APulledTerminalClosesThePortWithoutAttempts) {
    Start({.args = {"--faults", "hangup-after=1,reappear=300"}, .link = true});
    ASSERT_TRUE(ReadBlock(0x40, 13));
    ASSERT_TRUE(sim_->WaitForEvent("hangup", 10s));
    EXPECT_FALSE(ReadBlock(0x40, 13));
    EXPECT_EQ(session_.LastBusError(), BusError::PortNotOpened);
    EXPECT_FALSE(session_.IsPortOpen());
}

TEST_F(LinkOnSim, DialsTheModemAndTalksThroughIt) {
    Start({.args = {"--modem"}});
    session_.SetConnectionMode(ConnectionMode::Modem);
    EXPECT_TRUE(session_.SetModemSerialBaudRate("9600", nullptr));
    // A speed of 0 means the connection failed.
    const std::uint32_t speed = session_.ModemConnect("5551234", nullptr);
    EXPECT_NE(speed, 0u) << ToCode(session_.LastModemError());
    EXPECT_TRUE(ReadBlock(0x40, 13)) << ToCode(session_.LastBusError());
    EXPECT_TRUE(session_.CloseConnection());  // hangs up: "+++", then "ATH"
    EXPECT_FALSE(session_.IsModemConnected());
    // Direct mode is set back so that nothing after this test runs in modem mode.
    session_.SetConnectionMode(ConnectionMode::Direct);
}

}  // namespace
}  // namespace trv
