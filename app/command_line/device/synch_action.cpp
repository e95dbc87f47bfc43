#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_line/console.h"
#include "app/command_line/device/actions.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/options.h"
#include "app/command_line/device/report.h"
#include "app/command_line/device/synch_metrics.h"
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

// How a run ended. A run that went through the card ends with its reasons (why it is no
// success, one line each) and a verdict, printed last; a run stopped before or cancelled printed
// its message at once, which is its only reason.
struct SSynchEnd {
    EExitCode status = EExitCode::Success;
    std::vector<std::string> reasons;
    bool verdict = false;
    SCopySummary summary;
};

SSynchEnd Stopped(CConsole& console, EExitCode status, const std::string& message) {
    console.Line(message);
    return {status, {message}, false, {}};
}

// The checks of a synchronization run, in their order; the first error is the one reported.
// Given options are copied into the configuration (for this run only: nothing is saved).
std::optional<SSynchEnd> CheckParameters(const SCommandLineOptions& o, CConfigurationData& c,
                                         CConsole& console) {
    if (const auto wrong = ApplyConnectionOptions(o, c)) return Stopped(console, EExitCode::UsageError, *wrong);
    if (o.folder.empty()) return Stopped(console, EExitCode::UsageError, Tr("IDS_CONSOLE_NO_FOLDER"));
    if (!CreateFolderPath(o.folder))
        return Stopped(console, EExitCode::LocalFileError,
                       FormatText("%s: '%s'", Tr("IDS_CREATE_FOLDER_FAILED"), o.folder));
    if (o.filter > 2) return Stopped(console, EExitCode::UsageError, Tr("IDS_CONSOLE_INCORRECT_FILTER"));
    if (o.passesGiven) {
        if (o.passes == 0) return Stopped(console, EExitCode::UsageError, Tr("IDS_CONSOLE_PASSES_ERROR"));
        c.synchronization.passes = o.passes;
    }
    return std::nullopt;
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

// The end of a run that went through the card: its reasons, each on a line of its own, then the
// verdict, which agrees with the status ("Operation completed" for 0 alone), then an empty line.
void EndOfRun(CConsole& console, const SSynchEnd& end) {
    for (const std::string& reason : end.reasons) console.Line(reason);
    console.Line(Tr(end.status == EExitCode::Success ? "IDS_CONSOLE_ACTION_COMPLETE" : "IDS_CONSOLE_ACTION_FAILED"));
    console.Write("\n");
}

SSynchEnd Synchronize(const SCommandLineOptions& options, CConsole& console, CSignalWatch& signals) {
    CConfigurationData& configuration = *GetConfiguration();
    console.Write("\n" + Tr("IDS_CONSOLE_PARAMETER_CHECK") + "\n");
    if (auto stopped = CheckParameters(options, configuration, console)) return std::move(*stopped);

    console.Line(Tr("IDS_CONSOLE_START_COMMUNICATION"));
    CModBusHelper& session = *GetModBusHelper();
    CNotifyReceiver mainWindow;
    session.SetNotifyWindows(0, mainWindow.Handle());
    if (const auto failed = OpenConnection(session, configuration, signals.Arrived())) {
        if (failed->cancelled)
            return Stopped(console, EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
        SSynchEnd end = Stopped(console, EExitCode::NoConnection, failed->message);
        if (!failed->portError.empty()) console.Line(failed->portError);
        return end;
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
    if (!controller.Start(options.folder, options.filter, true, false)) return {EExitCode::LocalFileError, {}, false, {}};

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
            console.Write("\n");
            SSynchEnd end = Stopped(console, EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
            end.summary = controller.Operation()->Summary();
            return end;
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
    SSynchEnd end{ExitCodeOf(controller.Operation()->Summary()), {}, true, controller.Operation()->Summary()};
    end.reasons = ReasonsOfSummary(end.summary);
    if (linkLost || !session.IsPortOpen()) {
        end.reasons.push_back(Tr(linkLost ? "IDS_CONSOLE_MODEM_ERROR" : "IDS_CONSOLE_COM_PORT_ERROR"));
        end.status = EExitCode::NoConnection;
    }
    return end;
}

// The metrics file, when one was asked for (an empty name asks for none). One that cannot be
// written is a reason of the run, and a run that succeeded otherwise ends with the status of a
// local file error: unattended, the metrics file is what is watched.
void WriteMetrics(const SCommandLineOptions& options, const SSynchFigures& figures, CConsole& console,
                  SSynchEnd& end) {
    const std::optional<std::string> path = OptionValue(options, kMetricsOption);
    if (!path || path->empty() || WriteSynchMetrics(*path, figures)) return;
    const std::string line =
        FormatText(Tr("IDS_CONSOLE_METRICS_NOT_WRITTEN"), *path, std::generic_category().message(errno));
    if (end.verdict)
        end.reasons.push_back(line);
    else
        console.Line(line);
    if (end.status == EExitCode::Success) end.status = EExitCode::LocalFileError;
}

// The members of the JSON document after those every device action has.
void SetFacts(CDeviceReport& report, const SSynchFigures& figures, const std::string& folder) {
    const SCopySummary& s = figures.summary;
    CJson failed = CJson::Array();
    for (const SCopyFailure& f : s.failures)
        failed.Push(CJson::Object().Set("card_path", f.cardPath).Set("reason", FailureName(f.kind)).Set("detail", f.detail));
    report.Set("port", figures.logger.port);
    report.Set("address", figures.logger.address);
    if (!figures.logger.phone.empty()) report.Set("phone", figures.logger.phone);
    report.Set("local_folder", folder);
    report.Set("files_listed", s.filesFound);
    report.Set("files_complete", s.filesComplete);
    report.Set("files_continued", s.filesContinued);
    report.Set("files_copied_anew", s.filesCopiedAnew);
    report.Set("files_skipped", s.filesSkipped);
    report.Set("files_failed", std::move(failed));
    report.Set("bytes_copied", s.bytesCopied);
    report.Set("duration_seconds", figures.seconds);
}

}  // namespace

EExitCode RunSynchAction(const SCommandLineOptions& options, CConsole& console) {
    const auto begun = std::chrono::steady_clock::now();
    CSignalWatch signals;
    CDeviceReport report(options.action, OptionGiven(options, kJsonOption));
    if (report.Json()) console.TranscriptToStandardError();
    SSynchEnd end = Synchronize(options, console, signals);

    SSynchFigures figures;
    figures.logger = {options.port, options.address, options.mode == 0 ? options.phone : std::string()};
    figures.summary = end.summary;
    figures.status = end.status;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    figures.endedAt = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    WriteMetrics(options, figures, console, end);
    if (end.verdict) EndOfRun(console, end);

    if (!end.reasons.empty()) report.SetError(end.reasons.front());
    SetFacts(report, figures, options.folder);
    return report.Finish(end.status);
}

}  // namespace trv
