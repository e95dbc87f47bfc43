#include "app/command_line/device/connection.h"

#include <thread>

#include "app/command_line/device/options.h"
#include "link/bus_error.h"
#include "operations/link_configuration.h"
#include "operations/long_run_device_operation.h"
#include "protocol/bus_report_text.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

// A device operation of an action, run on its own thread so that a cancel can abort its transfer.
class CDeviceWork : public CLongRunDeviceOperation {
public:
    CDeviceWork(CModBusHelper& session, const std::function<void(const CEvent&)>& work)
        : CLongRunDeviceOperation(&session), work_(work) {}

    bool Run(CEvent* stopEvent) override {
        Start(stopEvent);
        if (!IsStopped()) work_(StopEvent());
        return !IsStopped();
    }

private:
    const std::function<void(const CEvent&)>& work_;
};

}  // namespace

SDeviceFailure LastFailureOf(CModBusHelper& session) {
    return {session.LastBusError(), session.LastModemError()};
}

EExitCode ExitCodeOf(const SDeviceFailure& failure, bool interrupted) {
    if (interrupted) return EExitCode::Cancelled;
    switch (failure.bus) {
        case BusError::WriteError:      // the port refused the bytes: it is gone
        case BusError::ReadError:
        case BusError::Uninitialized:
        case BusError::PortNotOpened:
            return EExitCode::NoConnection;
        default:
            break;
    }
    switch (failure.modem) {
        case ModemError::Timeout:
        case ModemError::ReadError:
        case ModemError::WriteError:
        case ModemError::InvalidAnswer:
        case ModemError::PortNotOpened:
            return EExitCode::NoConnection;
        default:
            return EExitCode::DeviceError;
    }
}

std::string FailureText(const SDeviceFailure& failure) {
    std::string text = BusReportText(failure.bus, failure.modem);
    if (text.empty()) text = BusReportText(BusError::Timeout, ModemError::None);
    return text;
}

CDeviceLink::CDeviceLink(CConfigurationData& configuration, CDeviceReport& report, const CEvent& interrupt)
    : configuration_(configuration), report_(report), interrupt_(interrupt), session_(*GetModBusHelper()) {}

CDeviceLink::~CDeviceLink() { session_.CloseConnection(); }

std::optional<int> CDeviceLink::Open(const SCommandLineOptions& o) {
    CConfigurationData& c = configuration_;
    if (o.mode == 1) {
        if (o.baudGiven && !c.SetPortSpeedFromBaudRate(o.baud))
            return report_.Fail(EExitCode::UsageError, Text("IDS_CONSOLE_BAUD_RATE_ERROR", 665));
    } else if (o.mode != 0) {
        return report_.Fail(EExitCode::UsageError, Text("IDS_CONSOLE_CONNECTION_TYPE_ERROR", 666));
    }
    if (o.modeGiven) c.connection_type = static_cast<std::int32_t>(o.mode);
    if (o.portGiven) c.com_port = o.port;
    if (o.phoneGiven) c.phone_number = o.phone;
    if (o.delayGiven) c.modem_delay = o.delay;
    if (o.repeatGiven) c.modem_repeat_count = static_cast<std::int32_t>(o.repeat);
    // A saved address outside the range is as unusable as a given one.
    const std::uint32_t address = o.addressGiven ? o.address : c.device_address;
    if (address < 1 || address > 247)
        return report_.Fail(EExitCode::UsageError, Text("IDS_CONSOLE_ADDRESS_ERROR", 667));
    c.device_address = static_cast<std::uint16_t>(address);
    slave_ = static_cast<std::uint8_t>(address);

    report_.Message(Text("IDS_CONSOLE_START_COMMUNICATION", 669));
    if (!OpenAndApplyLink(session_, c, &interrupt_) || !session_.IsPortOpen()) {
        const bool modemFailed = c.connection_type != 1 && session_.LastModemError() != ModemError::None;
        const std::string problem = modemFailed ? std::string() : session_.PortErrorText();
        session_.CloseConnection();
        if (interrupt_.IsSet())
            return report_.Fail(EExitCode::Cancelled, Text("IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645));
        std::string message = modemFailed ? Text("IDS_CONSOLE_MODEM_CALL_FAILED", 670)
                                          : Text("IDS_ERROR_PORT_NOT_OPENED", 275);
        if (!problem.empty()) message += ": " + problem;
        return report_.Fail(EExitCode::NoConnection, message);
    }
    report_.Message(Text("IDS_CONNECTION_ACTIVE", 403));
    return std::nullopt;
}

bool CDeviceLink::Run(const std::function<void(const CEvent& stop)>& work) {
    CDeviceWork operation(session_, work);
    return RunOperation(operation);
}

bool CDeviceLink::RunOperation(CLongRunOperation& operation, const std::function<void()>& whileRunning) {
    CEvent finished;
    std::thread worker([&operation, &finished] {
        operation.Run(nullptr);
        finished.Set();
    });
    // A signal wins over an end that came at the same moment: the user asked to stop.
    const CEvent* events[] = {&interrupt_, &finished};
    int which = -1;
    while ((which = WaitForAnyEvent(events, std::chrono::milliseconds(whileRunning ? 200 : -1))) < 0)
        whileRunning();
    if (which == 0) operation.Cancel();
    worker.join();
    return which != 0;
}

CDeviceAction::CDeviceAction(const SCommandLineOptions& options)
    : options_(options),
      report_(options.action, DeviceOptionGiven(options, kJsonOption)),
      configuration_(*GetConfiguration()) {}

std::optional<int> CDeviceAction::Connect() {
    link_ = std::make_unique<CDeviceLink>(configuration_, report_, signals_.Arrived());
    return link_->Open(options_);
}

}  // namespace trv
