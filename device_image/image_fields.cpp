#include "device_image/image_fields.h"

#include <charconv>
#include <utility>

#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;


template <typename T>
std::string Number(T value) {
    return std::to_string(value);
}

std::string Real(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Flag(bool value) { return value ? "1" : "0"; }

std::string Time(unsigned h, unsigned m, unsigned s) { return FormatText("%u:%u:%u", h, m, s); }

Fields NetworkFields(const SNetParameters& r) {
    return {{"port_speed", Number(r.speedCode)},
            {"device_address", Number(r.deviceAddress)},
            {"call_delay", Number(r.responseDelay)}};
}

Fields CommonFields(const SGlobalArchiveParameters& r) {
    return {{"port_speed_arch", Number(r.networkSpeedCode)},
            {"stop_bits_count", Number(r.stopBits)},
            {"parity", Number(r.parity)},
            {"device_address_arch", Number(r.networkAddress)},
            {"call_delay_arch", Number(r.networkResponseDelay)},
            {"mode", Number(r.mode)},
            {"polling_interval", Number(r.pollingPeriod)},
            {"archive_period", Number(r.archivingPeriod)},
            {"overflow_behavior", Number(r.cardOverflow)},
            {"clock_correction", Number(r.clockCorrection)},
            {"master_spy", Number(r.masterSpyTimeout)},
            {"digital_signature", Flag(r.lineSignatures)},
            {"error_log_suppression", Number(r.errorLogSuppression)},
            {"timeheader", r.timeHeader},
            {"no_data_text", r.noDataText},
            {"timeout_text", r.timeoutText},
            {"poll_error_text", r.pollErrorText}};
}

Fields ScheduleFields(const CArchivingScheduleParameters& s) {
    Fields fields = {{"continious", Flag(s.continuous)}};
    for (std::size_t k = 0; k < s.ranges.size(); ++k) {
        const SScheduleRange& r = s.ranges[k];
        const std::string prefix = "range" + std::to_string(k + 1) + "_";
        fields.emplace_back(prefix + "enabled", Flag(r.enabled));
        fields.emplace_back(prefix + "start", Time(r.startHour, r.startMinute, r.startSecond));
        fields.emplace_back(prefix + "end", Time(r.endHour, r.endMinute, r.endSecond));
    }
    return fields;
}

Fields ChannelFields(const SIndividualArchiveParameters& r) {
    return {{"archiving_state", Flag(r.archiving)},
            {"name", r.name},
            {"protocol", Number(r.protocol)},
            {"net_address", Number(r.networkAddress)},
            {"delay", Number(r.responseTimeout)},
            {"datatype", Number(r.dataType)},
            {"format_float_digits", Number(r.decimalPoint)},
            {"crash", Flag(r.archiveOnFailure)},
            {"bound", Real(r.archivingThreshold)},
            {"function", Number(r.modbusFunction)},
            {"register_address", Number(r.registerAddress)},
            {"chain", Number(r.chain)},
            {"address_length", Number(r.addressLength)},
            {"hash", Number(r.hash)},
            {"in_use", Flag(r.inUse)},
            {"index", Number(r.index)}};
}

Fields CurrentInputFields(const SCurrentChannelArchiveParameters& r) {
    return {{"meter_range", Number(r.meterRange)},
            {"filter", Number(r.filter)},
            {"min_phisical", Real(r.minPhysical)},
            {"max_phisical", Real(r.maxPhysical)}};
}

void Compare(EImageBlock block, int number, const Fields& before, const Fields& after,
             std::vector<SImageDifference>& out) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].second != after[i].second)
            out.push_back({block, number, before[i].first, before[i].second, after[i].second});
}

}  // namespace

std::vector<SImageDifference> CompareImages(const SDeviceImage& before, const SDeviceImage& after,
                                            bool withNetwork) {
    std::vector<SImageDifference> out;
    if (withNetwork) Compare(EImageBlock::Network, 0, NetworkFields(before.net), NetworkFields(after.net), out);
    Compare(EImageBlock::Common, 0, CommonFields(before.common), CommonFields(after.common), out);
    Compare(EImageBlock::Schedule, 0, ScheduleFields(before.schedule), ScheduleFields(after.schedule), out);
    for (std::size_t n = 0; n < before.channels.size(); ++n)
        Compare(EImageBlock::Channel, static_cast<int>(n + 1), ChannelFields(before.channels[n]),
                ChannelFields(after.channels[n]), out);
    for (std::size_t k = 0; k < before.currents.size(); ++k)
        Compare(EImageBlock::CurrentInput, static_cast<int>(k + 1), CurrentInputFields(before.currents[k]),
                CurrentInputFields(after.currents[k]), out);
    return out;
}

bool Differs(const std::vector<SImageDifference>& differences, EImageBlock block, int number) {
    for (const SImageDifference& d : differences)
        if (d.block == block && d.number == number) return true;
    return false;
}

const char* BlockId(EImageBlock block) {
    switch (block) {
        case EImageBlock::Network: return "network";
        case EImageBlock::Common: return "common";
        case EImageBlock::Schedule: return "schedule";
        case EImageBlock::Channel: return "channel";
        case EImageBlock::CurrentInput: return "current_input";
    }
    return "";
}

std::string BlockTitle(EImageBlock block, int number) {
    switch (block) {
        case EImageBlock::Network: return Tr("IDS_NETWORK_CONFIG_PARAMETERS");
        case EImageBlock::Common: return Tr("IDS_COMMON_PARAMETERS_HEADER");
        case EImageBlock::Schedule: return Tr("IDS_ARCH_BLOCK");
        case EImageBlock::Channel: return FormatText("%s %d", Tr("IDS_CHANEL_NAME_PATTERN"), number);
        case EImageBlock::CurrentInput: {
            static constexpr const char* kInputs[] = {"IDS_FIRST_INTRN_CH", "IDS_SECOND_INTRN_CH",
                                                      "IDS_THIRD_INTRN_CH", "IDS_FOURTH_INTRN_CH"};
            if (number < 1 || number > 4) return {};
            return Tr(kInputs[number - 1]);
        }
    }
    return {};
}

std::string DifferenceLine(const SImageDifference& d) {
    return BlockTitle(d.block, d.number) + ": " + d.field + ": " + d.before + " -> " + d.after;
}

}  // namespace trv
