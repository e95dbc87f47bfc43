#pragma once
// The records in which the device's configuration, clock, state, live values and memory-card
// entries travel between the device session and the rest of the program. Plain data: defaults,
// copying and comparison only. Texts are UTF-8; the register codecs convert to code page 1251.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trv {

// Speed codes 0-9 of the configuration, the device and the user interface.
inline constexpr std::array<std::uint32_t, 10> kSpeedCodeBaudRates = {
    1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};

// Bit rate of a speed code; 0 for a code outside 0-9.
std::uint32_t BaudRateOfSpeedCode(std::uint32_t code);
// Speed code of a bit rate; -1 for a rate without a code.
int SpeedCodeOfBaudRate(std::uint32_t baudRate);

struct SNetParameters {
    std::uint32_t speedCode = 3;
    std::uint16_t deviceAddress = 16;
    std::uint16_t responseDelay = 1;
    bool operator==(const SNetParameters&) const = default;
};

enum class ENetworkMode : std::uint32_t { Master = 0, SlaveExt = 1, Spy = 2, Slave = 3 };

struct SGlobalArchiveParameters {
    std::uint32_t networkSpeedCode = 3;
    std::uint32_t stopBits = 0;   // 0 one stop bit, 1 two
    std::uint32_t parity = 0;     // 0 none, 1 even, 2 odd
    std::uint16_t networkAddress = 16;
    std::uint16_t networkResponseDelay = 1;
    std::uint32_t mode = 0;       // ENetworkMode
    std::uint16_t pollingPeriod = 1000;
    std::uint16_t archivingPeriod = 10;
    std::uint32_t cardOverflow = 0;  // 0 stop archiving, 1 erase old files
    std::int16_t clockCorrection = 0;  // seconds per 10 days
    std::uint16_t masterSpyTimeout = 0;  // 0 = automatic master/spy switching off
    bool lineSignatures = false;
    std::uint16_t errorLogSuppression = 0;  // 0 = off, else number of last correct values
    std::string timeHeader;
    std::string noDataText;
    std::string timeoutText;
    std::string pollErrorText;
    bool operator==(const SGlobalArchiveParameters&) const = default;
};

// Longest archive text the device keeps, in characters.
inline constexpr std::size_t kArchiveTextMaxChars = 30;

struct STrvDateTime {
    std::uint16_t second = 0;
    std::uint16_t minute = 0;
    std::uint16_t hour = 0;
    std::uint16_t day = 1;
    std::uint16_t month = 1;
    std::uint16_t year = 2000;
    bool operator==(const STrvDateTime&) const = default;
};

namespace start_cause {
inline constexpr std::uint32_t kHardwareReset = 0x01;
inline constexpr std::uint32_t kPowerOn = 0x02;
inline constexpr std::uint32_t kSoftwareReset = 0x04;
inline constexpr std::uint32_t kIndependentWatchdog = 0x08;
inline constexpr std::uint32_t kWindowWatchdog = 0x10;
inline constexpr std::uint32_t kLowVoltage = 0x20;
}  // namespace start_cause

namespace status_flag {
inline constexpr std::uint16_t kDefaultsInUse = 0x0001;
inline constexpr std::uint16_t kFlashFailure = 0x0002;
inline constexpr std::uint16_t kArchivingSwitchOff = 0x0004;
inline constexpr std::uint16_t kArchivingDataLost = 0x0008;
inline constexpr std::uint16_t kNoMemoryCard = 0x8000;
}  // namespace status_flag

struct STrvState {
    std::uint32_t lastStartCause = 0;
    std::uint32_t lastNetworkError = 0;
    std::string memorySignature;  // "0x" and 64 upper-case hexadecimal digits
    std::uint16_t statusFlags = 0;
    bool operator==(const STrvState&) const = default;
};

// Longest channel name the tool puts into a record, in characters (the device keeps 32 bytes).
inline constexpr std::size_t kChannelNameMaxChars = 31;
inline constexpr std::uint16_t kNoIndex = 0xFFFF;
inline constexpr std::uint16_t kChannelNotRead = 0xFFFF;
inline constexpr int kChannelCount = 64;
inline constexpr int kCurrentInputCount = 4;

struct SIndividualArchiveParameters {
    bool archiving = false;
    bool inUse = false;
    std::string name;
    std::uint32_t protocol = 0;
    std::uint16_t networkAddress = 16;
    std::uint16_t responseTimeout = 1000;
    std::uint32_t dataType = 0;
    std::int16_t decimalPoint = 0;
    bool archiveOnFailure = false;
    float archivingThreshold = 0.0f;
    std::uint32_t modbusFunction = 0;  // 0 function 3, 1 function 4
    std::uint16_t registerAddress = 0;
    std::uint16_t chain = 0;
    std::uint32_t addressLength = 0;   // 0 8 bit, 1 11 bit
    std::uint16_t hash = 0;
    std::uint16_t index = kNoIndex;
    std::uint16_t channelNumber = kChannelNotRead;
    bool operator==(const SIndividualArchiveParameters&) const = default;
};

struct SCurrentChannelArchiveParameters {
    std::uint32_t meterRange = 0;  // 0 4-20 mA, 1 0-20 mA, 2 0-5 mA
    std::uint32_t filter = 100;
    float minPhysical = 0.0f;
    float maxPhysical = 100.0f;
    bool operator==(const SCurrentChannelArchiveParameters&) const = default;
};

namespace channel_state {
inline constexpr std::int32_t kValid = 0;
inline constexpr std::int32_t kOff = 1;
inline constexpr std::int32_t kTimeout = 2;
inline constexpr std::int32_t kOverload = 3;
inline constexpr std::int32_t kBreak = 4;
inline constexpr std::int32_t kNetworkError = 5;
inline constexpr std::int32_t kNotRead = -2;
}  // namespace channel_state

struct SChannelOperationalParameters {
    std::int32_t state = channel_state::kNotRead;
    std::int32_t valueType = 0;  // 0 s16, 1 u16, 2 s32, 3 u32, 4 float
    std::int32_t networkErrorCode = 0;
    std::uint32_t value = 0;     // raw bits; 16-bit types in the low half
    bool operator==(const SChannelOperationalParameters&) const = default;
};

struct SScheduleRange {
    bool enabled = true;
    std::uint16_t startHour = 0, startMinute = 0, startSecond = 0;
    std::uint16_t endHour = 0, endMinute = 0, endSecond = 0;
    bool operator==(const SScheduleRange&) const = default;
};

class CArchivingScheduleParameters {
public:
    CArchivingScheduleParameters();
    bool continuous = true;
    std::array<SScheduleRange, 4> ranges;
    bool operator==(const CArchivingScheduleParameters&) const = default;
};

struct SAdjustmentResult {
    std::uint8_t resultCode = 0;  // 0 OK, 1 RMS, 2 value, 3 flash, 4 time-out
    float rms = 0.0f;
    float value = 0.0f;
    bool operator==(const SAdjustmentResult&) const = default;
};

inline constexpr std::uint8_t kFatDirectory = 0x10;

struct SFileInfo {
    std::uint16_t entryCount = 0;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint8_t second = 0, minute = 0, hour = 0, day = 0, month = 0;
    std::uint8_t year = 0;  // year minus 2000
    std::string name;
    bool IsDirectory() const { return (attributes & kFatDirectory) != 0; }
    bool operator==(const SFileInfo&) const = default;
};

// Largest chunk of a card file one request carries.
inline constexpr std::size_t kCardChunkSize = 246;

struct SReadBuffer {
    std::vector<std::uint8_t> bytes;  // at most kCardChunkSize
};

struct SCardStatus {
    std::uint32_t cardState = 0;  // 0 = no card information
    std::uint32_t statusBit7 = 0;
    std::uint64_t totalSize = 0;
    std::uint64_t freeSpace = 0;
    bool operator==(const SCardStatus&) const = default;
};

}  // namespace trv
