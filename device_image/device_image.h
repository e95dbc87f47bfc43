#pragma once
// The configuration of a device as the window's "Read all" reads it and "Save all" writes it:
// the 64 archive channels, the current inputs, the common parameters, the schedule and the
// network parameters, each block by the rules of its page.
//
// Read rules: a channel name holding a character of the upper half of code page 1251 comes back
// renamed (the device session renames it and writes the new name back); the clock correction
// reads as 0 (it is a one-time adjustment); a time column header holding such a character reads
// as the current language's time header text.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device_image/device_failure.h"
#include "platform/event.h"
#include "protocol/records/device_records.h"
#include "settings/configuration.h"

namespace trv {

struct SDeviceImage {
    std::string slaveId;
    std::uint32_t firmware = 0;  // hundredths: 145 for 1.45
    std::array<SIndividualArchiveParameters, kChannelCount> channels{};
    std::array<SCurrentChannelArchiveParameters, kCurrentInputCount> currents{};
    SGlobalArchiveParameters common;
    CArchivingScheduleParameters schedule;
    SNetParameters net;
};

// What the reading is busy with, for a progress line: "Чтение канала 12".
using ReadProgress = std::function<void(const std::string&)>;

// Reads the device in the order of "Read all": channels 0 to 63, the identification, the
// current inputs, the common parameters, the schedule, the network parameters. Stops at the
// first block that fails and returns why; nothing when the whole image was read.
std::optional<SDeviceOutcome> ReadDeviceImage(CModBusHelper& session, std::uint8_t slave,
                                              const CEvent& stop, SDeviceImage& image,
                                              const ReadProgress& progress);

// The read rules of the common parameters page, applied to a record as the device gives it.
void ApplyCommonReadRules(SGlobalArchiveParameters& record);

// The device's values into the configuration's image of it (what the pages store as the
// device copies, and a configuration file keeps).
void StoreDeviceImage(const SDeviceImage& image, CConfigurationData& configuration);

// What "Save all" collects from the pages showing this configuration: the schedule's seconds are
// 0 (its fields show hours and minutes); the three archive texts come from the current language
// on firmware that keeps them; on older firmware, which keeps no texts, they stay empty and the
// time header is the device's. The error logging count, which no file holds, is the device's.
// Slave ID and firmware are the device's.
SDeviceImage ImageToWrite(const CConfigurationData& configuration, const SDeviceImage& device);

// What a device that took the image would give back when read: each block through its register
// encoding and back, then the read rules (the renamed channel names included).
SDeviceImage ImageAsReadBack(const SDeviceImage& written);

}  // namespace trv
