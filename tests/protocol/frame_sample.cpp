/*
 * Loads the recorded conversation from its JSON file on the first call to Conversation and keeps
 * it in a function-local static that every later lookup shares. RequestFrame builds the bytes the
 * tool would send, for comparison with the recorded requests. The answer helpers check an answer's
 * length and CRC before returning its data. Failures go through gtest expectations and yield empty
 * results, so a test runs on and fails on its values.
 */
#include "frame_sample.h"

#include <gtest/gtest.h>
#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace trv::test {
namespace {

// Each whitespace-separated token is read as one base-16 byte, so "10 47 01" gives three bytes.
Bytes ParseHex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return bytes;
}

// Starts from 0xFFFF and takes each byte low bit first: the register shifts right, and it is XORed
// with 0xA001 whenever the bit shifted out was set.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// Checks the CRC that follows the first `length` bytes and returns the bytes [from, length).
Bytes CheckedPart(const Bytes& frame, std::size_t from, std::size_t length) {
    EXPECT_GE(frame.size(), length + 2);
    // A short frame yields no data, so the decoders after it fail on content instead of reading
    // past the end.
    if (frame.size() < length + 2) return {};
    const std::uint16_t crc = Crc16(std::span(frame).first(length));
    EXPECT_EQ(frame[length], crc & 0xFF);
    EXPECT_EQ(frame[length + 1], crc >> 8);
    return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(from),
                 frame.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

const std::vector<SSampleExchange>& Conversation() {
    static const std::vector<SSampleExchange> exchanges = [] {
        boost::property_tree::ptree root;
        boost::property_tree::read_json(TRV340_SOURCE_DIR "/tests/protocol/data/conversation.json",
                                        root);
        std::vector<SSampleExchange> list;
        for (const auto& [key, item] : root) {
            SSampleExchange e;
            e.what = item.get<std::string>("what");
            e.request = ParseHex(item.get<std::string>("request"));
            e.answer = ParseHex(item.get<std::string>("answer"));
            if (auto decoded = item.get_child_optional("decoded")) e.decoded = *decoded;
            list.push_back(std::move(e));
        }
        return list;
    }();
    return exchanges;
}

const SSampleExchange& Exchange(std::string_view descriptionStart) {
    for (const SSampleExchange& e : Conversation())
        if (std::string_view(e.what).starts_with(descriptionStart)) return e;
    ADD_FAILURE() << "no exchange \"" << descriptionStart << "\" in the sample";
    static const SSampleExchange none;
    return none;
}

Bytes RequestFrame(std::uint8_t slave, std::uint8_t function, std::span<const std::uint8_t> data) {
    Bytes frame;
    frame.reserve(data.size() + 5);
    frame.push_back(slave);
    frame.push_back(function);
    for (std::uint8_t b : data) frame.push_back(b);
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    // A register read is 1 + 1 + 4 data + 2 CRC = 8 bytes, so it gains the padding zero and
    // becomes 9.
    if (frame.size() % 2 == 0) frame.push_back(0);
    return frame;
}

Bytes RegisterAnswerData(const Bytes& answer) {
    EXPECT_GE(answer.size(), 5u);
    if (answer.size() < 5) return {};
    // Byte 2 is the count: with a count of 4 the data is bytes 3 to 6, and the CRC sits at bytes 7
    // and 8.
    return CheckedPart(answer, 3, 3u + answer[2]);
}

Bytes CardAnswerData(const Bytes& answer) {
    EXPECT_GE(answer.size(), 6u);
    if (answer.size() < 6) return {};
    // Here byte 2 is the sub-function and byte 3 the count, so the data starts one byte later, at
    // byte 4.
    return CheckedPart(answer, 4, 4u + answer[3]);
}

}  // namespace trv::test
