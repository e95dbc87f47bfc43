#include "bench/cancel_bench.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "link/comm_types.h"
#include "link/comport.h"
#include "link/modbus_crc.h"
#include "link/modbus_helper.h"
#include "protocol/session_operations.h"
#include "tests/fixture/sim_process.h"

namespace trv::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::SimProcess;

constexpr std::uint8_t kSlave = 16;
constexpr std::uint32_t kSpeed = 115200;
// The device answers this late: well after the cancel, and past the read time-out of the session
// (1000 ms), so that no answer can end a read before the cancel does.
constexpr const char* kLateFaults = "late=1,late-ms=1500";
constexpr milliseconds kLogWait{10000};
// After the device has logged the request, the reader is in its wait for the answer within
// microseconds; this margin covers a loaded machine.
constexpr milliseconds kInReadMargin{30};
// Lets the late answer land in the input before the next request's purge discards it.
constexpr milliseconds kLandingMargin{20};

struct SLatencies {
    std::vector<double> ms;
    bool allAborted = true;
};

// One round after another: the transfer runs on a worker thread; once the device has the request
// the worker is cancelled, and the time until its transfer returned is taken. Each round waits for
// the late answer to go out, so that it cannot answer the next round's request.
SLatencies Measure(SimProcess& sim, int rounds, const std::function<bool()>& transfer,
                   const std::function<void(std::thread::id)>& cancel) {
    SLatencies result;
    for (int round = 1; round <= rounds; ++round) {
        bool aborted = false;
        Clock::time_point returned;
        std::thread worker([&] {
            aborted = transfer();
            returned = Clock::now();
        });
        if (!sim.WaitForLog("fault late", static_cast<std::size_t>(round), kLogWait)) {
            std::fprintf(stderr, "the device never saw request %d\n", round);
            result.allAborted = false;
        }
        std::this_thread::sleep_for(kInReadMargin);
        const Clock::time_point cancelled = Clock::now();
        cancel(worker.get_id());
        worker.join();
        result.ms.push_back(std::chrono::duration<double, std::milli>(returned - cancelled).count());
        result.allAborted = result.allAborted && aborted;
        sim.WaitForLog(" tx ", static_cast<std::size_t>(round), kLogWait);
        std::this_thread::sleep_for(kLandingMargin);
    }
    return result;
}

void Print(const char* way, SLatencies latencies) {
    std::sort(latencies.ms.begin(), latencies.ms.end());
    std::printf("cancel way=%s rounds=%zu median_ms=%.2f max_ms=%.2f all_aborted=%s\n", way, latencies.ms.size(),
                latencies.ms[latencies.ms.size() / 2], latencies.ms.back(), latencies.allAborted ? "yes" : "no");
}

// Reads three registers from the start of the link block: any request the device answers.
std::vector<std::uint8_t> RegisterReadFrame() {
    std::array<std::uint8_t, 9> frame{kSlave, 0x03, 0x00, 0x00, 0x00, 0x03};
    const std::size_t length = FinishRequestFrame(frame, 6);
    return {frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::optional<SLatencies> PortWay(int rounds) {
    SimProcess sim({.args = {"--speed", std::to_string(kSpeed), "--faults", kLateFaults}});
    CComport port;
    if (!sim.Running() || !port.Open(sim.TerminalPath()) || !port.SetCommState(DefaultLineSettings(kSpeed)))
        return std::nullopt;
    COMMTIMEOUTS t = TimeoutsFromLineSettings(DefaultLineSettings(kSpeed));
    t.ReadTotalTimeoutConstant = 10000;
    port.SetTimeouts(t);
    const std::vector<std::uint8_t> request = RegisterReadFrame();
    return Measure(
        sim, rounds,
        [&] {
            std::array<std::uint8_t, 5> answer{};
            return port.Write(request) == static_cast<int>(request.size()) &&
                   port.Read(answer) == CComport::kAborted;
        },
        [&](std::thread::id) { port.CancelEvent().Set(); });
}

std::optional<SLatencies> SessionWay(int rounds) {
    SimProcess sim({.args = {"--speed", std::to_string(kSpeed), "--faults", kLateFaults}});
    CModBusHelper session;
    if (!sim.Running() || !session.ChangePort(sim.TerminalPath()) || !session.IsPortOpen() ||
        !session.SetSettings(DefaultLineSettings(kSpeed), true))
        return std::nullopt;
    CEvent stop;
    return Measure(
        sim, rounds,
        [&] {
            stop.Reset();
            const bool answered = ReadNetParameters(session, kSlave, &stop) != nullptr;
            return !answered && session.LastBusError() == BusError::Cancelled;
        },
        [&](std::thread::id worker) {
            stop.Set();
            session.CancelTransferOf(worker);
        });
}

}  // namespace

int RunCancelBench(int rounds) {
    const auto port = PortWay(rounds);
    const auto session = SessionWay(rounds);
    if (!port || !session) {
        std::fprintf(stderr, "the simulator or the port did not start\n");
        return 1;
    }
    Print("comport-cancel-event", *port);
    Print("session-cancel-request", *session);
    return port->allAborted && session->allAborted ? 0 : 1;
}

}  // namespace trv::bench
