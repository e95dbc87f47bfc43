// The Modbus client on arbitrary answers: every function the program sends (0x03, 0x10, 0x11 and
// each card sub-function of 0x47) gets the fuzzer's bytes back as the device's answer, through a
// scripted transport in memory (the client reads an answer as it would read a port: what came,
// then nothing).
//
// Input: byte 0 chooses the request (low four bits, modulo 9) and, with bit 7, has the answer's
// CRC appended so that the checks behind the CRC are reached; byte 1 is the request's number
// (register count, entry number, chunk offset); the rest is the answer.
//
// Properties: an accepted answer gives exactly what its request asked for and decodes with the
// card protocol's decoders; a refused one leaves an error code.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "link/modbus_crc.h"
#include "link/modbus_master.h"
#include "protocol/card_answers.h"
#include "protocol/card_requests.h"
#include "tests/link/scripted_transport.h"

namespace trv::fuzz {
namespace {

constexpr std::uint8_t kSlave = 0x10;
constexpr std::size_t kMaxAnswer = 300;  // longer than any answer the client reads

// The length the client transmits for a frame of `length` bytes before its CRC.
std::size_t FramedLength(std::size_t length) {
    std::array<std::uint8_t, CModBusMaster::kBufferSize> scratch{};
    return FinishRequestFrame(scratch, length);
}

struct SHarness {
    test::CScriptedTransport line;
    CModBusMaster master{&line};

    SHarness() {
        master.SetRetryCount(0);
        master.SetBusyWait(false, 0);
    }

    // The next request is answered with these bytes.
    void Arm(std::vector<std::uint8_t> answer) {
        line.Clear();
        line.Answer(std::move(answer));
    }
    // The client sent one request of the length its frame has, and it took the answer.
    bool Answered(std::size_t requestLength) const {
        return line.Sent().size() == 1 && line.Sent()[0].size() == requestLength &&
               line.AllAnswered();
    }
};

void ExpectFailure(const CModBusMaster& master) {
    FUZZ_CHECK(master.LastFailed());
    FUZZ_CHECK(master.LastError() != BusError::None);
}

void ReadRegisters(SHarness& h, std::uint8_t number, std::vector<std::uint8_t> answer) {
    const std::uint16_t count = number % CModBusMaster::kMaxReadRegisters + 1;
    const std::size_t requestLength = FramedLength(6);
    h.Arm(std::move(answer));
    const auto data = h.master.ReadHoldingRegisters(kSlave, 0x0040, count);
    FUZZ_CHECK(h.Answered(requestLength));
    if (!data) return ExpectFailure(h.master);
    FUZZ_CHECK(data->size() == 2u * count);
}

void WriteRegisters(SHarness& h, std::uint8_t number, std::vector<std::uint8_t> answer) {
    const std::size_t count = number % CModBusMaster::kMaxWriteRegisters + 1;
    const std::vector<std::uint8_t> registers(2 * count, 0x5A);
    const std::size_t requestLength = FramedLength(7 + registers.size());
    h.Arm(std::move(answer));
    const bool written = h.master.WriteMultipleRegisters(kSlave, 0x0080, registers);
    FUZZ_CHECK(h.Answered(requestLength));
    if (!written) ExpectFailure(h.master);
}

void ReportSlaveId(SHarness& h, std::vector<std::uint8_t> answer) {
    const std::size_t requestLength = FramedLength(2);
    h.Arm(std::move(answer));
    const auto text = h.master.ReportSlaveId(kSlave);
    FUZZ_CHECK(h.Answered(requestLength));
    if (!text) return ExpectFailure(h.master);
    FUZZ_CHECK(!text->empty() && text->back() == 0);
    FUZZ_CHECK(text->size() <= 256);
}

std::optional<SCardRequest> CardRequestFor(ECardFunction function, std::uint8_t number) {
    const std::uint32_t offset = number * std::uint32_t{kCardChunkSize};
    switch (function) {
        case ECardFunction::DirectoryInfo: return DirectoryInfoRequest("\\ARCH\\*.*");
        case ECardFunction::DirectoryItem: return DirectoryItemRequest(number + 1u);
        case ECardFunction::ReadFirst: return ReadFirstRequest(offset, "\\ARCH\\2026-11-02.csv");
        case ECardFunction::ReadNext: return ReadNextRequest(offset);
        case ECardFunction::Delete: return DeleteRequest("\\readme.txt");
        case ECardFunction::Status: return CardStatusRequest();
    }
    return std::nullopt;
}

// What an accepted answer of the sub-function must give to the code that uses it.
void ExpectDecodable(ECardFunction function, const SCardRequest& request,
                     const std::vector<std::uint8_t>& data) {
    switch (function) {
        case ECardFunction::DirectoryInfo:
        case ECardFunction::DirectoryItem: FUZZ_CHECK(DecodeEntryRecord(data).has_value()); break;
        case ECardFunction::ReadFirst:
        case ECardFunction::ReadNext: {
            const std::uint32_t offset = std::uint32_t{request.data[0]} << 24 |
                                         std::uint32_t{request.data[1]} << 16 |
                                         std::uint32_t{request.data[2]} << 8 | request.data[3];
            const auto chunk = ChunkBytes(data, offset);
            FUZZ_CHECK(chunk.has_value() && chunk->size() <= kCardChunkSize);
            break;
        }
        case ECardFunction::Delete: FUZZ_CHECK(data.size() == 1 && data[0] == 0); break;
        case ECardFunction::Status: FUZZ_CHECK(DecodeCardStatus(data).has_value()); break;
    }
}

void CardRequest(SHarness& h, ECardFunction function, std::uint8_t number,
                 std::vector<std::uint8_t> answer) {
    const std::optional<SCardRequest> request = CardRequestFor(function, number);
    FUZZ_CHECK(request.has_value());
    const std::size_t requestLength = FramedLength(4 + request->data.size());
    h.Arm(std::move(answer));
    const auto data = h.master.CardRequest(kSlave, static_cast<std::uint8_t>(function),
                                           request->data, CardAnswerRules(function));
    FUZZ_CHECK(h.Answered(requestLength));
    if (!data) return ExpectFailure(h.master);
    FUZZ_CHECK(data->size() <= CModBusMaster::kMaxCardData);
    ExpectDecodable(function, *request, *data);
}

}  // namespace
}  // namespace trv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    using namespace trv::fuzz;
    if (size < 2) return 0;
    static SHarness harness;
    const std::uint8_t choice = (data[0] & 0x0F) % 9;
    const std::uint8_t number = data[1];
    std::vector<std::uint8_t> answer(data + 2, data + std::min(size, kMaxAnswer + 2));
    if (data[0] & 0x80) {
        const std::uint16_t crc = ModbusCrc16(answer);
        answer.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        answer.push_back(static_cast<std::uint8_t>(crc >> 8));
    }
    switch (choice) {
        case 0: ReadRegisters(harness, number, std::move(answer)); break;
        case 1: WriteRegisters(harness, number, std::move(answer)); break;
        case 2: ReportSlaveId(harness, std::move(answer)); break;
        default:
            CardRequest(harness, static_cast<ECardFunction>(choice - 2), number, std::move(answer));
            break;
    }
    return 0;
}
