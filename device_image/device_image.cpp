#include "device_image/device_image.h"

#include "platform/codepage.h"
#include "protocol/archive_texts_codec.h"
#include "protocol/channel_codec.h"
#include "protocol/channel_name_rule.h"
#include "protocol/current_inputs_codec.h"
#include "protocol/firmware_version.h"
#include "protocol/global_archive_codec.h"
#include "protocol/schedule_codec.h"
#include "protocol/session_operations.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

SGlobalArchiveParameters CommonOfConfiguration(const CConfigurationData& c) {
    SGlobalArchiveParameters r;
    r.networkSpeedCode = static_cast<std::uint32_t>(c.port_speed_arch);
    r.stopBits = c.stop_bits_count;
    r.parity = static_cast<std::uint32_t>(c.parity);
    r.networkAddress = c.device_address_arch;
    r.networkResponseDelay = c.call_delay_arch;
    r.mode = static_cast<std::uint32_t>(c.mode);
    r.pollingPeriod = c.polling_interval;
    r.archivingPeriod = c.archive_period;
    r.cardOverflow = static_cast<std::uint32_t>(c.overflow_behavior);
    r.clockCorrection = static_cast<std::int16_t>(c.clock_correction);
    r.masterSpyTimeout = c.master_spy;
    r.lineSignatures = c.digital_signature != 0;
    r.errorLogSuppression = c.errorLogSuppression;
    r.timeHeader = c.timeheader;
    return r;
}

void StoreCommon(const SGlobalArchiveParameters& r, CConfigurationData& c) {
    c.port_speed_arch = static_cast<std::int32_t>(r.networkSpeedCode);
    c.stop_bits_count = static_cast<std::uint16_t>(r.stopBits);
    c.parity = static_cast<std::int32_t>(r.parity);
    c.device_address_arch = r.networkAddress;
    c.call_delay_arch = r.networkResponseDelay;
    c.mode = static_cast<std::int32_t>(r.mode);
    c.polling_interval = r.pollingPeriod;
    c.archive_period = r.archivingPeriod;
    c.overflow_behavior = static_cast<std::int32_t>(r.cardOverflow);
    c.clock_correction = r.clockCorrection;
    c.master_spy = r.masterSpyTimeout;
    c.digital_signature = r.lineSignatures ? 1 : 0;
    c.errorLogSuppression = r.errorLogSuppression;
    c.timeheader = r.timeHeader;
}

template <typename Record, typename Encode, typename Decode>
Record RoundTrip(const Record& record, Encode encode, Decode decode) {
    const auto words = encode(record);
    return decode(std::span<const std::uint16_t>(words)).value_or(record);
}

}  // namespace

void ApplyCommonReadRules(SGlobalArchiveParameters& record) {
    record.clockCorrection = 0;
    if (ContainsCp1251UpperHalf(record.timeHeader)) record.timeHeader = Tr("IDS_EDIT_CLOCK_HEADER");
}

std::optional<SDeviceFailure> ReadDeviceImage(CModBusHelper& session, std::uint8_t slave, const CEvent& stop,
                                              SDeviceImage& image, const ReadProgress& progress) {
    const auto failed = [&session] { return LastFailureOf(session); };
    for (std::uint16_t n = 0; n < kChannelCount; ++n) {
        if (progress) progress(FormatText(Tr("IDS_READING_CHANNEL"), n + 1));
        auto channel = ReadIndividualArchiveParameters(session, slave, n, &stop);
        if (!channel) return failed();
        image.channels[n] = *channel;
    }
    if (progress) progress(Tr("IDS_CURRENT_DEVICE"));
    auto slaveId = GetSlaveId(session, slave, &stop);
    if (!slaveId) return failed();
    image.slaveId = *slaveId;
    image.firmware = FirmwareVersionHundredths(image.slaveId);

    if (progress) progress(Tr("IDS_CURRENT_INPUT_CONFIGURATION"));
    auto currents = ReadCurrentChannelParameters(session, slave, &stop);
    if (!currents) return failed();
    image.currents = *currents;

    if (progress) progress(Tr("IDS_COMMON_PARAMETERS_HEADER"));
    auto common = ReadGlobalArchiveParameters(session, slave, &stop);
    // A record whose identification or texts could not be read counts as failed.
    if (!common || session.LastOperationFailed()) return failed();
    ApplyCommonReadRules(*common);
    image.common = *common;

    if (progress) progress(Tr("IDS_ARCH_BLOCK"));
    if (!ReadScheduleParameters(session, slave, image.schedule, &stop)) return failed();

    if (progress) progress(Tr("IDS_NETWORK_CONFIG_PARAMETERS"));
    auto net = ReadNetParameters(session, slave, &stop);
    if (!net) return failed();
    image.net = *net;
    return std::nullopt;
}

void StoreDeviceImage(const SDeviceImage& image, CConfigurationData& c) {
    c.channels.resize(kChannelCount);
    for (int n = 0; n < kChannelCount; ++n) {
        c.channels[static_cast<std::size_t>(n)] = CChanelData::FromDeviceRecord(image.channels[static_cast<std::size_t>(n)]);
        c.ChannelCopyValid[static_cast<std::size_t>(n)] = true;
    }
    c.currentChannels.resize(kCurrentInputCount);
    for (int k = 0; k < kCurrentInputCount; ++k)
        c.currentChannels[static_cast<std::size_t>(k)] =
            CCurrentChannelData::FromDeviceRecord(image.currents[static_cast<std::size_t>(k)]);
    c.CurrentParamsCopyValid = true;
    StoreCommon(image.common, c);
    c.GlobalParamsCopyValid = true;
    c.schedule = image.schedule;
    c.ScheduleCopyValid = true;
    c.port_speed = static_cast<std::int32_t>(image.net.speedCode);
    c.device_address = image.net.deviceAddress;
    c.call_delay = image.net.responseDelay;
    c.NetParamsCopyValid = true;
}

SDeviceImage ImageToWrite(const CConfigurationData& c, const SDeviceImage& device) {
    SDeviceImage image;
    image.slaveId = device.slaveId;
    image.firmware = device.firmware;
    for (std::size_t n = 0; n < image.channels.size(); ++n) {
        image.channels[n] = n < c.channels.size() ? c.channels[n].ToDeviceRecord() : device.channels[n];
        image.channels[n].channelNumber = static_cast<std::uint16_t>(n);
    }
    for (std::size_t k = 0; k < image.currents.size(); ++k)
        image.currents[k] = k < c.currentChannels.size() ? c.currentChannels[k].ToDeviceRecord() : device.currents[k];
    image.common = CommonOfConfiguration(c);
    image.common.errorLogSuppression = device.common.errorLogSuppression;
    if (HasArchiveTexts(device.firmware)) {
        image.common.noDataText = Tr("IDS_NO_DEVICE_DATA");
        image.common.timeoutText = Tr("IDS_DEVICE_TIMEOUT_ERR");
        image.common.pollErrorText = Tr("IDS_DEVICE_POLL_ERR");
    } else {
        // Older firmware keeps no texts, the time header among them: nothing to compare it with.
        image.common.timeHeader = device.common.timeHeader;
    }
    image.schedule = c.schedule;
    for (SScheduleRange& range : image.schedule.ranges) range.startSecond = range.endSecond = 0;
    image.net.speedCode = static_cast<std::uint32_t>(c.port_speed);
    image.net.deviceAddress = c.device_address;
    image.net.responseDelay = c.call_delay;
    return image;
}

SDeviceImage ImageAsReadBack(const SDeviceImage& written) {
    SDeviceImage image = written;
    const std::string pattern = Tr("IDS_CHANEL_NAME_PATTERN");
    for (std::size_t n = 0; n < image.channels.size(); ++n) {
        const auto channel = static_cast<std::uint16_t>(n);
        image.channels[n] = RoundTrip(written.channels[n], EncodeChannel,
                                      [channel](std::span<const std::uint16_t> w) { return DecodeChannel(w, channel); });
        ApplyChannelNameRule(image.channels[n], pattern);
    }
    image.currents = RoundTrip(written.currents, EncodeCurrentInputs, DecodeCurrentInputs);
    image.common = RoundTrip(written.common, EncodeGlobalArchiveParameters, DecodeGlobalArchiveParameters);
    if (HasArchiveTexts(written.firmware)) {
        const auto texts = EncodeArchiveTexts(written.common);
        DecodeArchiveTexts(texts, image.common);
    }
    ApplyCommonReadRules(image.common);
    image.schedule = RoundTrip(written.schedule, EncodeSchedule, DecodeSchedule);
    return image;
}

}  // namespace trv
