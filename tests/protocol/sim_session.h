#pragma once
// A device session talking to a fresh simulated device (trv340-sim) over its pseudo-terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/comm_types.h"
#include "link/modbus_helper.h"
#include "platform/notify.h"
#include "tests/fixture/sim_process.h"

namespace trv::test {

inline constexpr std::uint8_t kSimSlave = 16;

class SessionOnSim : public ::testing::Test {
protected:
    // Starts the simulator with the extra arguments and opens the session on its terminal.
    // The line speed sets the session's frame delay only (a pseudo-terminal has no line speed).
    void Start(std::vector<std::string> simArgs = {}, std::uint32_t readTimeoutMs = 1000,
               std::uint32_t baudRate = 9600) {
        sim_ = std::make_unique<SimProcess>(SimOptions{.args = std::move(simArgs)});
        ASSERT_TRUE(sim_->Running()) << sim_->Error();
        session_.SetNotifyWindows(statusWindow_.Handle(), 0);
        ASSERT_TRUE(session_.ChangePort(sim_->TerminalPath()));
        ASSERT_TRUE(session_.SetSettings(DefaultLineSettings(baudRate), true));
        COMMTIMEOUTS t;
        ASSERT_TRUE(session_.ReadTimeouts(t));
        t.ReadTotalTimeoutConstant = readTimeoutMs;
        ASSERT_TRUE(session_.SetTimeouts(t));
    }

    SimProcess& Sim() { return *sim_; }
    CModBusHelper& Session() { return session_; }

    // The bus reports (WM_APP: bus error, modem error) posted since the last call, one per
    // operation.
    std::vector<SNotifyMessage> Reports() {
        std::vector<SNotifyMessage> reports;
        while (auto m = statusWindow_.Take())
            if (m->message == WM_APP) reports.push_back(*m);
        return reports;
    }

    // Log lines of the device that contain the text.
    std::size_t LogCount(const std::string& text) {
        std::size_t n = 0;
        for (const auto& line : sim_->LogLines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    // The session goes first: its port must close before the simulator ends.
    std::unique_ptr<SimProcess> sim_;
    CNotifyReceiver statusWindow_;
    CModBusHelper session_;
};

}  // namespace trv::test
