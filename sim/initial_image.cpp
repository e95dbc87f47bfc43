/*
 * Fills a register image with the device's starting contents in a fixed order: network settings
 * from the arguments, the common-parameters block, every channel through FillChannel, then channel
 * index 1 rewritten by FillRecordedChannel, the four current-input blocks, the archiving schedule
 * and the texts block. FillRecordedChannel has to run after the channel loop, or FillChannel would
 * overwrite it. Every text is converted to CP1251 and padded with zero bytes to its slot size.
 */
#include "sim/initial_image.h"

#include <array>
#include <string>

#include "platform/codepage.h"

namespace trv::sim {
namespace {

using namespace regs;

// Names of channel indexes 0 to 15; every later channel is named "Channel N" with N = index + 1.
constexpr std::array<const char*, 16> kNamedChannels = {
    "Температура T1", "Давление P1", "Температура T2", "Давление P2", "Расход Q1", "Расход Q2",
    "Flow F1",        "Level L1",       "Уровень L2",  "Напряжение U1", "Ток I1",  "Мощность N1",
    "Current 1",      "Current 2",      "Current 3",   "Current 4",
};

// resize both pads a short text with zeros and cuts a long one; since CP1251 has one byte per
// character, the cut falls between characters.
void SetText(DeviceRegisters& image, std::uint16_t first, std::size_t slotBytes, const std::string& utf8) {
    std::string bytes = Utf8ToCp1251(utf8);
    bytes.resize(slotBytes, '\0');
    image.SetBytes(first, bytes);
}

void FillChannel(DeviceRegisters& image, unsigned c) {
    const std::uint16_t b = ChannelBase(c);
    // In use: the first 24 channels, then every fourth (24, 28, ...); archived: the first 16, then
    // every eighth (16, 24, 32, ...). Bit 0 of the flags marks archived, bit 1 marks in use.
    const bool inUse = c < 24 || c % 4 == 0;
    const bool archived = c < 16 || c % 8 == 0;
    image.Set(b + kChannelFlags, static_cast<std::uint16_t>((archived ? 1 : 0) | (inUse ? 2 : 0)));
    SetText(image, b + kChannelName, kChannelNameBytes,
            c < kNamedChannels.size() ? std::string(kNamedChannels[c]) : "Channel " + std::to_string(c + 1));
    // Channels 12 to 15 are the four current inputs; the others poll instruments with every protocol.
    const unsigned protocol = (c >= 12 && c < 16) ? 3 + (c - 12) : c % 3;
    const bool vesk = protocol == 2;
    image.Set(b + 17, static_cast<std::uint16_t>(protocol));
    image.Set(b + 18, static_cast<std::uint16_t>(1 + c % 32));
    image.Set(b + 19, static_cast<std::uint16_t>(250 + 50 * (c % 8)));
    image.Set(b + 20, static_cast<std::uint16_t>(c % 13));
    // The position cycles from -3 to 3 and is stored in two's complement, so channel 0 holds -3 as
    // 0xFFFD.
    image.Set(b + kChannelDecimalPoint, static_cast<std::uint16_t>(static_cast<int>(c % 7) - 3));
    // Set for every odd channel and for 6, 22, 38 and 54.
    image.Set(b + kChannelCrash, static_cast<std::uint16_t>(c % 2 == 1 || c % 16 == 6 ? 1 : 0));
    // The float takes two registers, 23 and 24, which is why the next value goes to 25.
    image.SetFloat(b + 23, 0.25F * static_cast<float>(c % 5));
    image.Set(b + 25, static_cast<std::uint16_t>(c % 2));
    image.Set(b + 26, static_cast<std::uint16_t>(256 + 2 * c));
    image.Set(b + 27, static_cast<std::uint16_t>(1 + c % 3));
    image.Set(b + 28, static_cast<std::uint16_t>(vesk ? c % 2 : 0));
    image.Set(b + 29, static_cast<std::uint16_t>(vesk ? 0x1000 + 17 * c : 0));
    image.Set(b + 30, static_cast<std::uint16_t>(vesk ? c : 0xFFFF));
}

// Channel 2 (index 1) exactly as the recorded device answered it.
void FillRecordedChannel(DeviceRegisters& image) {
    const std::uint16_t b = ChannelBase(1);
    image.Set(b + kChannelFlags, 3);
    SetText(image, b + kChannelName, kChannelNameBytes, "Давление P1");
    // The values of registers 17 to 30, in order.
    const std::array<std::uint16_t, 14> rest = {0, 2, 250, 1, 0xFFFE, 0, 0x3F00, 0, 1, 258, 1, 0, 0, 0xFFFF};
    for (std::size_t i = 0; i < rest.size(); ++i) image.Set(static_cast<std::uint16_t>(b + 17 + i), rest[i]);
}

}  // namespace

void FillInitialImage(DeviceRegisters& image, unsigned speedCode, std::uint8_t address) {
    image.Set(kNetSpeedCode, static_cast<std::uint16_t>(speedCode));
    image.Set(kNetAddress, address);
    image.Set(kNetResponseDelay, 1);

    // Common parameters as the recorded device holds them: 19200 bit/s even parity on the instrument
    // network, erase old files on overflow, -12 s per 10 days, 30 s master/spy switching, signatures on.
    const std::array<std::uint16_t, kArchiveCount> archive = {5, 0, 1, 16, 1, 0, 1000, 10, 1, 0xFFF4, 30, 1, 0};
    for (std::size_t i = 0; i < archive.size(); ++i) image.Set(static_cast<std::uint16_t>(kArchive + i), archive[i]);

    for (unsigned c = 0; c < kChannelTotal; ++c) FillChannel(image, c);
    FillRecordedChannel(image);

    // Each current input has six registers: the first cycles 0, 1, 2, 0, the second runs 100, 150,
    // 200, 250, and floats at offsets 2 and 4 hold 0 and 100·(k+1), except the last input, which
    // holds -40 and 400.
    for (unsigned k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint16_t>(kCurrent + 6 * k);
        image.Set(b, static_cast<std::uint16_t>(k % 3));
        image.Set(b + 1, static_cast<std::uint16_t>(100 + 50 * k));
        image.SetFloat(b + 2, k == 3 ? -40.0F : 0.0F);
        image.SetFloat(b + 4, 100.0F * static_cast<float>(k + 1));
    }

    // Continuous archiving; the four ranges 0-5, 6-11, 12-17 and 18-23 h enabled.
    image.Set(kSchedule, 0);
    // Each range takes seven registers from kSchedule + 1; for k = 2 the words at offsets 3 and 6
    // are 12 and 17.
    for (unsigned k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint16_t>(kSchedule + 1 + 7 * k);
        const std::array<std::uint16_t, 7> range = {1, 0, 0, static_cast<std::uint16_t>(6 * k), 0, 0,
                                                    static_cast<std::uint16_t>(6 * k + 5)};
        for (std::size_t i = 0; i < range.size(); ++i) image.Set(static_cast<std::uint16_t>(b + i), range[i]);
    }

    // The four texts lie in 31-byte slots at byte offsets 0, 31, 62 and 93 of the texts block.
    std::string texts;
    for (const char* text : {"Time", "Нет", "Т.аут", "Ошибка"}) {
        std::string slot = Utf8ToCp1251(text);
        slot.resize(kTextSlotBytes, '\0');
        texts += slot;
    }
    image.SetBytes(kTexts, texts);
}

}  // namespace trv::sim
