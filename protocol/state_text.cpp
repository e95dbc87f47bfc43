/*
 * Turns the device state into localized text. Start-cause and status bits are looked up in ordered
 * tables of text keys and numbers and joined in table order, and the pieces become one line of
 * titled parts. Every text is fetched from the current localization at call time, so a language
 * change shows on the next call.
 */
#include "protocol/state_text.h"

#include <span>
#include <string_view>

#include "settings/localization.h"

namespace trv {
namespace {

// One bit mask with the localization key and number of its text.
struct SBitText {
    std::uint32_t bit;
    std::string_view key;
    std::uint16_t id;
};

constexpr SBitText kStartCauses[] = {
    {start_cause::kSoftwareReset, "IDS_SOFT_RESET", 218},
    {start_cause::kHardwareReset, "IDS_HARD_RESET", 219},
    {start_cause::kPowerOn, "IDS_TURNED_ON", 220},
    {start_cause::kIndependentWatchdog, "IDS_WATCHDOG_TIMER_RESET", 221},
    {start_cause::kWindowWatchdog, "IDS_WINDOW_WATCHDOG_TIMER_RESET", 344},
    {start_cause::kLowVoltage, "IDS_LOW_POWER_RESET", 343},
};

constexpr SBitText kStatusFlags[] = {
    {status_flag::kDefaultsInUse, "IDS_DEFAULT_PARAMETERS", 222},
    {status_flag::kFlashFailure, "IDS_FLASH_FAILURE", 223},
    {status_flag::kArchivingSwitchOff, "IDS_ARCHIVING_SWITCH_OFF", 345},
    {status_flag::kArchivingDataLost, "IDS_ARCHIVING_DATA_LOST", 346},
    {status_flag::kNoMemoryCard, "IDS_NO_MEMORY_CARD", 347},
};

// Walks the table rather than the bits, so the output order is the table's. For example, power-on
// plus soft-reset bits give the soft-reset text, the separator, then the power-on text. Bits with
// no table entry are ignored.
std::string JoinSetBits(std::uint32_t value, std::span<const SBitText> texts,
                        std::string_view separator) {
    std::string joined;
    for (const SBitText& t : texts) {
        if ((value & t.bit) == 0) continue;
        if (!joined.empty()) joined += separator;
        joined += GetLocalization()->GetText(t.key, t.id);
    }
    return joined;
}

// Gives "<title>: <value>.\t"; the tab parts follow one another without any other separator.
std::string Part(std::string_view key, std::uint16_t id, const std::string& value) {
    return GetLocalization()->GetText(key, id) + ": " + value + ".\t";
}

}  // namespace

std::string StartCauseText(std::uint32_t startCause) {
    return JoinSetBits(startCause, kStartCauses, ", ");
}

std::string StatusFlagsText(std::uint16_t flags) {
    // Zero is the one case with a text of its own; any nonzero value goes through the table, even
    // if none of its bits are listed.
    if (flags == 0) return GetLocalization()->GetText("IDS_STATE_FLAGS_NOT_SET", 311);
    return JoinSetBits(flags, kStatusFlags, "; ");
}

std::string TrvStateText(const STrvState& state) {
    // The last network error is shown as "%d" shows it.
    const int networkError = static_cast<int>(state.lastNetworkError);
    return Part("IDS_LAST_START_CAUSE", 215, StartCauseText(state.lastStartCause)) +
           Part("IDS_LAST_NET_ERR", 217, std::to_string(networkError)) +
           Part("IDS_MEM_SIGNATURE", 216, state.memorySignature) +
           Part("IDS_STATUS_FLAGS", 224, StatusFlagsText(state.statusFlags));
}

// The flag is a "no card" bit, so a clear bit means present.
bool IsMemoryCardPresent(const STrvState& state) {
    return (state.statusFlags & status_flag::kNoMemoryCard) == 0;
}

}  // namespace trv
