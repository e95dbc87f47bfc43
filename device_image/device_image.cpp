/*
 * Moves a device's configuration between the device, an in-memory image and the configuration
 * data. ReadDeviceImage fills an SDeviceImage block by block through the session, and
 * StoreDeviceImage copies such an image into the configuration, marking each block's device copy
 * valid. ImageToWrite goes the other way: it builds the image to write from the configuration and
 * takes from the last device image what the configuration does not hold. ImageAsReadBack predicts
 * what reading that image back would yield by passing its blocks through their register codecs and
 * the read rules.
 */
#include "device_image/device_image.h"

#include "device_image/image_fields.h"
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

// Encodes a record to its register words and decodes them again; when decoding yields nothing, the
// record is returned unchanged.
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

std::optional<SDeviceOutcome> ReadDeviceImage(CModBusHelper& session, std::uint8_t slave, const CEvent& stop,
                                              SDeviceImage& image, const ReadProgress& progress) {
    // On any failure the result is the session's last outcome, that of the request that failed.
    const auto failed = [&session] { return LastOutcomeOf(session); };
    for (std::uint16_t n = 0; n < kChannelCount; ++n) {
        // Progress is optional; channels are shown 1-based, so n 11 reports channel 12.
        if (progress) progress(FormatText(Tr("IDS_READING_CHANNEL"), n + 1));
        auto channel = ReadIndividualArchiveParameters(session, slave, n, &stop);
        if (!channel) return failed();
        // Blocks already read stay in the image when a later one fails, so the caller's image may
        // be partly filled.
        image.channels[n] = *channel;
    }
    if (progress) progress(Tr("IDS_CURRENT_DEVICE"));
    auto slaveId = GetSlaveId(session, slave, &stop);
    if (!slaveId) return failed();
    image.slaveId = *slaveId;
    // The firmware version is derived from the identification text just read, so it is only set
    // once this step succeeds.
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
    // The channel list is resized to the full count whatever it held before, and each channel's
    // copy is marked valid.
    c.channels.resize(kChannelCount);
    for (int n = 0; n < kChannelCount; ++n) {
        c.channels[static_cast<std::size_t>(n)] = ChannelDataOf(image.channels[static_cast<std::size_t>(n)]);
        c.ChannelCopyValid[static_cast<std::size_t>(n)] = true;
    }
    c.currentChannels.resize(kCurrentInputCount);
    for (int k = 0; k < kCurrentInputCount; ++k)
        c.currentChannels[static_cast<std::size_t>(k)] =
            CurrentInputDataOf(image.currents[static_cast<std::size_t>(k)]);
    c.CurrentParamsCopyValid = true;
    StoreCommonRecord(image.common, c);
    c.GlobalParamsCopyValid = true;
    c.schedule = image.schedule;
    c.ScheduleCopyValid = true;
    StoreNetRecord(image.net, c);
    c.NetParamsCopyValid = true;
}

SDeviceImage ImageToWrite(const CConfigurationData& c, const SDeviceImage& device) {
    SDeviceImage image;
    image.slaveId = device.slaveId;
    image.firmware = device.firmware;
    for (std::size_t n = 0; n < image.channels.size(); ++n) {
        // A configuration holding fewer channels than the device takes the rest from the device
        // image: with 10 channels, 10 to 63 come from the device. The channel number is always set
        // to the slot index.
        image.channels[n] = n < c.channels.size() ? ChannelRecordOf(c.channels[n]) : device.channels[n];
        image.channels[n].channelNumber = static_cast<std::uint16_t>(n);
    }
    for (std::size_t k = 0; k < image.currents.size(); ++k)
        image.currents[k] = k < c.currentChannels.size() ? CurrentInputRecordOf(c.currentChannels[k]) : device.currents[k];
    image.common = CommonRecordOf(c);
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
    image.net = NetRecordOf(c);
    return image;
}

SDeviceImage ImageAsReadBack(const SDeviceImage& written) {
    SDeviceImage image = written;
    const std::string pattern = Tr("IDS_CHANEL_NAME_PATTERN");
    for (std::size_t n = 0; n < image.channels.size(); ++n) {
        const auto channel = static_cast<std::uint16_t>(n);
        // Channel decoding needs the channel number, so it is captured here; the name rule then
        // runs on the decoded record with the current language's pattern.
        image.channels[n] = RoundTrip(written.channels[n], EncodeChannel,
                                      [channel](std::span<const std::uint16_t> w) { return DecodeChannel(w, channel); });
        ApplyChannelNameRule(image.channels[n], pattern);
    }
    image.currents = RoundTrip(written.currents, EncodeCurrentInputs, DecodeCurrentInputs);
    image.common = RoundTrip(written.common, EncodeGlobalArchiveParameters, DecodeGlobalArchiveParameters);
    // Archive texts have an encoding of their own, used only on firmware that keeps them;
    // otherwise the texts stay as the common record's round trip left them.
    if (HasArchiveTexts(written.firmware)) {
        const auto texts = EncodeArchiveTexts(written.common);
        DecodeArchiveTexts(texts, image.common);
    }
    // The read rules come after the round trip, so the clock correction and a time header holding
    // upper-half code page 1251 characters read back as a device read would give them.
    ApplyCommonReadRules(image.common);
    // The network block goes through no codec and stays as written.
    image.schedule = RoundTrip(written.schedule, EncodeSchedule, DecodeSchedule);
    return image;
}

}  // namespace trv
