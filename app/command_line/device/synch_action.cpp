#include <string>

#include "app/command_line/actions.h"
#include "app/command_line/console.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "link/modbus_helper.h"
#include "operations/device_card_files.h"
#include "operations/link_configuration.h"
#include "operations/synchronization_controller.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

// The checks of a synchronization run, in their order; the first error is the one reported.
// Given options are copied into the configuration (for this run only: nothing is saved).
std::optional<EExitCode> CheckParameters(const SCommandLineOptions& o, CConfigurationData& c,
                                         CConsole& console) {
    if (o.mode == 1) {
        if (o.baudGiven && !c.SetPortSpeedFromBaudRate(o.baud)) {
            console.Line(Text("IDS_CONSOLE_BAUD_RATE_ERROR", 665));
            return EExitCode::UsageError;
        }
    } else if (o.mode != 0) {
        console.Line(Text("IDS_CONSOLE_CONNECTION_TYPE_ERROR", 666));
        return EExitCode::UsageError;
    }
    if (o.modeGiven) c.connection_type = static_cast<std::int32_t>(o.mode);
    if (o.portGiven) c.com_port = o.port;
    if (o.phoneGiven) c.phone_number = o.phone;
    if (o.delayGiven) c.modem_delay = o.delay;
    if (o.repeatGiven) c.modem_repeat_count = static_cast<std::int32_t>(o.repeat);
    if (o.addressGiven) {
        if (o.address < 1 || o.address > 247) {
            console.Line(Text("IDS_CONSOLE_ADDRESS_ERROR", 667));
            return EExitCode::UsageError;
        }
        c.device_address = static_cast<std::uint16_t>(o.address);
    }
    if (o.folder.empty() || !CreateFolderPath(o.folder)) {
        console.Write(FormatText("%s: '%s'\n", Text("IDS_CREATE_FOLDER_FAILED", 130), o.folder));
        return EExitCode::LocalFileError;
    }
    if (o.filter > 2) {
        console.Line(Text("IDS_CONSOLE_INCORRECT_FILTER", 668));
        return EExitCode::UsageError;
    }
    return std::nullopt;
}

// The exit status of a run that ended by itself: 0 only when every file is complete.
EExitCode StatusOfSummary(const SCopySummary& s) {
    if (s.filesLocalError > 0) return EExitCode::LocalFileError;
    if (!s.AllComplete()) return EExitCode::DeviceError;
    return EExitCode::Success;
}

}  // namespace

int RunSynchAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    CConfigurationData& configuration = *GetConfiguration();
    console.Write("\n" + Text("IDS_CONSOLE_PARAMETER_CHECK", 660) + "\n");
    if (const auto error = CheckParameters(options, configuration, console)) return ToExitStatus(*error);

    console.Line(Text("IDS_CONSOLE_START_COMMUNICATION", 669));
    CModBusHelper& session = *GetModBusHelper();
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(0, mainWindow.Handle());
    if (!OpenAndApplyLink(session, configuration, &signals.Arrived()) || !session.IsPortOpen()) {
        const bool modem = configuration.connection_type != 1;
        const bool modemFailed = modem && session.LastModemError() != ModemError::None;
        const std::string why = session.PortErrorText();
        session.CloseConnection();
        console.Line(modemFailed ? Text("IDS_CONSOLE_MODEM_CALL_FAILED", 670)
                                 : Text("IDS_ERROR_PORT_NOT_OPENED", 275));
        if (!why.empty()) console.Line(why);
        return ToExitStatus(signals.Arrived().IsSet() ? EExitCode::Cancelled : EExitCode::NoConnection);
    }
    console.Line(Text("IDS_CONNECTION_ACTIVE", 403));
    session.SetReopenAttempts(3);
    configuration.ConnectionStarted = true;

    console.Line(Text("IDS_CONSOLE_SYNCHRONIZATION_START", 671));
    CDeviceCardFiles card(session, static_cast<std::uint8_t>(configuration.device_address));
    CSynchronizationController controller(configuration, card, &session);
    CEvent finished;
    controller.onFinished = [&finished](bool) { finished.Set(); };
    console.ShowProgressOf([&controller] { return controller.Operation()->Progress().Snapshot(); });
    controller.console = &console;
    if (!controller.Start(options.folder, options.filter, true, false))
        return ToExitStatus(EExitCode::LocalFileError);

    // The run ends by itself, by a signal, or when the modem link could not be restored (the
    // session tells the main window, which stops the connection).
    for (;;) {
        const CEvent* events[] = {&finished, &signals.Arrived(), &mainWindow.Ready()};
        const int which = WaitForAnyEvent(events, std::chrono::milliseconds(-1));
        if (which == 0) break;
        if (which == 1) {
            // Cancel and join before the connection goes away; what was copied stays resumable.
            controller.Cancel();
            controller.Finish();
            // Ends the file's line that was in progress, so that a log shows where the run stopped.
            console.Write("\n" + Text("IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645) + "\n");
            return ToExitStatus(EExitCode::Cancelled);
        }
        while (const auto message = mainWindow.Take()) {
            if (message->message != WM_MODEM_LINK_LOST || !configuration.ConnectionStarted) continue;
            configuration.ConnectionStarted = false;
            controller.Cancel();
        }
    }
    controller.Finish();
    if (!configuration.ConnectionStarted) {
        console.Line(Text("IDS_CONSOLE_MODEM_ERROR", 661));
        console.Line(Text("IDS_CONSOLE_ACTION_FAILED", 663));
        console.Write("\n");
        return ToExitStatus(EExitCode::NoConnection);
    }
    if (!session.IsPortOpen()) {
        console.Line(Text("IDS_CONSOLE_COM_PORT_ERROR", 664));
        console.Line(Text("IDS_CONSOLE_ACTION_FAILED", 663));
        console.Write("\n");
        return ToExitStatus(EExitCode::NoConnection);
    }
    console.Line(Text("IDS_CONSOLE_ACTION_COMPLETE", 662));
    console.Write("\n");
    return ToExitStatus(StatusOfSummary(controller.Operation()->Summary()));
}

}  // namespace trv
