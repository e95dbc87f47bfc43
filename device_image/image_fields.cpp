/*
 * Moves a device image's blocks between the device's records and the configuration's form, and
 * turns two images into a list of differing fields. Each block has a constant table of fields, and
 * each field pairs an element name with a text function and two optional converters. The record
 * and store functions walk a table one way or the other. CompareImages renders both images through
 * the same tables (and ScheduleFields for the schedule), then matches fields by position.
 * BlockTitle and DifferenceLine turn the result into readable lines.
 */
#include "device_image/image_fields.h"

#include <charconv>
#include <type_traits>
#include <utility>

#include "platform/codepage.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// std::to_chars without a precision gives the shortest text that reads back to the same float, for
// example 0.1f becomes "0.1". 32 characters hold any float in this form.
std::string Real(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The parts are not zero-padded, so 9, 5, 0 gives "9:5:0". The schedule differences show times in
// this form.
std::string Time(unsigned h, unsigned m, unsigned s) { return FormatText("%u:%u:%u", h, m, s); }

// How a value of one side becomes the other's.
enum class EFieldRule {
    Plain,        // numbers cast, texts copied; a number is "on" when it is not 0
    OnWhenOne,    // a number is "on" only when it is 1
    ChannelName,  // at most kChannelNameMaxChars characters go to the device
};

// The branch is chosen at compile time from the two types. A bool target uses the rule: the number
// 2 is on under Plain and off under OnWhenOne. A bool source becomes 1 or 0. A string target under
// ChannelName is cut with Utf8Prefix, in both directions. Any other pair is a static_cast, which
// can narrow the value.
template <typename To, typename From>
To Converted(const From& value, EFieldRule rule) {
    if constexpr (std::is_same_v<To, bool>) {
        return rule == EFieldRule::OnWhenOne ? value == 1 : value != 0;
    } else if constexpr (std::is_same_v<From, bool>) {
        return static_cast<To>(value ? 1 : 0);
    } else if constexpr (std::is_same_v<To, std::string>) {
        return rule == EFieldRule::ChannelName ? Utf8Prefix(value, kChannelNameMaxChars) : value;
    } else {
        return static_cast<To>(value);
    }
}

// A device value as the differences show it: numbers decimal, flags 1 or 0, real numbers in
// their shortest exact form.
template <typename T>
std::string FieldText(const T& value) {
    // Types not named here go through std::to_string. Small integer types are promoted by it, so
    // they print as decimal numbers, not as characters.
    if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
    else if constexpr (std::is_same_v<T, float>) return Real(value);
    else if constexpr (std::is_same_v<T, std::string>) return value;
    else return std::to_string(value);
}

// Splits a pointer-to-member type into its class and its member type, so Bound can infer both
// sides and their value types from the member pointers alone. The primary template has no body, so
// anything other than a data-member pointer fails to compile.
template <typename M>
struct SMemberOf;
template <typename Owner, typename T>
struct SMemberOf<T Owner::*> {
    using Class = Owner;
    using Type = T;
};

// One field: its element name, its text, and its way between the record R and the
// configuration's form C (none for a field only the device keeps).
template <typename R, typename C>
struct SImageField {
    // The configuration file's element name; it is also the field name a difference carries.
    const char* element;
    // Renders the record's member with FieldText; CompareImages compares these texts.
    std::string (*text)(const R&);
    // Null for a device-only field. IntoRecord and IntoConfiguration skip a null converter, so the
    // member keeps its default.
    void (*toRecord)(const C&, R&);
    void (*toConfiguration)(const R&, C&);
};

// The member pointers are template arguments, so the lambdas capture nothing and decay to plain
// function pointers. That lets the tables be constexpr. The same rule is applied in both
// directions.
template <auto RecordMember, auto ConfigurationMember, EFieldRule rule = EFieldRule::Plain>
constexpr auto Bound(const char* element) {
    using R = typename SMemberOf<decltype(RecordMember)>::Class;
    using C = typename SMemberOf<decltype(ConfigurationMember)>::Class;
    using RecordValue = typename SMemberOf<decltype(RecordMember)>::Type;
    using ConfigurationValue = typename SMemberOf<decltype(ConfigurationMember)>::Type;
    return SImageField<R, C>{
        element, [](const R& r) { return FieldText(r.*RecordMember); },
        [](const C& c, R& r) { r.*RecordMember = Converted<RecordValue>(c.*ConfigurationMember, rule); },
        [](const R& r, C& c) { c.*ConfigurationMember = Converted<ConfigurationValue>(r.*RecordMember, rule); }};
}

// C has to be given explicitly because there is no configuration member to infer it from. The
// field still takes part in comparisons through its text.
template <auto RecordMember, typename C>
constexpr auto DeviceOnly(const char* element) {
    using R = typename SMemberOf<decltype(RecordMember)>::Class;
    return SImageField<R, C>{element, [](const R& r) { return FieldText(r.*RecordMember); }, nullptr, nullptr};
}

using Net = SNetParameters;
using Common = SGlobalArchiveParameters;
using Channel = SIndividualArchiveParameters;
using Input = SCurrentChannelArchiveParameters;
using C = CConfigurationData;

// The tables, in the order of configuration files.
constexpr SImageField<Net, C> kNetworkFields[] = {
    Bound<&Net::speedCode, &C::port_speed>("port_speed"),
    Bound<&Net::deviceAddress, &C::device_address>("device_address"),
    Bound<&Net::responseDelay, &C::call_delay>("call_delay"),
};

// Fields are compared in this order, so it is also the order of the common block's differences.
constexpr SImageField<Common, C> kCommonFields[] = {
    Bound<&Common::networkSpeedCode, &C::port_speed_arch>("port_speed_arch"),
    Bound<&Common::stopBits, &C::stop_bits_count>("stop_bits_count"),
    Bound<&Common::parity, &C::parity>("parity"),
    Bound<&Common::networkAddress, &C::device_address_arch>("device_address_arch"),
    Bound<&Common::networkResponseDelay, &C::call_delay_arch>("call_delay_arch"),
    Bound<&Common::mode, &C::mode>("mode"),
    Bound<&Common::pollingPeriod, &C::polling_interval>("polling_interval"),
    Bound<&Common::archivingPeriod, &C::archive_period>("archive_period"),
    Bound<&Common::cardOverflow, &C::overflow_behavior>("overflow_behavior"),
    Bound<&Common::clockCorrection, &C::clock_correction>("clock_correction"),
    Bound<&Common::masterSpyTimeout, &C::master_spy>("master_spy"),
    Bound<&Common::lineSignatures, &C::digital_signature>("digital_signature"),
    Bound<&Common::errorLogSuppression, &C::errorLogSuppression>("error_log_suppression"),
    Bound<&Common::timeHeader, &C::timeheader>("timeheader"),
    // The archive texts come from the current language, never from a file.
    DeviceOnly<&Common::noDataText, C>("no_data_text"),
    DeviceOnly<&Common::timeoutText, C>("timeout_text"),
    DeviceOnly<&Common::pollErrorText, C>("poll_error_text"),
};

// archiving_state and crash use OnWhenOne in both directions, so a configuration value of 2 reads
// as off. Coming back from the record, the value is again set through Converted. The name is cut
// by the ChannelName rule.
constexpr SImageField<Channel, CChanelData> kChannelFields[] = {
    Bound<&Channel::archiving, &CChanelData::archiving_state, EFieldRule::OnWhenOne>("archiving_state"),
    Bound<&Channel::name, &CChanelData::name, EFieldRule::ChannelName>("name"),
    Bound<&Channel::protocol, &CChanelData::protocol>("protocol"),
    Bound<&Channel::networkAddress, &CChanelData::net_address>("net_address"),
    Bound<&Channel::responseTimeout, &CChanelData::delay>("delay"),
    Bound<&Channel::dataType, &CChanelData::datatype>("datatype"),
    Bound<&Channel::decimalPoint, &CChanelData::format_float_digits>("format_float_digits"),
    Bound<&Channel::archiveOnFailure, &CChanelData::crash, EFieldRule::OnWhenOne>("crash"),
    Bound<&Channel::archivingThreshold, &CChanelData::bound>("bound"),
    Bound<&Channel::modbusFunction, &CChanelData::function>("function"),
    Bound<&Channel::registerAddress, &CChanelData::register_address>("register_address"),
    Bound<&Channel::chain, &CChanelData::chain>("chain"),
    Bound<&Channel::addressLength, &CChanelData::address_length>("address_length"),
    Bound<&Channel::hash, &CChanelData::hash>("hash"),
    Bound<&Channel::inUse, &CChanelData::in_use>("in_use"),
    Bound<&Channel::index, &CChanelData::index>("index"),
};

constexpr SImageField<Input, CCurrentChannelData> kCurrentInputFields[] = {
    Bound<&Input::meterRange, &CCurrentChannelData::meter_range>("meter_range"),
    Bound<&Input::filter, &CCurrentChannelData::filter>("filter"),
    Bound<&Input::minPhysical, &CCurrentChannelData::min_phisical>("min_phisical"),
    Bound<&Input::maxPhysical, &CCurrentChannelData::max_phisical>("max_phisical"),
};

// Gives one pair per table entry, in table order. Two records of the same type therefore give
// lists of equal length that line up index by index, and Compare relies on that.
template <typename R, typename C2, std::size_t N>
Fields TextsOf(const SImageField<R, C2> (&table)[N], const R& record) {
    Fields fields;
    for (const auto& field : table) fields.emplace_back(field.element, field.text(record));
    return fields;
}

// Only members named in the table are set. A default-constructed record keeps its defaults
// everywhere else.
template <typename R, typename C2, std::size_t N>
void IntoRecord(const SImageField<R, C2> (&table)[N], const C2& from, R& record) {
    for (const auto& field : table)
        if (field.toRecord) field.toRecord(from, record);
}

template <typename R, typename C2, std::size_t N>
void IntoConfiguration(const SImageField<R, C2> (&table)[N], const R& record, C2& to) {
    for (const auto& field : table)
        if (field.toConfiguration) field.toConfiguration(record, to);
}

// Fields are "continious", then for each range k counted from 1: rangek_enabled, rangek_start and
// rangek_end. For example, the first range gives "range1_start". The length of the list grows with
// ranges.size().
Fields ScheduleFields(const CArchivingScheduleParameters& s) {
    Fields fields = {{"continious", FieldText(s.continuous)}};
    for (std::size_t k = 0; k < s.ranges.size(); ++k) {
        const SScheduleRange& r = s.ranges[k];
        const std::string prefix = "range" + std::to_string(k + 1) + "_";
        fields.emplace_back(prefix + "enabled", FieldText(r.enabled));
        fields.emplace_back(prefix + "start", Time(r.startHour, r.startMinute, r.startSecond));
        fields.emplace_back(prefix + "end", Time(r.endHour, r.endMinute, r.endSecond));
    }
    return fields;
}

// Fields are matched by position, not by name, and the field name is taken from before. Only the
// shorter list's length is compared, so entries that only one side has give no difference.
void Compare(EImageBlock block, int number, const Fields& before, const Fields& after,
             std::vector<SImageDifference>& out) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].second != after[i].second)
            out.push_back({block, number, before[i].first, before[i].second, after[i].second});
}

}  // namespace

// Each of these thin wrappers starts from a default-constructed target and lets the block's table
// set what it names.
SNetParameters NetRecordOf(const CConfigurationData& configuration) {
    SNetParameters record;
    IntoRecord(kNetworkFields, configuration, record);
    return record;
}

void StoreNetRecord(const SNetParameters& record, CConfigurationData& configuration) {
    IntoConfiguration(kNetworkFields, record, configuration);
}

SGlobalArchiveParameters CommonRecordOf(const CConfigurationData& configuration) {
    SGlobalArchiveParameters record;
    IntoRecord(kCommonFields, configuration, record);
    return record;
}

void StoreCommonRecord(const SGlobalArchiveParameters& record, CConfigurationData& configuration) {
    IntoConfiguration(kCommonFields, record, configuration);
}

SIndividualArchiveParameters ChannelRecordOf(const CChanelData& channel) {
    SIndividualArchiveParameters record;
    IntoRecord(kChannelFields, channel, record);
    return record;
}

// Members outside kChannelFields, such as parameterNameKnown, keep the value CChanelData gets on
// construction.
CChanelData ChannelDataOf(const SIndividualArchiveParameters& record) {
    CChanelData channel;
    IntoConfiguration(kChannelFields, record, channel);
    return channel;
}

SCurrentChannelArchiveParameters CurrentInputRecordOf(const CCurrentChannelData& input) {
    SCurrentChannelArchiveParameters record;
    IntoRecord(kCurrentInputFields, input, record);
    return record;
}

CCurrentChannelData CurrentInputDataOf(const SCurrentChannelArchiveParameters& record) {
    CCurrentChannelData input;
    IntoConfiguration(kCurrentInputFields, record, input);
    return input;
}

// Channels and current inputs are counted from before, and each is indexed in after as well. after
// must therefore hold at least as many of each. Numbers are 1-based: channels[0] is reported as
// number 1.
std::vector<SImageDifference> CompareImages(const SDeviceImage& before, const SDeviceImage& after,
                                            bool withNetwork) {
    std::vector<SImageDifference> out;
    if (withNetwork)
        Compare(EImageBlock::Network, 0, TextsOf(kNetworkFields, before.net), TextsOf(kNetworkFields, after.net), out);
    Compare(EImageBlock::Common, 0, TextsOf(kCommonFields, before.common), TextsOf(kCommonFields, after.common), out);
    Compare(EImageBlock::Schedule, 0, ScheduleFields(before.schedule), ScheduleFields(after.schedule), out);
    for (std::size_t n = 0; n < before.channels.size(); ++n)
        Compare(EImageBlock::Channel, static_cast<int>(n + 1), TextsOf(kChannelFields, before.channels[n]),
                TextsOf(kChannelFields, after.channels[n]), out);
    for (std::size_t k = 0; k < before.currents.size(); ++k)
        Compare(EImageBlock::CurrentInput, static_cast<int>(k + 1), TextsOf(kCurrentInputFields, before.currents[k]),
                TextsOf(kCurrentInputFields, after.currents[k]), out);
    return out;
}

// A linear scan over all differences. number 0 matches the blocks that have no number.
bool Differs(const std::vector<SImageDifference>& differences, EImageBlock block, int number) {
    for (const SImageDifference& d : differences)
        if (d.block == block && d.number == number) return true;
    return false;
}

// A value outside the enumerators falls through to the empty string.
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

// A channel title is the localized pattern followed by the number, for example pattern plus 12
// gives "<pattern> 12". A current input must be numbered 1 to 4, which indexes kInputs from 0. Any
// other number gives an empty title.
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

// For example: "<title>: bound: 0 -> 1.5", with before on the left and after on the right.
std::string DifferenceLine(const SImageDifference& d) {
    return BlockTitle(d.block, d.number) + ": " + d.field + ": " + d.before + " -> " + d.after;
}

}  // namespace trv
