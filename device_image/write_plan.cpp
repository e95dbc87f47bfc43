/*
 * Plans and performs the "Save all" write. PlanOfFile layers a file over the device's image and
 * diffs the result against the device. WritePlan writes only the blocks that differ, then always
 * the key if given, every channel and the current inputs. WriteNetwork moves the session and the
 * configuration to the new address and speed before later steps run. outcome.slave carries the
 * address forward to every later write.
 */
#include "device_image/write_plan.h"

#include <memory>

#include "link/bus_error.h"
#include "link/link_configuration.h"
#include "operations/link_configuration.h"
#include "protocol/session_operations.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The network parameters go to the old address; afterwards the session talks at the new speed and
// address. A write that runs into the time-out counts as done: the device may have switched
// before it answered. Any other failure keeps the old parameters.
bool WriteNetwork(CModBusHelper& session, CConfigurationData& c, const SNetParameters& net, const CEvent& stop,
                  SWriteOutcome& outcome) {
    // A failure counts as done only when the bus timed out and the modem reported nothing or a
    // time-out, and stop was not set. Any other failure is stored in the outcome and ends the
    // write.
    if (!WriteNetParameters(session, outcome.slave, net, &stop)) {
        const SDeviceFailure failure = LastOutcomeOf(session);
        const bool timedOut = failure.bus == BusError::Timeout &&
                              (failure.modem == ModemError::None || failure.modem == ModemError::Timeout);
        if (!timedOut || stop.IsSet()) {
            outcome.failure = failure;
            return false;
        }
    }
    outcome.written.push_back(EWritten::Network);
    outcome.networkChanged = true;
    // The port speed is copied only when connection_type is 1; otherwise the configuration keeps
    // its speed.
    if (c.connection_type == 1) c.port_speed = static_cast<std::int32_t>(net.speedCode);
    c.device_address = net.deviceAddress;
    c.call_delay = net.responseDelay;
    outcome.slave = static_cast<std::uint8_t>(net.deviceAddress);
    // This must follow the updates to c, because LinkConfigurationOf reads the new speed and
    // address from it.
    ConfigureLink(session, LinkConfigurationOf(c, true));
    return true;
}

}  // namespace

// The first three reuse BlockTitle, so progress lines and difference lines name those blocks
// alike.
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

std::optional<SWritePlan> PlanOfFile(const CConfigurationData& base, const SDeviceImage& device,
                                     const std::string& file) {
    // The clone keeps base unchanged. The device image is stored first, so whatever the file loads
    // overrides it.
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

SWriteOutcome WritePlan(CModBusHelper& session, std::uint8_t slave, CConfigurationData& c, const SWritePlan& plan,
                        const CEvent& stop, const WriteProgress& progress) {
    SWriteOutcome outcome;
    outcome.slave = slave;
    const auto show = [&progress](const std::string& step) {
        if (progress) progress(step);
    };
    // Records the session's last outcome on failure, or the block on success, and passes ok
    // through so a failure can end the write.
    const auto step = [&](bool ok, EWritten block) {
        if (!ok) outcome.failure = LastOutcomeOf(session);
        else outcome.written.push_back(block);
        return ok;
    };
    const SDeviceImage& image = plan.image;
    if (Differs(plan.changes, EImageBlock::Network)) {
        show(WrittenTitle(EWritten::Network));
        if (!WriteNetwork(session, c, image.net, stop, outcome)) return outcome;
    }
    // WriteNetwork may have changed outcome.slave. If the network block was not written, this is
    // still the caller's address.
    slave = outcome.slave;
    if (Differs(plan.changes, EImageBlock::Common)) {
        show(WrittenTitle(EWritten::Common));
        if (!step(WriteGlobalArchiveParameters(session, slave, image.common, &stop), EWritten::Common)) return outcome;
    }
    if (Differs(plan.changes, EImageBlock::Schedule)) {
        show(WrittenTitle(EWritten::Schedule));
        if (!step(WriteScheduleParameters(session, slave, image.schedule, &stop), EWritten::Schedule)) return outcome;
    }
    if (plan.key) {
        show(WrittenTitle(EWritten::Key));
        if (!step(WriteDigitalSignatureKey(session, slave, *plan.key, &stop), EWritten::Key)) return outcome;
    }
    // Every channel is written, whether it differs or not. The first failure ends the write
    // without recording Channels. channelNumber + 1 shows it 1-based.
    for (const SIndividualArchiveParameters& channel : image.channels) {
        show(FormatText(Tr("IDS_WRITING_CHANNEL"), channel.channelNumber + 1));
        if (!WriteIndividualArchiveParameters(session, slave, channel, &stop)) {
            outcome.failure = LastOutcomeOf(session);
            return outcome;
        }
    }
    outcome.written.push_back(EWritten::Channels);
    show(WrittenTitle(EWritten::CurrentInputs));
    // The result is not checked because this is the last step; step has already stored any failure
    // in the outcome.
    step(WriteCurrentChannelParameters(session, slave, image.currents, &stop), EWritten::CurrentInputs);
    return outcome;
}

}  // namespace trv
