/*
 * Adapts one bus operation to the protocol's exchanges. Blocks are read as bytes and turned into
 * register words, words are turned into bytes for writes, and card requests go out with the answer
 * rules of their function.
 */
#include "protocol/session_exchange.h"

#include "protocol/card_answers.h"

namespace trv {

std::optional<std::vector<std::uint16_t>> ReadBlock(CBusOperation& op, std::uint8_t slave,
                                                    SRegisterBlock block) {
    const auto bytes = op.ReadHoldingRegisters(slave, block.first, block.count);
    if (!bytes) return std::nullopt;
    // The client has checked the byte count against the register count.
    return WordsFromBytes(*bytes);
}

bool WriteBlock(CBusOperation& op, std::uint8_t slave, std::uint16_t first,
                std::span<const std::uint16_t> words) {
    return op.WriteMultipleRegisters(slave, first, BytesFromWords(words));
}

CardExchange CardExchangeOf(CBusOperation& op, std::uint8_t slave) {
    // The lambda holds op by reference, so it may be called only while that operation is still
    // alive.
    return [&op, slave](const SCardRequest& request, BusError& error) {
        auto answer = op.CardRequest(slave, static_cast<std::uint8_t>(request.function),
                                     request.data, CardAnswerRules(request.function));
        // error is set on every call: None when an answer came, otherwise the operation's last
        // error.
        error = answer ? BusError::None : op.LastError();
        return answer;
    };
}

}  // namespace trv
