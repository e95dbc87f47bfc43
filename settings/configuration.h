#pragma once
// CConfigurationData: all persistent state of the program (PC connection settings, the image of
// the device configuration, synchronization settings, language), the runtime flags the pages
// share, and the reading and writing of settings and configuration files.
//
// The image of the device configuration doubles as the device copy: the values last read from or
// written to the device, each group with a validity flag that is clear at start-up.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/records/device_records.h"
#include "protocol/records/table_records.h"

namespace trv {

struct SSynchronizationSettings {
    bool on_start = false;
    bool background = false;
    bool periodical = false;
    float period = 1.0f;  // hours
    std::string folder;
    std::uint32_t files = 0;  // filter code
    // Passes over the files within a run: a pass that left files incomplete is followed by
    // another, up to this many in all (at least 1).
    std::uint32_t passes = 1;
    bool operator==(const SSynchronizationSettings&) const = default;
};

class CConfigurationData {
public:
    // Empty strings, default schedule and synchronization: SetDefaults() with the current
    // language's texts. Selects no language: a configuration read for a look (a preview of a
    // .cfg file) must not switch the program's language. Start-up selects one before the
    // process-wide configuration is made.
    CConfigurationData();
    virtual ~CConfigurationData() = default;

    // A new object with a copy of every value: persisted values, runtime flags, device copies.
    std::unique_ptr<CConfigurationData> Clone() const;
    // Every value of saved, taken back in place: the process-wide object stays the same object,
    // so a thread holding it (the polling queue, a synchronization) never sees it freed.
    void Restore(const CConfigurationData& saved);

    // Every persisted value to its default; 64 channels and 4 current inputs. Channel names and
    // the time header come from the current language.
    void SetDefaults();

    // port_speed from a bit rate; false and no change for a rate without a speed code.
    bool SetPortSpeedFromBaudRate(std::uint32_t baudRate);

    // --- persisted scalar settings, in file order
    std::string language;
    std::string prev_language;
    std::string com_port;
    std::int32_t connection_type = 1;  // 1 direct serial, anything else modem
    std::int32_t port_speed = 3;
    std::uint16_t device_address = 16;
    std::uint16_t call_delay = 1;
    std::string phone_number;
    std::uint16_t modem_delay = 1000;
    std::int32_t modem_baud_rate = 3;
    std::int32_t port_speed_arch = 3;
    std::uint16_t device_address_arch = 16;
    std::uint16_t call_delay_arch = 1;
    std::uint16_t stop_bits_count = 0;
    std::int32_t parity = 0;
    std::int32_t mode = 0;
    std::uint16_t polling_interval = 1000;
    std::uint16_t archive_period = 10;
    std::int32_t overflow_behavior = 0;
    std::int32_t clock_correction = 0;
    std::uint16_t master_spy = 0;
    std::uint16_t digital_signature = 0;
    std::uint16_t operational_data_read_interval = 10000;
    std::int32_t modem_repeat_count = 4;
    std::string timeheader;

    std::vector<CChanelData> channels;                // 64, channel 1 first
    std::vector<CCurrentChannelData> currentChannels;  // 4, input 1 first
    CArchivingScheduleParameters schedule;
    SSynchronizationSettings synchronization;

    // --- runtime state, never written to a file
    std::int32_t runMode = 0;  // 0 window, 1 command line
    bool ConnectionStarted = false;
    bool PollingEnabled = false;
    bool SavedPollingEnabled = false;
    std::uint16_t errorLogSuppression = 0;  // part of the common parameters' device copy
    bool NetParamsCopyValid = false;
    bool GlobalParamsCopyValid = false;
    bool ScheduleCopyValid = false;
    bool CurrentParamsCopyValid = false;
    std::array<bool, kChannelCount> ChannelCopyValid{};

private:
    CConfigurationData(const CConfigurationData&) = default;
    CConfigurationData& operator=(const CConfigurationData&) = default;
};

// The process-wide configuration, created on first use under its own lock.
CConfigurationData* GetConfiguration();
// Destroys the current instance (if any) and installs the given one, under the same lock.
void SetConfiguration(std::unique_ptr<CConfigurationData> configuration);
// Deletes the process-wide configuration; harmless when there is none.
void DestroyConfiguration();

// Writes the whole tree. False (errno set) when the file could not be written; the file at path
// is then untouched.
bool SaveConfiguration(const CConfigurationData& configuration, const std::string& path);

// Reads a settings or configuration file into the configuration. False, and nothing changed,
// when the file is missing or is not XML; absent elements keep their values.
bool LoadConfiguration(CConfigurationData& configuration, const std::string& path);

// Writes settings.cfg into the per-user settings folder, creating the folder first. False (errno
// set) on failure; the old settings.cfg then stays as it was.
bool WriteSettingsFile(const CConfigurationData& configuration);

}  // namespace trv
