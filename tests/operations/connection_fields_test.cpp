// The communication panel's rules: its field checks with their messages, the modified marks
// against the configuration, the statistics and current-connection texts, when a save writes the
// network parameters and how the write's outcome counts.
// Texts are the built-in ones (no language file beside the tests).

#include "operations/connection_fields.h"

#include <gtest/gtest.h>

#include <functional>

namespace trv {
namespace {

using Field = EConnectionField;

// The message FieldCheckFailure must give for the text, or empty when the text passes, since the
// loop compares against value_or("").
struct SCheckCase {
    Field field;
    std::string text;
    std::string failure;  // empty: passes
};

// Cases sit on each bound, one past it, and on empty or partly numeric texts, so a wrong bound or
// a pattern matching only part of the text shows. Phone texts pass only as digits with at most one
// leading plus.
TEST(ConnectionFieldsTest, FieldChecksPassTheirRangeAndNameTheFailure) {
    const std::string phoneMessage = "Должен быть номер телефона: только цифры и, возможно, знак «+» вначале";
    const SCheckCase cases[] = {
        {Field::Address, "1", ""},
        {Field::Address, "247", ""},
        {Field::Address, "0", "Должно быть число в пределах от 1 до 247"},
        {Field::Address, "248", "Должно быть число в пределах от 1 до 247"},
        {Field::Address, "", "Должно быть число в пределах от 1 до 247"},
        {Field::Address, "1a", "Должно быть число в пределах от 1 до 247"},
        {Field::Delay, "0", ""},
        {Field::Delay, "255", ""},
        {Field::Delay, "256", "Должно быть число в пределах от 0 до 255"},
        {Field::Delay, "-1", "Должно быть число в пределах от 0 до 255"},
        {Field::Phone, "", phoneMessage},
        {Field::Phone, "+74951234567", ""},
        {Field::Phone, "84951234567", ""},
        {Field::Phone, "8-495", phoneMessage},
        {Field::Phone, "++7", phoneMessage},
        {Field::ModemDelay, "0", ""},
        {Field::ModemDelay, "10000", ""},
        {Field::ModemDelay, "10001", "Должно быть число в пределах от 0 до 10000"},
        {Field::RepeatCount, "3", "Должно быть число в пределах от 4 до 99"},
        {Field::RepeatCount, "4", ""},
        {Field::RepeatCount, "99", ""},
    };
    for (const SCheckCase& c : cases) {
        // FieldCheckFailure gives an empty optional on a pass, so value_or("") turns a pass into
        // the empty expected message.
        const auto failure = FieldCheckFailure(ConnectionFieldRule(c.field).check, c.text);
        EXPECT_EQ(failure.value_or(""), c.failure) << static_cast<int>(c.field) << " '" << c.text << "'";
    }
}

TEST(ConnectionFieldsTest, BoundsArePrintedWithTheFieldsDecimals) {
    // A signed decimal pattern with bounds -1.5 and 2.25 and two decimals, so the message prints
    // -1.50 rather than -1.5.
    const SFieldCheck check{R"(^-?\d+(\.\d+)?$)", -1.5, 2.25, 2};
    EXPECT_EQ(FieldCheckFailure(check, "3").value_or(""), "Должно быть число в пределах от -1.50 до 2.25");
    // The upper bound itself passes: the range is inclusive.
    EXPECT_FALSE(FieldCheckFailure(check, "2.25"));
}

TEST(ConnectionFieldsTest, FieldNumbersAreTheLeadingDigitsWithinSixteenBits) {
    // Only leading digits count and the number saturates at 65535: "12x" gives 12, "x12" gives 0,
    // "99999" gives 65535, "007" gives 7.
    const std::pair<std::string, std::uint16_t> cases[] = {
        {"16", 16}, {"", 0}, {"12x", 12}, {"x12", 0}, {"65535", 65535}, {"99999", 65535}, {"007", 7}};
    for (const auto& [text, number] : cases) EXPECT_EQ(FieldNumber(text), number) << text;
}

// A named change applied to the fields read from a default configuration, the device-copy flag,
// and the marks expected.
struct SMarkCase {
    const char* name;
    std::function<void(SConnectionFields&)> change;
    bool copyValid;
    SConnectionMarks marks;
};

TEST(ConnectionFieldsTest, MarksCompareWithTheDeviceCopyAndTheStoredModemValues) {
    // Without a valid device copy the first three marks are set even when nothing changed. "016"
    // raises no address mark, so the address is compared by number, not by text.
    const SMarkCase cases[] = {
        {"as stored, copy valid", [](SConnectionFields&) {}, true, {}},
        {"as stored, no device copy yet", [](SConnectionFields&) {}, false, {true, true, true, false, false, false}},
        {"speed", [](SConnectionFields& f) { f.speedCode = 9; }, true, {.speed = true}},
        {"address", [](SConnectionFields& f) { f.address = "17"; }, true, {.address = true}},
        {"address with a leading zero", [](SConnectionFields& f) { f.address = "016"; }, true, {}},
        {"delay", [](SConnectionFields& f) { f.delay = "5"; }, true, {.delay = true}},
        {"phone", [](SConnectionFields& f) { f.phone = "123"; }, true, {.phone = true}},
        {"modem delay", [](SConnectionFields& f) { f.modemDelay = "900"; }, false,
         {true, true, true, false, true, false}},
        {"repeat count", [](SConnectionFields& f) { f.repeatCount = "5"; }, true, {.repeatCount = true}},
    };
    for (const SMarkCase& c : cases) {
        // A fresh default configuration per case, so the marks come only from this case's change
        // and flag.
        CConfigurationData configuration;
        configuration.NetParamsCopyValid = c.copyValid;
        SConnectionFields shown = ConnectionFieldsOf(configuration);
        c.change(shown);
        EXPECT_EQ(ConnectionMarks(shown, configuration), c.marks) << c.name;
    }
}

// The share is errors over packets with two decimals: 1 of 3 gives 33.33%, and zero packets gives
// 0.00%.
TEST(ConnectionFieldsTest, StatisticsShowTheErrorShare) {
    const std::pair<SLinkStatistics, std::string> cases[] = {
        {{0, 0}, "Пакетов: 0\nОшибок: 0 (0.00%)"},
        {{3, 1}, "Пакетов: 3\nОшибок: 1 (33.33%)"},
        {{8, 8}, "Пакетов: 8\nОшибок: 8 (100.00%)"},
    };
    for (const auto& [statistics, text] : cases) EXPECT_EQ(StatisticsText(statistics), text);
}

TEST(ConnectionFieldsTest, CurrentConnectionNamesPortKindAndSpeedOfTheKind) {
    // connection_type 1 selects RS-232 with port_speed as speed code, 0 selects the modem with
    // modem_baud_rate; code 9 prints 115200 and code 5 prints 19200, each followed by the fixed
    // -8-1-Нет.
    CConfigurationData configuration;
    configuration.com_port = "/dev/ttyUSB0";
    configuration.port_speed = 9;
    configuration.modem_baud_rate = 5;
    configuration.connection_type = 1;
    EXPECT_EQ(CurrentConnectionText(configuration), "/dev/ttyUSB0 (RS-232)  115200-8-1-Нет");
    configuration.connection_type = 0;
    EXPECT_EQ(CurrentConnectionText(configuration), "/dev/ttyUSB0 (Модем)  19200-8-1-Нет");
}

TEST(ConnectionFieldsTest, ASaveWritesWhenTheCopyIsInvalidOrAValueChanged) {
    // Printed below in this order: speed code 3, device address 16, response delay 1.
    const SNetParameters before{3, 16, 1};
    struct SCase {
        SNetParameters after;
        bool copyValid;
        ConnectionMode mode;
        bool write;
    };
    // A write is needed when the device copy is invalid or a compared value differs; over a modem
    // the speed is not compared, so a speed change alone writes nothing there, while a new address
    // still writes.
    const SCase cases[] = {
        {{3, 16, 1}, true, ConnectionMode::Direct, false},
        {{3, 16, 1}, false, ConnectionMode::Direct, true},
        {{9, 16, 1}, true, ConnectionMode::Direct, true},
        {{9, 16, 1}, true, ConnectionMode::Modem, false},  // the speed is not the panel's over a modem
        {{3, 17, 1}, true, ConnectionMode::Modem, true},
        {{3, 16, 2}, true, ConnectionMode::Direct, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(NetWriteNeeded(before, c.after, c.copyValid, c.mode), c.write)
            << c.after.speedCode << " " << c.after.deviceAddress << " " << c.after.responseDelay;
}

TEST(ConnectionFieldsTest, AWriteWithoutAnswerCountsAsDoneButNotAsComplete) {
    using Outcome = ENetWriteOutcome;
    struct SCase {
        bool cancelled, failed;
        BusError bus;
        ModemError modem;
        Outcome outcome;
    };
    // Success is Complete; a bus timeout is TimedOut when the modem reports no error or a timeout,
    // Undone with NoModemClient; every other failure and any cancel, even one without a failure,
    // is Undone.
    const SCase cases[] = {
        {false, false, BusError::None, ModemError::None, Outcome::Complete},
        {false, true, BusError::Timeout, ModemError::None, Outcome::TimedOut},
        {false, true, BusError::Timeout, ModemError::Timeout, Outcome::TimedOut},
        {false, true, BusError::Timeout, ModemError::NoModemClient, Outcome::Undone},
        {false, true, BusError::IllegalDataValue, ModemError::None, Outcome::Undone},
        {false, true, BusError::PortNotOpened, ModemError::None, Outcome::Undone},
        {true, true, BusError::Cancelled, ModemError::None, Outcome::Undone},
        {true, false, BusError::None, ModemError::None, Outcome::Undone},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(NetWriteOutcome(c.cancelled, c.failed, c.bus, c.modem), c.outcome)
            << c.cancelled << c.failed << static_cast<int>(c.bus) << "/" << static_cast<int>(c.modem);
}

}  // namespace
}  // namespace trv
