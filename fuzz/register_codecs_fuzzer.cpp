// The register block decoders on arbitrary register words, and the slave ID texts on arbitrary
// bytes.
//
// Input: register words, two bytes each, high byte first (an odd last byte is dropped). Every
// decoder gets them cut or zero-padded to its block's length, and as they are.
//
// Properties: a decoder takes exactly its block's length; a decoded record encoded again is
// stable (encoding its decoded form gives the same registers: nothing the device sends makes the
// tool write something else every time); a channel name the tool replaced and wrote back is not
// replaced again when it is read back.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "protocol/adjustment_codec.h"
#include "protocol/archive_texts_codec.h"
#include "protocol/channel_codec.h"
#include "protocol/channel_name_rule.h"
#include "protocol/current_inputs_codec.h"
#include "protocol/date_time_codec.h"
#include "protocol/firmware_version.h"
#include "protocol/global_archive_codec.h"
#include "protocol/live_values_codec.h"
#include "protocol/net_parameters_codec.h"
#include "protocol/schedule_codec.h"
#include "protocol/slave_id.h"
#include "protocol/trv_state_codec.h"

namespace trv::fuzz {
namespace {

using Words = std::vector<std::uint16_t>;

Words Resized(const Words& words, std::size_t count) {
    Words block(words.begin(), words.begin() + std::min(words.size(), count));
    block.resize(count, 0);
    return block;
}

bool Same(std::span<const std::uint16_t> a, std::span<const std::uint16_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Decode, encode, decode, encode: the two encodings must agree.
template <class Decode, class Encode>
void CheckStable(const Words& words, std::size_t count, Decode decode, Encode encode) {
    FUZZ_CHECK(words.size() == count || !decode(words));
    const auto first = decode(Resized(words, count));
    FUZZ_CHECK(first.has_value());
    const auto once = encode(*first);
    const auto second = decode(Words(once.begin(), once.end()));
    FUZZ_CHECK(second.has_value());
    FUZZ_CHECK(Same(once, encode(*second)));
}

void CheckArchiveTexts(const Words& words) {
    SGlobalArchiveParameters record;
    FUZZ_CHECK(words.size() == kArchiveTextsBlock.count || !DecodeArchiveTexts(words, record));
    FUZZ_CHECK(DecodeArchiveTexts(Resized(words, kArchiveTextsBlock.count), record));
    const auto once = EncodeArchiveTexts(record);
    SGlobalArchiveParameters again;
    FUZZ_CHECK(DecodeArchiveTexts(once, again));
    FUZZ_CHECK(Same(once, EncodeArchiveTexts(again)));
}

void CheckChannel(const Words& words, std::uint16_t channel) {
    const auto decode = [channel](const Words& w) { return DecodeChannel(w, channel); };
    CheckStable(words, kChannelBlockWords, decode, EncodeChannel);
    // The rule as the device session applies it, with a pattern in the device's alphabet and one
    // without: after a write-back, reading the name again must not ask for another one.
    for (const std::string_view pattern : {"Канал", "Channel"}) {
        auto record = *DecodeChannel(Resized(words, kChannelBlockWords), channel);
        FUZZ_CHECK(record.channelNumber == channel);
        if (!ApplyChannelNameRule(record, pattern)) continue;
        const auto written = EncodeChannel(record);
        auto readBack = *DecodeChannel(Words(written.begin(), written.end()), channel);
        FUZZ_CHECK(!ApplyChannelNameRule(readBack, pattern));
    }
}

void CheckReadOnlyBlocks(const Words& words) {
    FUZZ_CHECK(words.size() == kAdjustmentBlock.count || !DecodeAdjustmentResult(words));
    FUZZ_CHECK(DecodeAdjustmentResult(Resized(words, kAdjustmentBlock.count)).has_value());
    FUZZ_CHECK(words.size() == kTrvStateBlock.count || !DecodeTrvState(words));
    const auto state = DecodeTrvState(Resized(words, kTrvStateBlock.count));
    FUZZ_CHECK(state && state->memorySignature.size() == 2 + 64);
    const auto live = DecodeLiveValues(words);
    FUZZ_CHECK(live.has_value() == (words.size() % kLiveValueWords == 0));
    if (live) FUZZ_CHECK(live->size() == words.size() / kLiveValueWords);
}

void CheckSlaveId(const std::uint8_t* data, std::size_t size) {
    const std::string text = SlaveIdText(std::span(data, size));
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    HasArchiveTexts(FirmwareVersionHundredths(text));
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    const auto words = WordsFromBytes(std::span(data, size - size % 2));
    FUZZ_CHECK(words.has_value());
    CheckStable(*words, kNetParametersBlock.count, DecodeNetParameters, EncodeNetParameters);
    CheckStable(*words, kGlobalArchiveBlock.count, DecodeGlobalArchiveParameters,
                EncodeGlobalArchiveParameters);
    CheckStable(*words, kDateTimeBlock.count, DecodeDateTime, EncodeDateTime);
    CheckStable(*words, kCurrentInputsBlock.count, DecodeCurrentInputs, EncodeCurrentInputs);
    CheckStable(*words, kScheduleBlock.count, DecodeSchedule, EncodeSchedule);
    CheckArchiveTexts(*words);
    CheckChannel(*words, size > 0 ? data[0] % kChannelCount : 0);
    CheckReadOnlyBlocks(*words);
    CheckSlaveId(data, size);
    return 0;
}
