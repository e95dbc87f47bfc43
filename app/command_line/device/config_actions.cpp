// The configuration actions: read-config (the window's "Read all" into a configuration file) and
// write-config (a configuration file through the window's "Save all", then read back and checked).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/command_line/device/actions.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/json.h"
#include "app/command_line/device/key_option.h"
#include "app/command_line/device/options.h"
#include "device_image/config_check.h"
#include "device_image/device_image.h"
#include "device_image/image_fields.h"
#include "device_image/write_plan.h"
#include "platform/paths.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string FileError(const std::string& path) {
    return Tr("IDS_FILE_OPEN_ERROR") + ": " + path + " (" + std::strerror(errno) + ")";
}

// Why a configuration file could not be loaded: the system's reason when it cannot be read (a
// folder is named as one), else that it holds no configuration.
std::string InputFileError(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return FileError(path);
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return FileError(path);
    }
    if (access(path.c_str(), R_OK) != 0) return FileError(path);
    return FormatText(Tr("IDS_CONSOLE_NOT_CONFIG_FILE"), path);
}

// Whether a file can be made at path: its folder exists and may be written, and the path is
// not a folder itself.
bool MayCreate(const std::string& path) {
    std::string folder = GetFolderOfPath(path);
    if (folder.empty()) folder = ".";
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK) == 0;
}

// Reads the whole device, showing the step on the progress line. The failure, if any.
std::optional<SDeviceFailure> ReadImage(CDeviceLink& link, CDeviceReport& report, SDeviceImage& image, bool& ran) {
    std::optional<SDeviceFailure> failure;
    ran = link.Run([&](const CEvent& stop) {
        failure = ReadDeviceImage(link.Session(), link.Slave(), stop, image,
                                  [&report](const std::string& step) { report.Progress(step); });
    });
    report.ClearProgress();
    return failure;
}

EExitCode ReadFailed(CDeviceReport& report, bool ran, const SDeviceFailure& failure) {
    if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
    return report.Fail(ExitCodeOf(failure, false), Tr("IDS_READ_ERROR") + ": " + FailureText(failure));
}

// The backup's name beside the file: FILE.cfg.before-YYYYMMDD-HHMMSS.cfg, with -2, -3, ... when
// a run in the same second made one already.
std::string BackupPath(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = file + ".before-" + stamp;
    std::string path = base + ".cfg";
    for (int n = 2; access(path.c_str(), F_OK) == 0; ++n) path = base + "-" + std::to_string(n) + ".cfg";
    return path;
}

// {"block", "number" (channels and inputs), "field", beforeName, afterName}.
CJson DifferenceJson(const SImageDifference& d, const char* beforeName, const char* afterName) {
    CJson json = CJson::Object();
    json.Set("block", BlockId(d.block));
    if (d.number != 0) json.Set("number", d.number);
    json.Set("field", d.field);
    json.Set(beforeName, d.before);
    json.Set(afterName, d.after);
    return json;
}

// ---- write-config ----

void ReportChanges(CDeviceReport& report, const SWritePlan& plan) {
    CJson changes = CJson::Array();
    for (const SImageDifference& d : plan.changes) {
        report.Line(DifferenceLine(d));
        changes.Push(DifferenceJson(d, "device", "file"));
    }
    report.Set("changes", std::move(changes));
    if (plan.changes.empty()) report.Line(Tr("IDS_CONSOLE_NO_CHANGES"));
    report.Set("key", plan.key.has_value());
    if (plan.key) report.Line(FormatText(Tr("IDS_CONSOLE_KEY_TO_WRITE"), Tr("IDS_DIGITAL_SIGN_HEADER")));
}

}  // namespace

EExitCode RunReadConfigAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    const auto output = OptionValue(options, kOutputOption);
    if (!output) return report.Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "-o"));
    // Refused before the device is read for a minute: the file could not be written afterwards.
    if (!MayCreate(*output)) return report.Fail(EExitCode::LocalFileError, FileError(*output));
    if (const auto failed = action.Connect()) return *failed;

    SDeviceImage image;
    bool ran = false;
    if (const auto failure = ReadImage(action.Link(), report, image, ran); failure || !ran)
        return ReadFailed(report, ran, failure.value_or(SDeviceFailure{}));
    CConfigurationData& c = action.Configuration();
    StoreDeviceImage(image, c);
    if (!SaveConfiguration(c, *output)) return report.Fail(EExitCode::LocalFileError, FileError(*output));
    report.Line(FormatText(Tr("IDS_CONSOLE_CONFIG_SAVED"), *output));
    report.Set("file", *output);
    report.Set("slave_id", image.slaveId);
    return report.Finish(EExitCode::Success);
}

EExitCode RunWriteConfigAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    const auto input = OptionValue(options, kInputOption);
    if (!input) return report.Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "-i"));
    const bool dryRun = OptionGiven(options, kDryRunOption);
    EExitCode status = EExitCode::Success;
    const std::optional<SignatureKey> key = KeyOfOptions(action, false, status);
    if (status != EExitCode::Success) return status;
    // The file is read and checked before anything is connected.
    {
        const std::unique_ptr<CConfigurationData> probe = action.Configuration().Clone();
        if (!LoadConfiguration(*probe, *input))
            return report.Fail(EExitCode::LocalFileError, InputFileError(*input));
        if (const auto bad = FindInvalidValue(*probe))
            return report.Fail(EExitCode::UsageError,
                               FormatText(Tr("IDS_CONSOLE_FILE_VALUE_ERROR"), *input, bad->element, bad->value));
    }
    if (!dryRun && !MayCreate(*input)) return report.Fail(EExitCode::LocalFileError, FileError(*input));
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    CConfigurationData& c = action.Configuration();

    SDeviceImage device;
    bool ran = false;
    if (const auto failure = ReadImage(link, report, device, ran); failure || !ran)
        return ReadFailed(report, ran, failure.value_or(SDeviceFailure{}));
    std::optional<SWritePlan> plan = PlanOfFile(c, device, *input);
    if (!plan) return report.Fail(EExitCode::LocalFileError, InputFileError(*input));
    plan->key = key;
    ReportChanges(report, *plan);
    if (dryRun) return report.Finish(EExitCode::Success);

    // What the device held before, beside the file, so that the write can be undone.
    {
        const std::string backup = BackupPath(*input);
        const std::unique_ptr<CConfigurationData> before = c.Clone();
        StoreDeviceImage(device, *before);
        if (!SaveConfiguration(*before, backup)) return report.Fail(EExitCode::LocalFileError, FileError(backup));
        report.Line(FormatText(Tr("IDS_CONSOLE_BACKUP_SAVED"), backup));
        report.Set("backup", backup);
    }

    SWriteOutcome outcome;
    outcome.slave = link.Slave();
    ran = link.Run([&](const CEvent& stop) {
        outcome = WritePlan(link.Session(), link.Slave(), c, *plan, stop,
                            [&report](const std::string& step) { report.Progress(step); });
    });
    link.SetSlave(outcome.slave);
    report.ClearProgress();
    CJson written = CJson::Array();
    for (const EWritten block : outcome.written) {
        report.Line(FormatText(Tr("IDS_CONSOLE_BLOCK_WRITTEN"), WrittenTitle(block)));
        written.Push(WrittenId(block));
    }
    report.Set("written", std::move(written));
    if (outcome.networkChanged) {
        const std::uint32_t rate = BaudRateOfSpeedCode(plan->image.net.speedCode);
        report.Line(FormatText(Tr("IDS_CONSOLE_DEVICE_NOW_AT"), link.Slave(), rate));
        report.Set("device", CJson::Object().Set("address", link.Slave()).Set("speed", rate));
    }
    if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
    if (outcome.failure)
        return report.Fail(ExitCodeOf(*outcome.failure, false),
                           Tr("IDS_WRITE_ERROR") + ": " + FailureText(*outcome.failure));

    // Read back by the same rules, and compared with what the device should now give.
    SDeviceImage readBack;
    if (const auto failure = ReadImage(link, report, readBack, ran); failure || !ran)
        return ReadFailed(report, ran, failure.value_or(SDeviceFailure{}));
    const std::vector<SImageDifference> differences = CompareImages(ImageAsReadBack(plan->image), readBack);
    CJson list = CJson::Array();
    for (const SImageDifference& d : differences) {
        report.Line(DifferenceLine(d));
        list.Push(DifferenceJson(d, "written", "read"));
    }
    report.Set("differences", std::move(list));
    report.Set("verified", differences.empty());
    if (!differences.empty())
        return report.Fail(EExitCode::VerificationFailed, Tr("IDS_CONSOLE_VERIFY_FAILED"));
    report.Line(Tr("IDS_CONSOLE_VERIFY_OK"));
    return report.Finish(EExitCode::Success);
}

}  // namespace trv
