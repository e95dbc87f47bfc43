#pragma once
// The connection of a device action: the connection options checked and applied as the
// synchronization does (-m -p -b -A --phone -d -r over the saved settings, for this run only),
// the port opened (or the modem dialled), and the device work run on a worker thread that a
// signal cancels at once (the transfer in progress is aborted, not waited out).
//
//   CSignalWatch signals;                       // first, before any thread exists
//   CDeviceLink link(configuration, report, signals.Arrived());
//   if (auto failed = link.Open(options)) return *failed;
//   link.Run([&](const CEvent& stop) { ... session calls with &stop ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line/device/report.h"
#include "app/command_line/options.h"
#include "app/command_line/signal_watch.h"
#include "device_image/device_failure.h"
#include "link/modbus_helper.h"
#include "operations/copy_files_folders_operation.h"
#include "operations/long_run_device_operation.h"
#include "platform/event.h"
#include "settings/configuration.h"

namespace trv {

// The exit status of a failed device operation: 2 when the port is gone or the modem lost its
// line, 5 when a signal stopped it, 3 otherwise (no answer, an error answer).
EExitCode ExitCodeOf(const SDeviceFailure& failure, bool interrupted);

// The exit status of a copy run (a card copy, a synchronization) that ended by itself: 4 when a
// local file could not be written, 3 when another file is not complete, 0 when every file is.
EExitCode ExitCodeOf(const SCopySummary& summary);

// The connection options of a run (-m -b -A, then -p --phone -d -r) checked in this order and
// copied into the configuration, for this run only (nothing is saved). The address checked is
// the one the run will use, given or saved. The message of the first wrong option, if any.
std::optional<std::string> ApplyConnectionOptions(const SCommandLineOptions& options,
                                                  CConfigurationData& configuration);

// Why the port could not be opened or the modem did not connect.
struct SOpenFailure {
    bool cancelled = false;    // a signal arrived meanwhile
    bool modemFailed = false;  // the port opened, the call did not
    std::string message;       // "port not opened" or "modem call failed"
    std::string portError;     // the port's own error text; may be empty
};

// Opens the port of the configuration (or dials) and applies its line settings. An interrupt ends
// it at once (a dial is aborted and the modem told to hang up). On failure the connection is
// closed again.
std::optional<SOpenFailure> OpenConnection(CModBusHelper& session, const CConfigurationData& configuration,
                                           const CEvent& interrupt);

class CDeviceLink {
public:
    CDeviceLink(CConfigurationData& configuration, CDeviceReport& report, const CEvent& interrupt);
    ~CDeviceLink();  // closes the connection (a modem hangs up)
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // ApplyConnectionOptions, then OpenConnection, each failure reported with its message. The
    // exit code of the failure, if any: 1 for an option, 2 for a port or modem that failed, 5
    // for a signal.
    std::optional<EExitCode> Open(const SCommandLineOptions& options);

    CModBusHelper& Session() { return session_; }
    // The slave address the action talks to (device_address, maybe from -A).
    std::uint8_t Slave() const { return slave_; }
    void SetSlave(std::uint8_t slave) { slave_ = slave; }
    bool Interrupted() const { return interrupt_.IsSet(); }

    // Runs the work on a worker thread until it ends or a signal arrives; a signal cancels it
    // (stop set, transfer aborted) and joins it. False when interrupted.
    bool Run(const std::function<void(const CEvent& stop)>& work);
    // Set when a signal arrived: what a runner of the action's operations stops at.
    const CEvent& Interrupt() const { return interrupt_; }

private:
    CConfigurationData& configuration_;
    CDeviceReport& report_;
    const CEvent& interrupt_;
    CModBusHelper& session_;
    std::uint8_t slave_ = 0;
};

// What every device action starts with: signals watched (first, before any thread exists), the
// report in the form the options ask for (--json), the configuration of this run.
class CDeviceAction {
public:
    explicit CDeviceAction(const SCommandLineOptions& options);

    const SCommandLineOptions& Options() const { return options_; }
    CDeviceReport& Report() { return report_; }
    CConfigurationData& Configuration() { return configuration_; }
    const CEvent& Interrupt() { return signals_.Arrived(); }

    // Opens the link as CDeviceLink::Open does; the exit status of a failure.
    std::optional<EExitCode> Connect();
    // The open link (after a successful Connect).
    CDeviceLink& Link() { return *link_; }

private:
    CSignalWatch signals_;
    const SCommandLineOptions& options_;
    CDeviceReport report_;
    CConfigurationData& configuration_;
    std::unique_ptr<CDeviceLink> link_;
};

}  // namespace trv
