#include "app/command_line/device/connection.h"

#include "app/command_line/device/options.h"
#include "link/bus_error.h"
#include "operations/link_configuration.h"
#include "operations/device_task_operation.h"
#include "operations/operation_runner.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {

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

EExitCode ExitCodeOf(const SCopySummary& summary) {
    if (summary.filesLocalError > 0) return EExitCode::LocalFileError;
    if (!summary.AllComplete()) return EExitCode::DeviceError;
    return EExitCode::Success;
}

namespace {

// A value out of its range, with where it came from: a value saved by the window in settings.cfg
// is not the user's typing error, and the message must say which one to correct. (A saved value
// is named without its number: the settings file keeps numbers wrapped to their width, so the
// number would not be the one written in the file.)
std::string OutOfRange(std::string_view key, bool given, const char* option, std::int64_t value) {
    if (!given) return FormatText("%s (settings.cfg)", Tr(key));
    return FormatText("%s (%s %s)", Tr(key), option, std::to_string(value));
}

}  // namespace

std::optional<std::string> ApplyConnectionOptions(const SCommandLineOptions& o, CConfigurationData& c) {
    if (o.mode == 1) {
        if (o.baudGiven && !c.SetPortSpeedFromBaudRate(o.baud)) return Tr("IDS_CONSOLE_BAUD_RATE_ERROR");
    } else if (o.mode != 0) {
        return OutOfRange("IDS_CONSOLE_CONNECTION_TYPE_ERROR", o.modeGiven, "-m", o.mode);
    }
    if (o.modeGiven) c.connection_type = static_cast<std::int32_t>(o.mode);
    if (o.portGiven) c.com_port = o.port;
    if (o.phoneGiven) c.phone_number = o.phone;
    if (o.delayGiven) c.modem_delay = o.delay;
    if (o.repeatGiven) c.modem_repeat_count = static_cast<std::int32_t>(o.repeat);
    // A saved address outside the range is as unusable as a given one.
    const std::uint32_t address = o.addressGiven ? o.address : c.device_address;
    if (address < 1 || address > 247) return OutOfRange("IDS_CONSOLE_ADDRESS_ERROR", o.addressGiven, "-A", address);
    c.device_address = static_cast<std::uint16_t>(address);
    // A modem without a number to dial cannot connect: said before anything is opened.
    if (c.connection_type != 1 && c.phone_number.empty()) return Tr("IDS_CONSOLE_NO_PHONE");
    return std::nullopt;
}

std::optional<SOpenFailure> OpenConnection(CModBusHelper& session, const CConfigurationData& c,
                                           const CEvent& interrupt) {
    // Opened on a worker, so that a signal aborts a dial at once instead of after the modem's
    // minute; the modem's code is then the worker's.
    bool opened = false;
    CDeviceTaskOperation open(session, [&](const CEvent& stop) { opened = OpenAndApplyLink(session, c, &stop); });
    const bool interrupted = !COperationRunner(open).RunUntil(interrupt);
    if (!interrupted && opened && session.IsPortOpen()) return std::nullopt;
    SOpenFailure failure;
    failure.modemFailed = c.connection_type != 1 && open.Outcome().modem != ModemError::None;
    failure.portError = session.PortErrorText();
    session.CloseConnection();  // a modem whose dial was aborted is told to hang up
    failure.cancelled = interrupted || interrupt.IsSet();
    failure.message = Tr(failure.modemFailed ? "IDS_CONSOLE_MODEM_CALL_FAILED" : "IDS_ERROR_PORT_NOT_OPENED");
    return failure;
}

CDeviceLink::CDeviceLink(CConfigurationData& configuration, CDeviceReport& report, const CEvent& interrupt)
    : configuration_(configuration), report_(report), interrupt_(interrupt), session_(*GetModBusHelper()) {}

CDeviceLink::~CDeviceLink() { session_.CloseConnection(); }

std::optional<EExitCode> CDeviceLink::Open(const SCommandLineOptions& options) {
    if (const auto wrong = ApplyConnectionOptions(options, configuration_))
        return report_.Fail(EExitCode::UsageError, *wrong);
    slave_ = static_cast<std::uint8_t>(configuration_.device_address);

    report_.Message(Tr("IDS_CONSOLE_START_COMMUNICATION"));
    if (const auto failed = OpenConnection(session_, configuration_, interrupt_)) {
        if (failed->cancelled) return report_.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
        std::string message = failed->message;
        if (!failed->modemFailed && !failed->portError.empty()) message += ": " + failed->portError;
        return report_.Fail(EExitCode::NoConnection, message);
    }
    report_.Message(Tr("IDS_CONNECTION_ACTIVE"));
    return std::nullopt;
}

bool CDeviceLink::Run(const std::function<void(const CEvent& stop)>& work) {
    CDeviceTaskOperation operation(session_, work);
    return COperationRunner(operation).RunUntil(interrupt_);
}

CDeviceAction::CDeviceAction(const SCommandLineOptions& options)
    : options_(options),
      report_(options.action, OptionGiven(options, kJsonOption)),
      configuration_(*GetConfiguration()) {}

std::optional<EExitCode> CDeviceAction::Connect() {
    link_ = std::make_unique<CDeviceLink>(configuration_, report_, signals_.Arrived());
    return link_->Open(options_);
}

}  // namespace trv
