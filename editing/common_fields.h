#pragma once
// The rules of the common parameters page, apart from its widgets: the checks of its typed-in
// fields, the record its fields make and show, which fields show the modified colour against
// the device copy, and when a save writes.
//
// The device copy is the configuration's common parameters (port_speed_arch ... timeheader and
// the error logging count), valid once GlobalParamsCopyValid is set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "operations/field_check.h"
#include "protocol/records/device_records.h"
#include "settings/configuration.h"

namespace trv {

enum class ECommonField {
    DeviceAddress,
    ResponseDelay,
    PollingPeriod,
    ArchivingPeriod,
    ClockCorrection,
    ErrorLogCount,   // the number of the error logging box
    SwitchTimeout,   // the number of the automatic Master/Spy switch box
};

struct SCommonFieldRule {
    std::size_t maxLength;  // characters the field takes
    SFieldCheck check;
};

const SCommonFieldRule& CommonFieldRule(ECommonField field);

// The modes in the order the mode list shows them.
inline constexpr std::array<ENetworkMode, 4> kModeOrder = {ENetworkMode::Master, ENetworkMode::Slave,
                                                           ENetworkMode::SlaveExt, ENetworkMode::Spy};

// The page's values as shown: list choices as their record values, typed texts as typed.
struct SCommonFields {
    std::uint32_t speedCode = 3;
    std::uint32_t stopBits = 0;
    std::uint32_t parity = 0;
    std::string address = "16";
    std::string delay = "1";
    std::uint32_t mode = 0;
    std::string pollingPeriod = "1000";
    std::string archivingPeriod = "10";
    std::uint32_t cardOverflow = 0;
    std::string clockCorrection = "0";
    bool errorLog = false;
    std::string errorLogCount;
    bool masterSpy = false;
    std::string switchTimeout;
    std::string timeHeader;
    bool lineSignatures = false;
    bool operator==(const SCommonFields&) const = default;
};

// The fields showing a record: a box is ticked while its number is not 0 (its field is empty
// otherwise).
SCommonFields CommonFieldsOf(const SGlobalArchiveParameters& record);

// The record the fields make: numbers as the fields parse to (checked or not), 0 for the number
// of an unticked box, and the three archive texts of the current language.
SGlobalArchiveParameters RecordOfCommonFields(const SCommonFields& shown);

// The record Defaults shows: the record's defaults with the current language's time header.
SGlobalArchiveParameters DefaultCommonRecord();

// What a ticked box's number field holds: "1" in place of 0 or no number, else the text.
std::string CountOnTicking(std::string_view text);

// The signed number of the clock correction field: an optional minus and the leading digits,
// kept within 16 bits.
std::int16_t SignedFieldNumber(std::string_view text);

// The fields Save all checks before it writes anything: the numbers of unticked boxes are not.
std::vector<ECommonField> FieldsToValidate(const SCommonFields& shown);

// Fields with the modified colour: each one whose record value differs from the device copy, and
// every one while the copy is not valid. A box and its number share one mark.
struct SCommonMarks {
    bool speed = false, stopBits = false, parity = false, address = false, delay = false, mode = false;
    bool pollingPeriod = false, archivingPeriod = false, cardOverflow = false, clockCorrection = false;
    bool errorLog = false, masterSpy = false, timeHeader = false, lineSignatures = false;
    bool operator==(const SCommonMarks&) const = default;
};

SCommonMarks CommonMarks(const SCommonFields& shown, const CConfigurationData& configuration);

// Whether a save must write the record: while the device copy is not valid, or when a value or
// the time header differs from it. The three archive texts are not compared: the copy does not
// keep them (nor does firmware before 1.45), and they go with every write.
bool CommonWriteNeeded(const SGlobalArchiveParameters& record, const CConfigurationData& configuration);

// A record written or read becomes the device copy: the clock correction, a one-time
// adjustment, is 0 in it.
void StoreCommonCopy(SGlobalArchiveParameters record, CConfigurationData& configuration);

// The text without the characters code page 1251 keeps in its upper half (the time column header
// takes none of them).
std::string WithoutCp1251UpperHalf(std::string_view text);

}  // namespace trv
