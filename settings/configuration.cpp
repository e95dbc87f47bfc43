/*
 * Holds the program's settings: a record with defaults, a process-wide instance created on first
 * use behind a mutex, and its saving to and loading from XML. Saving writes the scalar fields, one
 * element per channel and per current input, then the schedule and the synchronization settings,
 * under a "config" element. Loading reads the same shapes back but changes only values whose
 * elements are present, so a file lacking something leaves the record's current value. Tables of
 * element names and member pointers drive both directions for the plain fields.
 */
#include "settings/configuration.h"

#include <cerrno>
#include <mutex>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "settings/configuration_file.h"
#include "settings/localization.h"
#include "settings/value_text.h"
#include "settings/xml.h"

namespace trv {

// ---------------------------------------------------------------------------------------------
// The object

CConfigurationData::CConfigurationData() { SetDefaults(); }

// A copy through the copy constructor. Paired with Restore, it lets a caller snapshot settings
// before editing and put them back.
std::unique_ptr<CConfigurationData> CConfigurationData::Clone() const {
    return std::unique_ptr<CConfigurationData>(new CConfigurationData(*this));
}

// Plain copy assignment: every member, channels and schedule included, is replaced.
void CConfigurationData::Restore(const CConfigurationData& saved) { *this = saved; }

// Several defaults come from the localization, so they depend on the language current when this
// runs.
void CConfigurationData::SetDefaults() {
    CLocalization* texts = GetLocalization();
    language.clear();
    prev_language.clear();
    com_port = "COM1";
    connection_type = 1;
    port_speed = 3;
    device_address = 16;
    call_delay = 1;
    phone_number.clear();
    modem_delay = 1000;
    modem_baud_rate = 3;
    port_speed_arch = 3;
    device_address_arch = 16;
    call_delay_arch = 1;
    stop_bits_count = 0;
    parity = 0;
    mode = 0;
    polling_interval = 1000;
    archive_period = 10;
    overflow_behavior = 0;
    clock_correction = 0;
    master_spy = 0;
    digital_signature = 0;
    operational_data_read_interval = 10000;
    modem_repeat_count = 4;
    timeheader = texts->GetText("IDS_TIME_HEADER", 285);

    const std::string pattern = texts->GetText("IDS_CHANEL_NAME_PATTERN", 254);
    channels.assign(kChannelCount, CChanelData());
    // Names are numbered from 1: channel 0 gets the pattern, a space and "1".
    for (int i = 0; i < kChannelCount; ++i) channels[i].name = pattern + " " + std::to_string(i + 1);
    currentChannels.assign(kCurrentInputCount, CCurrentChannelData());
    schedule = CArchivingScheduleParameters();
    synchronization = SSynchronizationSettings();
}

// An unknown baud rate leaves port_speed unchanged and returns false.
bool CConfigurationData::SetPortSpeedFromBaudRate(std::uint32_t baudRate) {
    const int code = SpeedCodeOfBaudRate(baudRate);
    if (code < 0) return false;
    port_speed = code;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The process-wide instance

namespace {

std::mutex g_configurationLock;
// Owned here and deleted by SetConfiguration and DestroyConfiguration.
CConfigurationData* g_configuration = nullptr;

}  // namespace

// Creates a defaults-filled instance on first call. The mutex guards only creation and swapping,
// not the object's members.
CConfigurationData* GetConfiguration() {
    std::lock_guard lock(g_configurationLock);
    if (!g_configuration) g_configuration = new CConfigurationData();
    return g_configuration;
}

// Deletes the previous instance, so pointers obtained earlier from GetConfiguration must not be
// used after this call.
void SetConfiguration(std::unique_ptr<CConfigurationData> configuration) {
    std::lock_guard lock(g_configurationLock);
    delete g_configuration;
    g_configuration = configuration.release();
}

// A later GetConfiguration creates a fresh defaults-filled instance.
void DestroyConfiguration() {
    std::lock_guard lock(g_configurationLock);
    delete g_configuration;
    g_configuration = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

const char* Flag(bool on) { return on ? "1" : "0"; }

// Strings go out as they are, floats through FormatReal and every other member type through
// std::to_string.
template <typename R>
std::string FieldText(const R& record, const FieldMember<R>& member) {
    return std::visit(
        [&](auto pointer) -> std::string {
            const auto& value = record.*pointer;
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::string>) return value;
            else if constexpr (std::is_same_v<V, float>) return FormatReal(value);
            else return std::to_string(value);
        },
        member);
}

// The counterpart of FieldText. Integer members take ParseIntegerText's result cast to their own
// type, floats take ParseRealText's result.
template <typename R>
void ReadFieldText(R& record, const FieldMember<R>& member, const std::string& text) {
    std::visit(
        [&](auto pointer) {
            auto& value = record.*pointer;
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::string>) value = text;
            else if constexpr (std::is_same_v<V, float>) value = static_cast<float>(ParseRealText(text));
            else value = static_cast<V>(ParseIntegerText(text));
        },
        member);
}

template <typename R>
void WriteFields(CXML& xml, XmlNode parent, const R& record, std::span<const SFileField<R>> fields) {
    for (const auto& field : fields)
        xml.SetText(xml.CreateElement(parent, field.element), FieldText(record, field.member));
}

// Only the first child of each name is read, and a field without its element keeps its value.
template <typename R>
void ReadFields(const CXML& xml, XmlNode parent, R& record, std::span<const SFileField<R>> fields) {
    for (const auto& field : fields)
        if (XmlNode node = xml.FindChild(parent, field.element, 0))
            ReadFieldText(record, field.member, xml.GetText(node));
}

void AddText(CXML& xml, XmlNode parent, const char* name, const std::string& text) {
    xml.SetText(xml.CreateElement(parent, name), text);
}

// "continious" is the spelling ReadSchedule looks for too, so files written here load back only
// while both use it.
void WriteSchedule(CXML& xml, XmlNode parent, const CArchivingScheduleParameters& schedule) {
    XmlNode node = xml.CreateElement(parent, "archiving_schedule");
    AddText(xml, node, "continious", Flag(schedule.continuous));
    XmlNode ranges = xml.CreateElement(node, "ranges");
    for (const SScheduleRange& r : schedule.ranges) {
        XmlNode range = xml.CreateElement(ranges, "range");
        AddText(xml, range, "enabled", Flag(r.enabled));
        AddText(xml, range, "start", FormatTime(r.startHour, r.startMinute, r.startSecond));
        AddText(xml, range, "end", FormatTime(r.endHour, r.endMinute, r.endSecond));
    }
}

void WriteSynchronization(CXML& xml, XmlNode parent, const SSynchronizationSettings& s) {
    XmlNode node = xml.CreateElement(parent, "synchronization");
    AddText(xml, node, "on_start", Flag(s.on_start));
    AddText(xml, node, "background", Flag(s.background));
    AddText(xml, node, "periodical", Flag(s.periodical));
    // The period goes out through FormatPeriod and is read back with ParseRealText.
    AddText(xml, node, "period", FormatPeriod(s.period));
    AddText(xml, node, "folder", s.folder);
    AddText(xml, node, "files", std::to_string(s.files));
    AddText(xml, node, "passes", std::to_string(s.passes));
}

// A time is taken only when all three numbers are there.
void ReadTime(const CXML& xml, XmlNode node, std::uint16_t& h, std::uint16_t& m, std::uint16_t& s) {
    // A missing element or a time that fails ParseTimeText leaves all three numbers unchanged.
    if (!node) return;
    if (const auto time = ParseTimeText(xml.GetText(node))) {
        h = time->hours;
        m = time->minutes;
        s = time->seconds;
    }
}

// Each value is read only when its element is there: an absent element keeps the value.
void ReadFlag(const CXML& xml, XmlNode parent, const char* name, bool& flag) {
    // Only the exact text "1" gives true. Any other text present, such as "true", gives false.
    if (XmlNode node = xml.FindChild(parent, name, 0)) flag = xml.GetText(node) == "1";
}

void ReadSchedule(const CXML& xml, XmlNode top, CArchivingScheduleParameters& schedule) {
    XmlNode node = xml.FindChild(top, "archiving_schedule", 0);
    if (!node) return;
    ReadFlag(xml, node, "continious", schedule.continuous);
    XmlNode ranges = xml.FindChild(node, "ranges", 0);
    if (!ranges) return;
    // The i-th "range" element fills ranges[i]. Extra elements in the file are ignored, and a
    // missing one leaves its range as it was.
    for (int i = 0; i < static_cast<int>(schedule.ranges.size()); ++i) {
        XmlNode range = xml.FindChild(ranges, "range", i);
        if (!range) continue;
        SScheduleRange& r = schedule.ranges[i];
        ReadFlag(xml, range, "enabled", r.enabled);
        ReadTime(xml, xml.FindChild(range, "start", 0), r.startHour, r.startMinute, r.startSecond);
        ReadTime(xml, xml.FindChild(range, "end", 0), r.endHour, r.endMinute, r.endSecond);
    }
}

void ReadSynchronization(const CXML& xml, XmlNode top, SSynchronizationSettings& s) {
    XmlNode node = xml.FindChild(top, "synchronization", 0);
    if (!node) return;
    ReadFlag(xml, node, "on_start", s.on_start);
    ReadFlag(xml, node, "background", s.background);
    ReadFlag(xml, node, "periodical", s.periodical);
    if (XmlNode period = xml.FindChild(node, "period", 0))
        s.period = static_cast<float>(ParseRealText(xml.GetText(period)));
    if (XmlNode folder = xml.FindChild(node, "folder", 0)) s.folder = xml.GetText(folder);
    // An unparsable count falls back to 0.
    if (XmlNode files = xml.FindChild(node, "files", 0))
        s.files = static_cast<std::uint32_t>(ParseUnsignedPrefix(xml.GetText(files)).value_or(0));
    // Passes never fall below 1: both an unparsable text and "0" give 1.
    if (XmlNode passes = xml.FindChild(node, "passes", 0))
        s.passes = std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(ParseUnsignedPrefix(xml.GetText(passes)).value_or(1)));
}

template <typename R>
void ReadRecordList(const CXML& xml, XmlNode top, const char* listName, const char* itemName,
                    std::vector<R>& records, std::span<const SFileField<R>> fields) {
    XmlNode list = xml.FindChild(top, listName, 0);
    if (!list) return;
    // As with ranges, only as many items as the vector already holds are read, matched by
    // position.
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (XmlNode item = xml.FindChild(list, itemName, i)) ReadFields(xml, item, records[i], fields);
}

}  // namespace

// The write order fixes the element order in the file. The result is that of xml.Save alone.
bool SaveConfiguration(const CConfigurationData& c, const std::string& path) {
    CXML xml;
    XmlNode top = xml.CreateElement(XmlNode(), "config");
    WriteFields(xml, top, c, ScalarFields());
    XmlNode channels = xml.CreateElement(top, "archiving_settings");
    for (const CChanelData& channel : c.channels)
        WriteFields(xml, xml.CreateElement(channels, "archiving_channel"), channel, ChannelFields());
    XmlNode inputs = xml.CreateElement(top, "current_settings");
    for (const CCurrentChannelData& input : c.currentChannels)
        WriteFields(xml, xml.CreateElement(inputs, "current_channel"), input, CurrentInputFields());
    WriteSchedule(xml, top, c.schedule);
    WriteSynchronization(xml, top, c.synchronization);
    return xml.Save(path);
}

// False only when the file cannot be loaded. Missing elements do not fail, and fields already read
// stay changed.
bool LoadConfiguration(CConfigurationData& c, const std::string& path) {
    CXML xml;
    if (!xml.Load(path)) return false;
    const XmlNode top = xml.GetRoot();
    ReadFields(xml, top, c, ScalarFields());
    // A stored time header in the device's own alphabet gives way to the current language's text.
    if (xml.FindChild(top, "timeheader", 0) && ContainsCp1251UpperHalf(c.timeheader))
        c.timeheader = GetLocalization()->GetText("IDS_TIME_HEADER", 285);
    ReadRecordList(xml, top, "archiving_settings", "archiving_channel", c.channels, ChannelFields());
    ReadRecordList(xml, top, "current_settings", "current_channel", c.currentChannels,
                   CurrentInputFields());
    ReadSchedule(xml, top, c.schedule);
    ReadSynchronization(xml, top, c.synchronization);
    return true;
}

// Creates the settings folder first, then saves to the path GetAppDataPath(true) gives.
bool WriteSettingsFile(const CConfigurationData& configuration) {
    const std::string folder = GetAppDataPath(false);
    if (folder.empty()) {
        // Set so that a caller checking errno sees why this failed without a file operation having
        // run.
        errno = ENOENT;
        return false;
    }
    if (!CreateFolderPath(folder)) return false;
    return SaveConfiguration(configuration, GetAppDataPath(true));
}

}  // namespace trv
