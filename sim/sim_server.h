#pragma once
// The simulated device at work: one event loop that serves the terminal, answers requests (paced
// and with faults when asked), runs the modem, writes the archive and handles signals (SIGINT,
// SIGTERM and SIGHUP stop it; SIGUSR1 writes the state dump).
//
// Standard output carries one line per event a test may wait for: first the path of the terminal
// to open, then "hangup" when the terminal was closed on purpose or lost, "terminal <path>" when a
// new one is there, "state <file>" when a dump was written.

#include <memory>
#include <optional>

#include "sim/archive_writer.h"
#include "sim/card_service.h"
#include "sim/device_clock.h"
#include "sim/device_registers.h"
#include "sim/faults.h"
#include "sim/frame_reader.h"
#include "sim/modbus_device.h"
#include "sim/modem.h"
#include "sim/register_service.h"
#include "sim/request_log.h"
#include "sim/sim_options.h"
#include "sim/terminal.h"

namespace trv::sim {

class SimServer {
public:
    explicit SimServer(SimConfig config);
    ~SimServer();

    // Serves until a stop signal: 0 then, 1 when the simulator could not start (reason on stderr).
    int Run();

private:
    using TimePoint = SteadyClock::time_point;
    struct PendingAnswer {
        Bytes bytes;
        TimePoint due;
    };

    bool Start();
    bool OpenTerminal(std::string& error);
    void Loop();
    void OnReadable(TimePoint now);
    void ProcessInput(TimePoint now);
    void HandleRequest(const Bytes& request, TimePoint now);
    void SendPending();
    void WriteToLine(std::string_view bytes);
    void ApplyNetSettings();
    void LoseTerminal(const char* why);
    void Reappear(TimePoint now);
    void WriteArchive();
    void DumpState();
    void HandleSignals();
    std::optional<TimePoint> NextWakeUp() const;
    unsigned LineSpeed() const;
    std::uint16_t StatusFlags() const;

    SimConfig config_;
    DeviceRegisters image_;
    DeviceClock clock_;
    RegisterService registers_;
    CardService card_;
    ModbusDevice device_;
    FrameReader reader_;
    std::optional<Modem> modem_;
    FaultInjector faults_;
    std::optional<ArchiveWriter> archive_;
    RequestLog log_;
    std::unique_ptr<Terminal> terminal_;
    UniqueFd signals_;
    std::optional<PendingAnswer> pending_;
    std::optional<TimePoint> hangupBy_;  // a hang-up on purpose waits for the client to read the answer
    std::optional<TimePoint> reappearAt_;
    std::optional<TimePoint> nextArchive_;
    std::uint64_t requests_ = 0;
    std::uint64_t answers_ = 0;
    bool stop_ = false;
};

}  // namespace trv::sim
