// The service blocks and their texts: slave ID, device state, adjustment result, signature key,
// and the status area's lines (built-in texts, as no language is selected here).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame_sample.h"
#include "protocol/adjustment_codec.h"
#include "protocol/adjustment_text.h"
#include "protocol/bus_report_text.h"
#include "protocol/firmware_version.h"
#include "protocol/signature_key_codec.h"
#include "protocol/slave_id.h"
#include "protocol/state_text.h"
#include "protocol/trv_state_codec.h"

namespace trv {
namespace {

using Words = std::vector<std::uint16_t>;

// The recorded exchange asks device 16 with function 0x11 and no data. The answer has the
// register-read layout, a byte count then data, so the same helper extracts it. The firmware text
// parses to a version that has archive texts.
TEST(SlaveId, TheSampleDeviceNamesItsFirmware) {
    const auto& e = test::Exchange("report slave ID");
    EXPECT_EQ(test::RequestFrame(16, 0x11, {}), e.request);
    const auto data = test::RegisterAnswerData(e.answer);  // same layout: byte count, data
    EXPECT_EQ(SlaveIdText(data), "TRV-340 V1.45");
    EXPECT_TRUE(HasArchiveTexts(FirmwareVersionHundredths(SlaveIdText(data))));
}

// The text stops at the first zero byte. 0xD2 is 'Т' in code page 1251. No bytes give an empty
// string.
TEST(SlaveId, TheTextEndsAtTheFirstZeroAndIsCodePage1251) {
    EXPECT_EQ(SlaveIdText(std::vector<std::uint8_t>{'T', 0, 'x'}), "T");
    EXPECT_EQ(SlaveIdText(std::vector<std::uint8_t>{0xD2, 'V'}), "ТV");
    EXPECT_EQ(SlaveIdText(std::vector<std::uint8_t>{}), "");
}

// Registers 2 to 17 are the memory signature: "0x" plus four upper-case hex digits per register
// makes 66 characters. Register 18 holds the status flags. The lower-case b in the literal is
// printed as 'B'. Eighteen registers are refused.
TEST(TrvStateCodec, SignatureBytesInRegisterOrderAsUpperCaseHex) {
    Words w(19, 0);
    w[0] = 0x0006;
    w[1] = 300;
    w[2] = 0x001F;
    w[3] = 0xA0b1;
    w[17] = 0xFFFE;
    w[18] = 0x8001;
    const auto s = DecodeTrvState(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->lastStartCause, 6u);
    EXPECT_EQ(s->lastNetworkError, 300u);
    EXPECT_EQ(s->memorySignature, "0x001FA0B1" + std::string(52, '0') + "FFFE");
    EXPECT_EQ(s->memorySignature.size(), 66u);
    EXPECT_EQ(s->statusFlags, 0x8001);
    EXPECT_FALSE(DecodeTrvState(Words(18, 0)));
}

// Cause names follow the text table's order, not ascending bits: 0x0006 puts bit 2's name before
// bit 1's. The names are joined by ", ". Bits 6 and up have no name, so 0xFFC0 gives an empty
// text.
TEST(StateText, StartCausesInTheirFixedOrder) {
    EXPECT_EQ(StartCauseText(0x0006), "Прогр. сброс, Вкл. питания");
    EXPECT_EQ(StartCauseText(0x0021), "Аппар. сброс, Падение напряжения");
    EXPECT_EQ(StartCauseText(0x0018), "Независимый сторожевой таймер, Window сторожевой таймер");
    EXPECT_EQ(StartCauseText(0), "");
    EXPECT_EQ(StartCauseText(0xFFC0), "") << "bits without a meaning";
}

// Zero has its own text. Set flags are joined by "; ".
TEST(StateText, StatusFlags) {
    EXPECT_EQ(StatusFlagsText(0), "не установлены");
    EXPECT_EQ(StatusFlagsText(0x8001), "По умолчанию; Карта памяти отсутствует");
    EXPECT_EQ(StatusFlagsText(0x000E),
              "Отказ FLASH; Переключатель архивирования выключен; Потеря данных архивирования");
}

TEST(StateText, TheWholeLineAndTheCardState) {
    STrvState s;
    s.lastStartCause = 0x02;
    s.lastNetworkError = 12;
    s.memorySignature = "0xAB";
    s.statusFlags = 0x8001;
    EXPECT_EQ(TrvStateText(s),
              "Причина последнего старта: Вкл. питания.\tПоследняя сетевая ошибка: 12.\t"
              "Сигнатура памяти: 0xAB.\tФлаги статуса: По умолчанию; Карта памяти отсутствует.\t");
    // Bit 15 marks the card as absent, so 0x7FFF, with every other bit set, still counts as a card
    // present.
    EXPECT_FALSE(IsMemoryCardPresent(s));
    s.statusFlags = 0x7FFF;
    EXPECT_TRUE(IsMemoryCardPresent(s));
}

// The bus text comes first, and the modem text follows after ", " when it has one. A bus code
// without a text, such as 99, gets the unrecognised-error text.
TEST(BusReportText, BusAndModemMessages) {
    struct Case {
        std::uint32_t bus, modem;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, ""},
        {40, 1, "Истек таймаут операции устройства, таймаут модема"},
        {0, 4, "неверные данные в ответе модема"},
        {2, 0, "Неверный адрес данных"},
        {18, 5, "Больше нет файлов"},  // modem codes 5 to 7 have no text
        {41, 7, "Операция отменена"},
        {99, 0, "Неопознаная ошибка"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BusReportText(static_cast<BusError>(c.bus), static_cast<ModemError>(c.modem)),
                  c.text)
            << c.bus << "/" << c.modem;
}

// The high byte of register 0 is dropped, so 0xFF02 gives 2. 0x3F00 0x0000 is 0.5f and 0xBFA0
// 0x0000 is -1.25f. Four registers are refused.
TEST(AdjustmentCodec, ResultCodeInTheLowByteThenTwoFloats) {
    const auto r = DecodeAdjustmentResult(Words{0xFF02, 0x3F00, 0, 0xBFA0, 0});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->resultCode, 2);
    EXPECT_EQ(r->rms, 0.5f);
    EXPECT_EQ(r->value, -1.25f);
    EXPECT_FALSE(DecodeAdjustmentResult(Words(4, 0)));
}

// Codes 0 to 4 have texts and 5 does not. The whole result prints both floats with three decimals,
// rounding 12.3456 to 12.346. An unknown code leaves nothing before the semicolon.
TEST(AdjustmentText, CodesAndTheWholeResult) {
    EXPECT_EQ(AdjustmentResultCodeText(0), "ОК");
    EXPECT_EQ(AdjustmentResultCodeText(4), "Таймаут");
    EXPECT_EQ(AdjustmentResultCodeText(5), "");
    EXPECT_EQ(AdjustmentResultText({1, 0.5f, -1.25f}),
              "Результат юстировки: Ошибка RMS; RMS=0.500 Value=-1.250");
    EXPECT_EQ(AdjustmentResultText({7, 0.0f, 12.3456f}),
              "Результат юстировки: ; RMS=0.000 Value=12.346");
}

// Key byte 0 goes to the low byte of register 0 and byte 1 to its high byte. This is the opposite
// of the high-first byte order used by the register blocks.
TEST(SignatureKeyCodec, TheBytesOfEachPairAreExchanged) {
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
    const auto w = EncodeSignatureKey(key);
    EXPECT_EQ(Words(w.begin(), w.end()),
              (Words{0x0201, 0x0403, 0x0605, 0x0807, 0x0A09, 0x0C0B, 0x0E0D, 0x100F}));
}

}  // namespace
}  // namespace trv
