#include <string>
#include <string_view>
#include <vector>

#include "app/command_line/console.h"
#include "app/command_line/device/actions.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "link/modbus_helper.h"
#include "operations/device_card_files.h"
#include "operations/synchronization_controller.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The checks of a synchronization run, in their order; the first error is the one reported.
// Given options are copied into the configuration (for this run only: nothing is saved).
std::optional<EExitCode> CheckParameters(const SCommandLineOptions& o, CConfigurationData& c,
                                         CConsole& console) {
    if (const auto wrong = ApplyConnectionOptions(o, c)) {
        console.Line(*wrong);
        return EExitCode::UsageError;
    }
    if (o.folder.empty()) {
        console.Line(Tr("IDS_CONSOLE_NO_FOLDER"));
        return EExitCode::UsageError;
    }
    if (!CreateFolderPath(o.folder)) {
        console.Write(FormatText("%s: '%s'\n", Tr("IDS_CREATE_FOLDER_FAILED"), o.folder));
        return EExitCode::LocalFileError;
    }
    if (o.filter > 2) {
        console.Line(Tr("IDS_CONSOLE_INCORRECT_FILTER"));
        return EExitCode::UsageError;
    }
    if (o.passesGiven) {
        if (o.passes == 0) {
            console.Line(Tr("IDS_CONSOLE_PASSES_ERROR"));
            return EExitCode::UsageError;
        }
        c.synchronization.passes = o.passes;
    }
    return std::nullopt;
}

// The exit status of a run that ended by itself: 0 only when every file is complete.
EExitCode StatusOfSummary(const SCopySummary& s) {
    if (s.filesLocalError > 0) return EExitCode::LocalFileError;
    if (!s.AllComplete()) return EExitCode::DeviceError;
    return EExitCode::Success;
}

// Why a run that ended by itself is no success, one line each; none for a success.
std::vector<std::string> ReasonsOfSummary(const SCopySummary& s) {
    std::vector<std::string> reasons;
    const auto count = [&reasons](unsigned n, std::string_view key) {
        if (n > 0) reasons.push_back(FormatText(Tr(key), std::to_string(n)));
    };
    count(s.cutListings, "IDS_CONSOLE_LISTINGS_CUT");
    count(s.unsafeNames, "IDS_CONSOLE_UNSAFE_NAMES");
    count(s.filesIncomplete, "IDS_CONSOLE_FILES_INCOMPLETE");
    count(s.filesLocalError, "IDS_CONSOLE_FILES_NOT_WRITTEN");
    return reasons;
}

// The end of a run that was not cancelled: its reasons, each on a line of its own, then the
// verdict, which agrees with the status ("Operation completed" for 0 alone), then an empty line.
EExitCode EndOfRun(CConsole& console, EExitCode status, const std::vector<std::string>& reasons) {
    for (const std::string& reason : reasons) console.Line(reason);
    console.Line(Tr(status == EExitCode::Success ? "IDS_CONSOLE_ACTION_COMPLETE" : "IDS_CONSOLE_ACTION_FAILED"));
    console.Write("\n");
    return status;
}

}  // namespace

EExitCode RunSynchAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    CConfigurationData& configuration = *GetConfiguration();
    console.Write("\n" + Tr("IDS_CONSOLE_PARAMETER_CHECK") + "\n");
    if (const auto error = CheckParameters(options, configuration, console)) return *error;

    console.Line(Tr("IDS_CONSOLE_START_COMMUNICATION"));
    CModBusHelper& session = *GetModBusHelper();
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(0, mainWindow.Handle());
    if (const auto failed = OpenConnection(session, configuration, signals.Arrived())) {
        if (failed->cancelled) {
            console.Line(Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
            return EExitCode::Cancelled;
        }
        console.Line(failed->message);
        if (!failed->portError.empty()) console.Line(failed->portError);
        return EExitCode::NoConnection;
    }
    console.Line(Tr("IDS_CONNECTION_ACTIVE"));
    session.SetReopenAttempts(3);
    configuration.ConnectionStarted = true;

    console.Line(Tr("IDS_CONSOLE_SYNCHRONIZATION_START"));
    CDeviceCardFiles card(session, static_cast<std::uint8_t>(configuration.device_address));
    CSynchronizationController controller(configuration, card, &session);
    CEvent finished;
    controller.onFinished = [&finished](bool) { finished.Set(); };
    console.ShowProgressOf([&controller] { return controller.Operation()->Progress(); });
    controller.console = &console;
    if (!controller.Start(options.folder, options.filter, true, false))
        return EExitCode::LocalFileError;

    // The run ends by itself, by a signal, or when the modem link could not be restored (the
    // session tells the main window, which stops the connection).
    bool linkLost = false;
    const auto takeNotices = [&] {
        while (const auto message = mainWindow.Take())
            linkLost = linkLost || message->message == WM_MODEM_LINK_LOST;
    };
    for (;;) {
        const CEvent* events[] = {&finished, &signals.Arrived(), &mainWindow.Ready()};
        const int which = WaitForAnyEvent(events, std::chrono::milliseconds(-1));
        if (which == 0) break;
        if (which == 1) {
            // Cancel and join before the connection goes away; what was copied stays resumable.
            controller.Cancel();
            controller.Finish();
            // Ends the file's line that was in progress, so that a log shows where the run stopped.
            console.Write("\n" + Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED") + "\n");
            return EExitCode::Cancelled;
        }
        takeNotices();
        if (linkLost && configuration.ConnectionStarted) {
            configuration.ConnectionStarted = false;
            controller.Cancel();
        }
    }
    controller.Finish();
    // The ending is decided from what the run left once its thread has ended, whichever of the
    // link's notice and the end of the run came first.
    takeNotices();
    configuration.ConnectionStarted = !linkLost;
    const SCopySummary& summary = controller.Operation()->Summary();
    std::vector<std::string> reasons = ReasonsOfSummary(summary);
    if (linkLost || !session.IsPortOpen()) {
        reasons.push_back(Tr(linkLost ? "IDS_CONSOLE_MODEM_ERROR" : "IDS_CONSOLE_COM_PORT_ERROR"));
        return EndOfRun(console, EExitCode::NoConnection, reasons);
    }
    return EndOfRun(console, StatusOfSummary(summary), reasons);
}

}  // namespace trv
