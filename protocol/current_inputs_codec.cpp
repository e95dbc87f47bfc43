/*
 * Converts the current inputs to and from their 24-register block, each input taking six
 * consecutive registers in the same layout both ways.
 */
#include "protocol/current_inputs_codec.h"

namespace trv {
namespace {

constexpr std::size_t kWordsPerInput = 6;

}  // namespace

std::array<std::uint16_t, 24> EncodeCurrentInputs(const CurrentInputs& inputs) {
    std::array<std::uint16_t, 24> words{};
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        // Input k starts at register 6 × k: input 2 occupies registers 12 to 17.
        const std::size_t at = k * kWordsPerInput;
        words[at] = ByteFieldWord(inputs[k].meterRange);
        // Only the low 16 bits of the filter fit; a filter of 0x10005 goes as 5.
        words[at + 1] = static_cast<std::uint16_t>(inputs[k].filter & 0xFFFFu);
        PutFloat(words, at + 2, inputs[k].minPhysical);
        PutFloat(words, at + 4, inputs[k].maxPhysical);
    }
    return words;
}

std::optional<CurrentInputs> DecodeCurrentInputs(std::span<const std::uint16_t> words) {
    if (words.size() != kCurrentInputsBlock.count) return std::nullopt;
    CurrentInputs inputs;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::size_t at = k * kWordsPerInput;
        inputs[k].meterRange = words[at];
        inputs[k].filter = words[at + 1];
        inputs[k].minPhysical = GetFloat(words, at + 2);
        inputs[k].maxPhysical = GetFloat(words, at + 4);
    }
    return inputs;
}

}  // namespace trv
