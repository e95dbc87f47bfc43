/*
 * Converts between the common parameters page's shown values and the archive's global parameters
 * record, and judges both against the configuration's device copy. CommonFieldsOf turns a record
 * into shown texts, and RecordOfCommonFields parses them back through FieldNumber and
 * SignedFieldNumber. CommonMarks and CommonWriteNeeded both compare such a record with
 * CommonRecordOf of the configuration, and treat a copy that is not valid as differing everywhere.
 * StoreCommonCopy must follow each write or read, because only it sets GlobalParamsCopyValid and
 * lets the marks clear.
 */
#include "editing/common_fields.h"

#include <algorithm>

#include "device_image/image_fields.h"
#include "platform/codepage.h"
#include "settings/localization.h"

namespace trv {
namespace {

constexpr std::string_view kDigits = R"(^\d+$)";

// Indexed by ECommonField's value, so each entry is the field's maximum characters and its check
// (pattern, least, greatest); reordering the enum without this table would pair fields with the
// wrong limits. Only the clock correction's pattern takes a minus.
constexpr std::array<SCommonFieldRule, 7> kRules = {{
    {3, {kDigits, 1, 247}},                  // device address
    {2, {kDigits, 0, 50}},                   // response delay
    {5, {kDigits, 2, 65535}},                // polling period, ms
    {5, {kDigits, 1, 65535}},                // archiving period, s
    {6, {R"(^-?\d+$)", -10000, 10000}},      // clock correction, s per 10 days
    {3, {kDigits, 1, 100}},                  // error logging: last correct values
    {5, {kDigits, 1, 65535}},                // Master/Spy switch time-out, s
}};

// A number of 0 stands for an unticked box, so its field shows empty rather than "0".
std::string NumberOrEmpty(std::uint16_t value) { return value == 0 ? std::string() : std::to_string(value); }

// Length of the UTF-8 sequence a byte starts; a byte that starts none counts as one character.
std::size_t SequenceLength(unsigned char lead) {
    // 0x80-0xC1 and 0xF5-0xFF start no sequence, so a stray continuation or invalid byte counts
    // alone and the loop in WithoutCp1251UpperHalf still advances.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

}  // namespace

// The cast relies on ECommonField's values running 0-6 in the table's order.
const SCommonFieldRule& CommonFieldRule(ECommonField field) { return kRules[static_cast<std::size_t>(field)]; }

SCommonFields CommonFieldsOf(const SGlobalArchiveParameters& r) {
    return {.speedCode = r.networkSpeedCode,
            .stopBits = r.stopBits,
            .parity = r.parity,
            .address = std::to_string(r.networkAddress),
            .delay = std::to_string(r.networkResponseDelay),
            .mode = r.mode,
            .pollingPeriod = std::to_string(r.pollingPeriod),
            .archivingPeriod = std::to_string(r.archivingPeriod),
            .cardOverflow = r.cardOverflow,
            .clockCorrection = std::to_string(r.clockCorrection),
            .errorLog = r.errorLogSuppression != 0,
            .errorLogCount = NumberOrEmpty(r.errorLogSuppression),
            .masterSpy = r.masterSpyTimeout != 0,
            .switchTimeout = NumberOrEmpty(r.masterSpyTimeout),
            .timeHeader = r.timeHeader,
            .lineSignatures = r.lineSignatures};
}

SGlobalArchiveParameters RecordOfCommonFields(const SCommonFields& shown) {
    SGlobalArchiveParameters r;
    r.networkSpeedCode = shown.speedCode;
    r.stopBits = shown.stopBits;
    r.parity = shown.parity;
    r.networkAddress = FieldNumber(shown.address);
    r.networkResponseDelay = FieldNumber(shown.delay);
    r.mode = shown.mode;
    r.pollingPeriod = FieldNumber(shown.pollingPeriod);
    r.archivingPeriod = FieldNumber(shown.archivingPeriod);
    r.cardOverflow = shown.cardOverflow;
    r.clockCorrection = SignedFieldNumber(shown.clockCorrection);
    // An unticked box gives 0 whatever its field holds, matching CommonFieldsOf, which reads 0 as
    // unticked.
    r.errorLogSuppression = shown.errorLog ? FieldNumber(shown.errorLogCount) : 0;
    r.masterSpyTimeout = shown.masterSpy ? FieldNumber(shown.switchTimeout) : 0;
    r.lineSignatures = shown.lineSignatures;
    r.timeHeader = shown.timeHeader;
    // The archive texts are taken in the current language on each call, so the same fields make a
    // different record after a language change.
    r.noDataText = Tr("IDS_NO_DEVICE_DATA");
    r.timeoutText = Tr("IDS_DEVICE_TIMEOUT_ERR");
    r.pollErrorText = Tr("IDS_DEVICE_POLL_ERR");
    return r;
}

SGlobalArchiveParameters DefaultCommonRecord() {
    SGlobalArchiveParameters r;
    // Every other member keeps the record's default value.
    r.timeHeader = Tr("IDS_EDIT_CLOCK_HEADER");
    return r;
}

std::string CountOnTicking(std::string_view text) {
    // For example, "" and "0" both become "1"; "05" stays "05", since only the parsed value is
    // tested.
    return FieldNumber(text) == 0 ? std::string("1") : std::string(text);
}

std::int16_t SignedFieldNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') break;
        // The cap at 32768 keeps long digit runs from overflowing and still lets "-32768" reach
        // the 16-bit minimum: "-40000" caps at 32768 and negates to -32768, and "40000" clamps to
        // 32767. Parsing stops at the first non-digit, so "12a3" gives 12.
        value = std::min(value * 10 + (c - '0'), 32768L);
    }
    return static_cast<std::int16_t>(std::clamp(negative ? -value : value, -32768L, 32767L));
}

std::vector<ECommonField> FieldsToValidate(const SCommonFields& shown) {
    std::vector<ECommonField> fields = {ECommonField::PollingPeriod, ECommonField::ArchivingPeriod,
                                        ECommonField::ClockCorrection, ECommonField::DeviceAddress,
                                        ECommonField::ResponseDelay};
    // An unticked box's number is written as 0, so its text is left unchecked.
    if (shown.errorLog) fields.push_back(ECommonField::ErrorLogCount);
    if (shown.masterSpy) fields.push_back(ECommonField::SwitchTimeout);
    return fields;
}

SCommonMarks CommonMarks(const SCommonFields& shown, const CConfigurationData& c) {
    const SGlobalArchiveParameters r = RecordOfCommonFields(shown);
    const SGlobalArchiveParameters copy = CommonRecordOf(c);
    // While the copy is not valid every field is marked, until a write or read stores a copy.
    const bool invalid = !c.GlobalParamsCopyValid;
    return {.speed = invalid || r.networkSpeedCode != copy.networkSpeedCode,
            .stopBits = invalid || r.stopBits != copy.stopBits,
            .parity = invalid || r.parity != copy.parity,
            .address = invalid || r.networkAddress != copy.networkAddress,
            .delay = invalid || r.networkResponseDelay != copy.networkResponseDelay,
            .mode = invalid || r.mode != copy.mode,
            .pollingPeriod = invalid || r.pollingPeriod != copy.pollingPeriod,
            .archivingPeriod = invalid || r.archivingPeriod != copy.archivingPeriod,
            .cardOverflow = invalid || r.cardOverflow != copy.cardOverflow,
            .clockCorrection = invalid || r.clockCorrection != copy.clockCorrection,
            .errorLog = invalid || r.errorLogSuppression != copy.errorLogSuppression,
            .masterSpy = invalid || r.masterSpyTimeout != copy.masterSpyTimeout,
            .timeHeader = invalid || r.timeHeader != copy.timeHeader,
            .lineSignatures = invalid || r.lineSignatures != copy.lineSignatures};
}

bool CommonWriteNeeded(const SGlobalArchiveParameters& record, const CConfigurationData& c) {
    if (!c.GlobalParamsCopyValid) return true;
    SGlobalArchiveParameters values = record;
    // These are cleared on a local copy, so the caller's record still carries the texts into the
    // write.
    values.noDataText.clear();
    values.timeoutText.clear();
    values.pollErrorText.clear();
    return values != CommonRecordOf(c);
}

void StoreCommonCopy(SGlobalArchiveParameters record, CConfigurationData& c) {
    // With the copy's correction at 0, CommonMarks marks the clock correction whenever the field
    // holds a non-zero number.
    record.clockCorrection = 0;
    StoreCommonRecord(record, c);
    c.GlobalParamsCopyValid = true;
}

std::string WithoutCp1251UpperHalf(std::string_view text) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        // The min keeps a sequence cut short at the text's end within bounds. Each character is
        // tested and kept or dropped as a whole.
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view character = text.substr(i, length);
        if (!ContainsCp1251AssignedUpperHalf(character)) kept += character;
        i += length;
    }
    return kept;
}

}  // namespace trv
