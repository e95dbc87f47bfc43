#pragma once
// The recorded conversation with a device implementation written independently of ours
// (tests/protocol/data/conversation.json): each request as the tool frames it and the device's
// answer, some with the register values the device held.

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trv::test {

using Bytes = std::vector<std::uint8_t>;

struct SSampleExchange {
    std::string what;
    Bytes request;
    Bytes answer;
    boost::property_tree::ptree decoded;  // empty when the exchange carries no values
};

// Every exchange of the conversation, in order.
const std::vector<SSampleExchange>& Conversation();

// The one exchange whose description starts with the text; fails the test when there is none.
const SSampleExchange& Exchange(std::string_view descriptionStart);

// A whole request frame: address, function, data, CRC (low byte first) and the padding byte that
// makes every frame the tool sends odd in length. The CRC is computed bit by bit here, a way
// independent of the link's table.
Bytes RequestFrame(std::uint8_t slave, std::uint8_t function, std::span<const std::uint8_t> data);

// The data bytes of an answer to function 0x03 (after the byte count), or of function 0x47
// (after the sub-function and byte count), checked against the frame's own lengths and CRC.
Bytes RegisterAnswerData(const Bytes& answer);
Bytes CardAnswerData(const Bytes& answer);

}  // namespace trv::test
