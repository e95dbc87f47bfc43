// The service actions: info, set-clock, write-key, adjust.

#include <memory>

#include "app/command_line/device/actions.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/key_option.h"
#include "app/command_line/device/options.h"
#include "device_image/time_text.h"
#include "protocol/adjustment_text.h"
#include "protocol/firmware_version.h"
#include "protocol/session_operations.h"
#include "protocol/state_text.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The translated text of the key, then ": ", then the value.
std::string Labelled(std::string_view key, const std::string& value) { return Tr(key) + ": " + value; }

// The failure of the work, or a success with the done text.
EExitCode FinishWork(CDeviceAction& action, bool ran, const std::optional<SDeviceFailure>& failure) {
    CDeviceReport& report = action.Report();
    if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
    if (failure) return report.Fail(ExitCodeOf(*failure, false), FailureText(*failure));
    return report.Finish(EExitCode::Success);
}

// Each part stays empty until its read succeeded, so after a failure the parts read so far are
// still reported.
struct SDeviceInfo {
    std::optional<std::string> slaveId;
    std::unique_ptr<STrvState> state;
    std::unique_ptr<STrvDateTime> clock;
    std::unique_ptr<SCardStatus> card;
};

void ReportIdentity(CDeviceReport& report, const std::string& slaveId) {
    report.Line(Labelled("IDS_CURRENT_DEVICE", slaveId));
    report.Set("slave_id", slaveId);
    // A version of 0 means none was found in the slave id, and no version is reported. Otherwise
    // it counts hundredths: 105 prints "1.05" and 1210 prints "12.10".
    const std::uint32_t version = FirmwareVersionHundredths(slaveId);
    if (version == 0) return;
    const std::string text = FormatText("%u.%02u", version / 100, version % 100);
    report.Line(Labelled("IDS_VERSION", text));
    report.Set("firmware", text);
}

void ReportState(CDeviceReport& report, const STrvState& state) {
    report.Line(Labelled("IDS_LAST_START_CAUSE", StartCauseText(state.lastStartCause)));
    report.Line(Labelled("IDS_LAST_NET_ERR", std::to_string(state.lastNetworkError)));
    report.Line(Labelled("IDS_MEM_SIGNATURE", state.memorySignature));
    report.Line(Labelled("IDS_STATUS_FLAGS", StatusFlagsText(state.statusFlags)));
    CJson json = CJson::Object();
    json.Set("last_start_cause", state.lastStartCause);
    json.Set("last_start_cause_text", StartCauseText(state.lastStartCause));
    json.Set("last_network_error", state.lastNetworkError);
    json.Set("memory_signature", state.memorySignature);
    json.Set("status_flags", static_cast<unsigned>(state.statusFlags));
    json.Set("status_flags_text", StatusFlagsText(state.statusFlags));
    // Card presence as the state reports it, separate from the card status read later.
    json.Set("memory_card_present", IsMemoryCardPresent(state));
    report.Set("state", std::move(json));
}

void ReportCard(CDeviceReport& report, const SCardStatus& card) {
    CJson json = CJson::Object();
    // A card state of 0 means no card, and sizes are reported only for a card that is present.
    json.Set("present", card.cardState != 0);
    if (card.cardState == 0) {
        report.Line(Tr("IDS_NO_MEMORY_CARD"));
    } else {
        report.Line(FormatText(Tr("IDS_CONSOLE_CARD_SPACE"), std::to_string(card.totalSize),
                               std::to_string(card.freeSpace)));
        json.Set("total_bytes", card.totalSize);
        json.Set("free_bytes", card.freeSpace);
    }
    report.Set("card", std::move(json));
}

}  // namespace

EExitCode RunInfoAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    SDeviceInfo info;
    std::optional<SDeviceFailure> failure;
    // Run hands the work the stop event, which each read is given. It returns false when the work
    // was stopped.
    const bool ran = link.Run([&](const CEvent& stop) {
        CModBusHelper& s = link.Session();
        const std::uint8_t slave = link.Slave();
        // The first step that fails ends the work: a device that stopped answering would
        // otherwise cost a time-out per step.
        if (!(info.slaveId = GetSlaveId(s, slave, &stop)) || !(info.state = ReadTrvState(s, slave, &stop)) ||
            !(info.clock = ReadDateTime(s, slave, &stop)) || !(info.card = GetCardStatus(s, slave, &stop)))
            failure = LastOutcomeOf(s);
    });
    CDeviceReport& report = action.Report();
    // Everything read before a failure is still printed, and FinishWork decides the status
    // afterwards.
    if (info.slaveId) ReportIdentity(report, *info.slaveId);
    if (info.state) ReportState(report, *info.state);
    if (info.clock) {
        report.Line(Labelled("IDS_CONSOLE_DEVICE_CLOCK", DeviceTimeText(*info.clock)));
        report.Set("clock", DeviceTimeText(*info.clock));
    }
    if (info.card) ReportCard(report, *info.card);
    return FinishWork(action, ran, failure);
}

EExitCode RunSetClockAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    const auto text = OptionValue(options, kTimeOption);
    // Giving both options is a usage error found before connecting. Giving --now, or neither
    // option, writes the computer's time.
    if (text && OptionGiven(options, kNowOption))
        return report.Fail(EExitCode::UsageError,
                           FormatText(Tr("IDS_CONSOLE_OPTIONS_CONFLICT"), "--time", "--now"));
    std::optional<STrvDateTime> time;
    if (text) {
        time = ParseDeviceTime(*text);
        // A time text that does not parse fails before any connection is made.
        if (!time) return report.Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_TIME_ERROR"), *text));
    }
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    std::optional<SDeviceFailure> failure;
    // The computer's time is taken when the connection stands, so that it is not late by a dial.
    const STrvDateTime written = time ? *time : LocalTimeNow();
    const bool ran = link.Run([&](const CEvent& stop) {
        if (!WriteDateTime(link.Session(), link.Slave(), written, &stop)) failure = LastOutcomeOf(link.Session());
    });
    // The written time is reported only when the write succeeded and the run was not stopped.
    if (ran && !failure) {
        report.Line(FormatText(Tr("IDS_CONSOLE_CLOCK_SET"), DeviceTimeText(written)));
        report.Set("clock", DeviceTimeText(written));
    }
    return FinishWork(action, ran, failure);
}

EExitCode RunWriteKeyAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    EExitCode status = EExitCode::Success;
    // With required true, a missing key is a failure too. KeyOfOptions has already reported any
    // failure, so only its status is returned.
    const std::optional<SignatureKey> key = KeyOfOptions(action, true, status);
    if (!key) return status;
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    std::optional<SDeviceFailure> failure;
    const bool ran = link.Run([&](const CEvent& stop) {
        if (!WriteDigitalSignatureKey(link.Session(), link.Slave(), *key, &stop))
            failure = LastOutcomeOf(link.Session());
    });
    if (ran && !failure) {
        action.Report().Line(Tr("IDS_CONSOLE_KEY_WRITTEN"));
        action.Report().Set("key_written", true);
    }
    return FinishWork(action, ran, failure);
}

EExitCode RunAdjustAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    std::unique_ptr<SAdjustmentResult> result;
    std::optional<SDeviceFailure> failure;
    const bool ran = link.Run([&](const CEvent& stop) {
        if (!(result = AdjustCurrentChannels(link.Session(), link.Slave(), &stop))) failure = LastOutcomeOf(link.Session());
    });
    CDeviceReport& report = action.Report();
    // A cancel or a failure ends here, through FinishWork.
    if (!ran || failure || !result) return FinishWork(action, ran, failure);
    report.Line(AdjustmentResultText(*result));
    CJson json = CJson::Object();
    // The result code is stored as unsigned so that the JSON member is a plain number, next to its
    // text.
    json.Set("result_code", static_cast<unsigned>(result->resultCode));
    json.Set("result_text", AdjustmentResultCodeText(result->resultCode));
    json.Set("rms", result->rms);
    json.Set("value", result->value);
    report.Set("adjustment", std::move(json));
    // The device did the adjustment and says it failed: an error answer.
    return report.Finish(result->resultCode == 0 ? EExitCode::Success : EExitCode::DeviceError);
}

}  // namespace trv
