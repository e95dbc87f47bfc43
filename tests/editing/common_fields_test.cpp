// The common parameters page's rules: the field checks with their messages, the record its
// fields make and show, the modified marks against the device copy and when a save writes.
// Texts are the built-in ones (no language file beside the tests).

#include "editing/common_fields.h"

#include <gtest/gtest.h>

#include "device_image/image_fields.h"

namespace trv {
namespace {

using Field = ECommonField;

// Builds the built-in failure text of a range check from its fixed lead-in, the lower bound, the
// joining word and the upper bound, so each case states the limits its field must name.
std::string Bounds(const char* lower, const char* upper) {
    return std::string("Должно быть число в пределах от ") + lower + " до " + upper;
}

// Each case runs the field's own check through FieldCheckFailure. A pass gives no failure, which
// value_or turns into the empty string the cases use for it. Text that is not a whole integer
// ("1.5", "1a") or is empty fails with the same range message as a number out of range.
TEST(CommonFieldsTest, FieldChecksPassTheirRangeAndNameTheBounds) {
    struct SCase {
        Field field;
        std::string text;
        std::string failure;  // empty: passes
    };
    // Cases sit on a bound and one step past it: PollingPeriod takes 2 but not 1, DeviceAddress
    // takes 247 but not 248, and ResponseDelay takes 50 but not 51.
    const SCase cases[] = {
        {Field::ClockCorrection, "-10000", ""},
        {Field::ClockCorrection, "10000", ""},
        {Field::ClockCorrection, "0", ""},
        {Field::ClockCorrection, "-10001", Bounds("-10000", "10000")},
        {Field::ClockCorrection, "10001", Bounds("-10000", "10000")},
        {Field::ClockCorrection, "1.5", Bounds("-10000", "10000")},
        {Field::ClockCorrection, "", Bounds("-10000", "10000")},
        {Field::PollingPeriod, "1", Bounds("2", "65535")},
        {Field::PollingPeriod, "2", ""},
        {Field::PollingPeriod, "65535", ""},
        {Field::ArchivingPeriod, "0", Bounds("1", "65535")},
        {Field::ArchivingPeriod, "1", ""},
        {Field::DeviceAddress, "0", Bounds("1", "247")},
        {Field::DeviceAddress, "248", Bounds("1", "247")},
        {Field::DeviceAddress, "247", ""},
        {Field::ResponseDelay, "0", ""},
        {Field::ResponseDelay, "50", ""},
        {Field::ResponseDelay, "51", Bounds("0", "50")},
        {Field::ErrorLogCount, "0", Bounds("1", "100")},
        {Field::ErrorLogCount, "100", ""},
        {Field::ErrorLogCount, "101", Bounds("1", "100")},
        {Field::SwitchTimeout, "1", ""},
        {Field::SwitchTimeout, "1a", Bounds("1", "65535")},
    };
    for (const SCase& c : cases) {
        const auto failure = FieldCheckFailure(CommonFieldRule(c.field).check, c.text);
        EXPECT_EQ(failure.value_or(""), c.failure) << static_cast<int>(c.field) << " '" << c.text << "'";
    }
}

// Each length is the widest text its range allows: 6 holds "-10000", 3 holds "247" and "100", 2
// holds "50" and 5 holds "65535".
TEST(CommonFieldsTest, FieldLengthsFitTheirNumbers) {
    const std::pair<Field, std::size_t> lengths[] = {
        {Field::DeviceAddress, 3}, {Field::ResponseDelay, 2}, {Field::PollingPeriod, 5}, {Field::ArchivingPeriod, 5},
        {Field::ClockCorrection, 6}, {Field::ErrorLogCount, 3}, {Field::SwitchTimeout, 5}};
    for (const auto& [field, length] : lengths) EXPECT_EQ(CommonFieldRule(field).maxLength, length);
}

// SignedFieldNumber reads a leading integer and stops at the first other character ("12x" gives
// 12, "1.5" gives 1). It gives 0 when no digit comes ("" and "-") and clamps to the int16 range,
// so "99999" becomes 32767 and "-99999" becomes -32768.
TEST(CommonFieldsTest, SignedNumbersKeepTheirSignWithinSixteenBits) {
    const std::pair<const char*, std::int16_t> cases[] = {
        {"-10000", -10000}, {"10000", 10000}, {"0", 0},          {"", 0},         {"-", 0},
        {"12x", 12},        {"1.5", 1},       {"99999", 32767}, {"-99999", -32768}};
    for (const auto& [text, number] : cases) EXPECT_EQ(SignedFieldNumber(text), number) << text;
}

// When a box is ticked, a count that is missing or zero ("", "0", "00") becomes "1", and any other
// count is kept as typed.
TEST(CommonFieldsTest, TickingABoxWithoutANumberPutsOne) {
    const std::pair<const char*, const char*> cases[] = {{"", "1"}, {"0", "1"}, {"00", "1"}, {"7", "7"}, {"100", "100"}};
    for (const auto& [text, ticked] : cases) EXPECT_EQ(CountOnTicking(text), ticked) << text;
}

// kModeOrder maps a list position to a mode number: position 1 is mode 3, 2 is mode 1 and 3 is
// mode 2. Position 0 is not checked here.
TEST(CommonFieldsTest, ModesAreListedMasterSlaveSlaveExtSpy) {
    EXPECT_EQ(static_cast<int>(kModeOrder[1]), 3) << "Slave, the second item, is mode 3";
    EXPECT_EQ(static_cast<int>(kModeOrder[2]), 1);
    EXPECT_EQ(static_cast<int>(kModeOrder[3]), 2);
}

// A record with every shown field set, some on a range edge (pollingPeriod 65535,
// networkResponseDelay 50), with a negative clock correction and with nonzero errorLogSuppression
// and masterSpyTimeout so that both boxes show ticked.
SGlobalArchiveParameters SampleRecord() {
    SGlobalArchiveParameters r;
    r.networkSpeedCode = 9;
    r.stopBits = 1;
    r.parity = 2;
    r.networkAddress = 200;
    r.networkResponseDelay = 50;
    r.mode = 3;
    r.pollingPeriod = 65535;
    r.archivingPeriod = 60;
    r.cardOverflow = 1;
    r.clockCorrection = -120;
    r.masterSpyTimeout = 30;
    r.lineSignatures = true;
    r.errorLogSuppression = 5;
    r.timeHeader = "Time";
    return r;
}

// RecordOfCommonFields gives back the shown record except for three archive texts. It takes those
// from the built-in language texts rather than from the fields, so the expected record gets them
// before the comparison.
TEST(CommonFieldsTest, FieldsShowARecordAndMakeItAgainWithTheLanguagesTexts) {
    const SGlobalArchiveParameters record = SampleRecord();
    const SCommonFields shown = CommonFieldsOf(record);
    EXPECT_TRUE(shown.errorLog);
    EXPECT_EQ(shown.errorLogCount, "5");
    EXPECT_EQ(shown.clockCorrection, "-120");
    SGlobalArchiveParameters expected = record;
    expected.noDataText = "Нет";
    expected.timeoutText = "Таймаут";
    expected.pollErrorText = "Ошибка опроса";
    EXPECT_EQ(RecordOfCommonFields(shown), expected);
}

// Unticking a box writes 0 to its number, whatever its field holds. FieldsToValidate counts 5
// fields with both boxes unticked and one more once the error log box is ticked.
TEST(CommonFieldsTest, TheNumberOfAnUntickedBoxIsZero) {
    SCommonFields shown = CommonFieldsOf(SampleRecord());
    shown.errorLog = false;
    shown.masterSpy = false;
    const SGlobalArchiveParameters record = RecordOfCommonFields(shown);
    EXPECT_EQ(record.errorLogSuppression, 0);
    EXPECT_EQ(record.masterSpyTimeout, 0);
    // A zero shows as an unticked box with an empty field.
    const SCommonFields again = CommonFieldsOf(record);
    EXPECT_FALSE(again.errorLog);
    EXPECT_EQ(again.errorLogCount, "");
    EXPECT_EQ(FieldsToValidate(again).size(), 5u) << "the numbers of unticked boxes are not checked";
    shown.errorLog = true;
    EXPECT_EQ(FieldsToValidate(shown).size(), 6u);
}

// DefaultCommonRecord takes the time header from the language texts, which here are the built-in
// ones.
TEST(CommonFieldsTest, DefaultsHaveTheLanguagesTimeHeader) {
    const SGlobalArchiveParameters defaults = DefaultCommonRecord();
    EXPECT_EQ(defaults.timeHeader, "Время");
    EXPECT_EQ(defaults.networkSpeedCode, 3u);
    EXPECT_EQ(defaults.networkAddress, 16);
    EXPECT_EQ(defaults.pollingPeriod, 1000);
    EXPECT_EQ(defaults.archivingPeriod, 10);
    EXPECT_EQ(defaults.mode, 0u);
}

class CommonCopyTest : public ::testing::Test {
protected:
    CommonCopyTest() { StoreCommonCopy(SampleRecord(), configuration); }
    CConfigurationData configuration;
};

// StoreCommonCopy stores 0 as the clock correction although the sample has -120. Other values,
// such as errorLogSuppression, are kept as given.
TEST_F(CommonCopyTest, TheCopyKeepsNoClockCorrection) {
    EXPECT_TRUE(configuration.GlobalParamsCopyValid);
    EXPECT_EQ(configuration.clock_correction, 0);
    EXPECT_EQ(configuration.errorLogSuppression, 5);
}

// A copy flagged not valid marks every field and asks for a write, even though the shown values
// equal the stored ones.
TEST_F(CommonCopyTest, ACopyNotValidMarksEveryFieldAndIsWritten) {
    configuration.GlobalParamsCopyValid = false;
    const SCommonFields shown = CommonFieldsOf(CommonRecordOf(configuration));
    const SCommonMarks marks = CommonMarks(shown, configuration);
    EXPECT_TRUE(marks.speed && marks.mode && marks.timeHeader && marks.errorLog && marks.lineSignatures);
    EXPECT_TRUE(CommonWriteNeeded(RecordOfCommonFields(shown), configuration));
}

// Fields made from the stored copy give no mark and no write. The archive texts that
// RecordOfCommonFields fills in do not by themselves count as a change.
TEST_F(CommonCopyTest, TheCopyShownIsUnmarkedAndNotWrittenDespiteTheArchiveTexts) {
    const SCommonFields shown = CommonFieldsOf(CommonRecordOf(configuration));
    EXPECT_EQ(CommonMarks(shown, configuration), SCommonMarks{});
    EXPECT_FALSE(CommonWriteNeeded(RecordOfCommonFields(shown), configuration));
}

// Each case changes one field of the fields shown from the copy, and only the mark reached through
// the member pointer is expected. The error log count shares the errorLog mark with its box, and
// the switch time-out sets masterSpy. A trailing space in the time header counts as a change.
TEST_F(CommonCopyTest, EachChangedFieldIsMarkedAloneAndMakesAWrite) {
    struct SCase {
        const char* name;
        void (*change)(SCommonFields&);
        bool SCommonMarks::*mark;
    };
    const SCase cases[] = {
        {"mode", [](SCommonFields& f) { f.mode = 0; }, &SCommonMarks::mode},
        {"address", [](SCommonFields& f) { f.address = "201"; }, &SCommonMarks::address},
        {"clock correction", [](SCommonFields& f) { f.clockCorrection = "5"; }, &SCommonMarks::clockCorrection},
        {"error logging unticked", [](SCommonFields& f) { f.errorLog = false; }, &SCommonMarks::errorLog},
        {"error logging count", [](SCommonFields& f) { f.errorLogCount = "6"; }, &SCommonMarks::errorLog},
        {"switch time-out", [](SCommonFields& f) { f.switchTimeout = "31"; }, &SCommonMarks::masterSpy},
        {"time header", [](SCommonFields& f) { f.timeHeader = "Time "; }, &SCommonMarks::timeHeader},
        {"signatures", [](SCommonFields& f) { f.lineSignatures = false; }, &SCommonMarks::lineSignatures},
    };
    for (const SCase& c : cases) {
        SCommonFields shown = CommonFieldsOf(CommonRecordOf(configuration));
        c.change(shown);
        SCommonMarks expected;
        // Sets only the one member the pointer names.
        expected.*c.mark = true;
        EXPECT_EQ(CommonMarks(shown, configuration), expected) << c.name;
        EXPECT_TRUE(CommonWriteNeeded(RecordOfCommonFields(shown), configuration)) << c.name;
    }
}

// WithoutCp1251UpperHalf drops each character that code page 1251 encodes in its upper half
// (Cyrillic letters, the numero sign, the euro sign). It keeps ASCII and also keeps characters the
// code page cannot encode at all, as the CJK case shows.
TEST(CommonFieldsTest, TimeHeaderTakesNoCharacterOfTheCodePagesUpperHalf) {
    const std::pair<const char*, const char*> cases[] = {
        {"Time", "Time"}, {"Время", ""}, {"Zeit №1", "Zeit 1"}, {"a€b", "ab"}, {"日時", "日時"}, {"", ""}};
    for (const auto& [typed, kept] : cases) EXPECT_EQ(WithoutCp1251UpperHalf(typed), kept) << typed;
}

}  // namespace
}  // namespace trv
