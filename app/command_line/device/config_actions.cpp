// The configuration actions: read-config (the window's "Read all" into a configuration file) and
// write-config (a configuration file through the window's "Save all", then read back and checked).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/command_line/device/actions.h"
#include "app/command_line/device/config_check.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/image.h"
#include "app/command_line/device/image_fields.h"
#include "app/command_line/device/key_option.h"
#include "app/command_line/device/options.h"
#include "link/bus_error.h"
#include "link/link_configuration.h"
#include "operations/link_configuration.h"
#include "platform/paths.h"
#include "protocol/session_operations.h"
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

// ---- write-config ----

enum class EWritten { Network, Common, Schedule, Key, Channels, CurrentInputs };

std::string WrittenTitle(EWritten block) {
    switch (block) {
        case EWritten::Network: return BlockTitle(EImageBlock::Network, 0);
        case EWritten::Common: return BlockTitle(EImageBlock::Common, 0);
        case EWritten::Schedule: return BlockTitle(EImageBlock::Schedule, 0);
        case EWritten::Key: return Tr("IDS_DIGITAL_SIGN_HEADER");
        case EWritten::Channels: return Tr("IDS_CONSOLE_ARCHIVE_CHANNELS");
        case EWritten::CurrentInputs: return Tr("IDS_CURRENT_INPUT_CONFIGURATION");
    }
    return {};
}

const char* WrittenId(EWritten block) {
    switch (block) {
        case EWritten::Network: return "network";
        case EWritten::Common: return "common";
        case EWritten::Schedule: return "schedule";
        case EWritten::Key: return "key";
        case EWritten::Channels: return "channels";
        case EWritten::CurrentInputs: return "current_inputs";
    }
    return "";
}

struct SWritePlan {
    SDeviceImage image;                         // what goes to the device
    std::vector<SImageDifference> changes;     // the device against the image
    std::optional<SignatureKey> key;
};

struct SWriteOutcome {
    std::vector<EWritten> written;
    std::optional<SDeviceFailure> failure;
    bool networkChanged = false;
};

// The network parameters go to the old address; afterwards the session talks at the new speed and
// address. A write that runs into the time-out counts as done: the device may have switched
// before it answered. Any other failure keeps the old parameters.
bool WriteNetwork(CDeviceLink& link, CConfigurationData& c, const SNetParameters& net, const CEvent& stop,
                  SWriteOutcome& outcome) {
    CModBusHelper& session = link.Session();
    if (!WriteNetParameters(session, link.Slave(), net, &stop)) {
        const SDeviceFailure failure = LastFailureOf(session);
        const bool timedOut = failure.bus == BusError::Timeout &&
                              (failure.modem == ModemError::None || failure.modem == ModemError::Timeout);
        if (!timedOut || stop.IsSet()) {
            outcome.failure = failure;
            return false;
        }
    }
    outcome.written.push_back(EWritten::Network);
    outcome.networkChanged = true;
    if (c.connection_type == 1) c.port_speed = static_cast<std::int32_t>(net.speedCode);
    c.device_address = net.deviceAddress;
    c.call_delay = net.responseDelay;
    link.SetSlave(static_cast<std::uint8_t>(net.deviceAddress));
    ConfigureLink(session, LinkConfigurationOf(c, true));
    return true;
}

// "Save all" in its order: network parameters, common parameters, schedule, key, channels,
// current inputs. The first failure ends it.
SWriteOutcome WritePlan(CDeviceLink& link, CDeviceReport& report, CConfigurationData& c, const SWritePlan& plan,
                        const CEvent& stop) {
    SWriteOutcome outcome;
    CModBusHelper& session = link.Session();
    const auto step = [&](bool ok, EWritten block) {
        if (!ok) outcome.failure = LastFailureOf(session);
        else outcome.written.push_back(block);
        return ok;
    };
    const SDeviceImage& image = plan.image;
    if (Differs(plan.changes, EImageBlock::Network)) {
        report.Progress(WrittenTitle(EWritten::Network));
        if (!WriteNetwork(link, c, image.net, stop, outcome)) return outcome;
    }
    const std::uint8_t slave = link.Slave();
    if (Differs(plan.changes, EImageBlock::Common)) {
        report.Progress(WrittenTitle(EWritten::Common));
        if (!step(WriteGlobalArchiveParameters(session, slave, image.common, &stop), EWritten::Common)) return outcome;
    }
    if (Differs(plan.changes, EImageBlock::Schedule)) {
        report.Progress(WrittenTitle(EWritten::Schedule));
        if (!step(WriteScheduleParameters(session, slave, image.schedule, &stop), EWritten::Schedule)) return outcome;
    }
    if (plan.key) {
        report.Progress(WrittenTitle(EWritten::Key));
        if (!step(WriteDigitalSignatureKey(session, slave, *plan.key, &stop), EWritten::Key)) return outcome;
    }
    for (const SIndividualArchiveParameters& channel : image.channels) {
        report.Progress(FormatText(Tr("IDS_WRITING_CHANNEL"), channel.channelNumber + 1));
        if (!WriteIndividualArchiveParameters(session, slave, channel, &stop)) {
            outcome.failure = LastFailureOf(session);
            return outcome;
        }
    }
    outcome.written.push_back(EWritten::Channels);
    report.Progress(WrittenTitle(EWritten::CurrentInputs));
    step(WriteCurrentChannelParameters(session, slave, image.currents, &stop), EWritten::CurrentInputs);
    return outcome;
}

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

// The plan for a loaded file: the device copy cloned, the file loaded over it (so that what the
// file does not hold is the device's, as in the window after its automatic "Read all"), and the
// pages' collection rules applied.
std::optional<SWritePlan> PlanOfFile(const CConfigurationData& base, const SDeviceImage& device,
                                     const std::string& file) {
    const std::unique_ptr<CConfigurationData> loaded = base.Clone();
    StoreDeviceImage(device, *loaded);
    if (!LoadConfiguration(*loaded, file)) return std::nullopt;
    SWritePlan plan;
    plan.image = ImageToWrite(*loaded, device);
    // Over a modem the speed list is disabled: the device keeps the speed it has.
    if (base.connection_type != 1) plan.image.net.speedCode = device.net.speedCode;
    plan.changes = CompareImages(device, plan.image);
    return plan;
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
    ran = link.Run([&](const CEvent& stop) { outcome = WritePlan(link, report, c, *plan, stop); });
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
