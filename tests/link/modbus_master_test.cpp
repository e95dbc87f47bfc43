// CModBusMaster on a scripted line in memory (framing checked against a conversation recorded
// with a real device, every check of an answer and its error code) and against a scripted peer on
// a pseudo-terminal (the staged receive with its stray-byte tolerance, retries, the busy wait,
// late answers, cancellation and the settle wait, a lost port).

#include "link/modbus_master.h"

#include <gtest/gtest.h>

#include <future>
#include <random>

#include "link/comport.h"
#include "link/modbus_crc.h"
#include "tests/link/pty_peer.h"
#include "tests/link/scripted_transport.h"

namespace trv {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::CPtyPair;
using test::CScriptedPeer;
using test::Hex;
using test::SPeerStep;
using test::WithCrc;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSlave = 0x10;

COMMTIMEOUTS Timeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant) {
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = multiplier;
    t.ReadTotalTimeoutConstant = constant;
    t.WriteTotalTimeoutMultiplier = multiplier;
    t.WriteTotalTimeoutConstant = constant;
    return t;
}

// Card sub-function rules as the card protocol gives them; here only to drive the client.
const SCardAnswerRules::SExceptionMapping kListing[] = {{4, BusError::DirectoryListError},
                                                        {6, BusError::NoFiles}};
const SCardAnswerRules::SExceptionMapping kEntry[] = {{4, BusError::DirectoryListError},
                                                      {6, BusError::NoMoreFiles}};
const SCardAnswerRules::SExceptionMapping kChunk[] = {{4, BusError::FileReadError},
                                                      {5, BusError::FileOffsetError}};
const SCardAnswerRules::SExceptionMapping kDelete[] = {{4, BusError::FileDeleteError}};
const SCardAnswerRules::SExceptionMapping kStatus[] = {{4, BusError::CardStatusReadError}};

bool OffsetEchoed(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
    return request.size() >= 4 && answer.size() >= 4 &&
           std::equal(request.begin(), request.begin() + 4, answer.begin());
}

SCardAnswerRules RulesFor(std::uint8_t subFunction) {
    switch (subFunction) {
        case 1: return {kListing, nullptr};
        case 2: return {kEntry, nullptr};
        case 3:
        case 4: return {kChunk, OffsetEchoed, true, 4};
        case 5: return {kDelete, nullptr, false};
        default: return {kStatus, nullptr};
    }
}

// The call a recorded request stands for, rebuilt from its bytes.
std::optional<Bytes> CallFor(CModBusMaster& master, const Bytes& request) {
    const std::uint8_t function = request[1];
    if (function == 0x03)
        return master.ReadHoldingRegisters(request[0], (request[2] << 8) | request[3],
                                           (request[4] << 8) | request[5]);
    if (function == 0x11) return master.ReportSlaveId(request[0]);
    const SCardAnswerRules rules = RulesFor(request[2]);
    return master.CardRequest(request[0], request[2], std::span(request).subspan(4, request[3]),
                              rules);
}

struct MasterOnPty : ::testing::Test {
    CPtyPair pty;
    CComport port;
    CModBusMaster master{&port};

    void SetUp() override {
        ASSERT_TRUE(port.Reopen(pty.SlavePath(), DefaultLineSettings(9600), Timeouts(500, 1, 1000)));
        master.SetRetryCount(0);
    }

    std::optional<Bytes> Call(const Bytes& request) { return CallFor(master, request); }
    std::optional<Bytes> ReadOneRegister() { return master.ReadHoldingRegisters(kSlave, 0, 1); }
};

struct MasterOnScriptedLine : ::testing::Test {
    test::CScriptedTransport line;
    CModBusMaster master{&line};

    void SetUp() override { master.SetRetryCount(0); }
};

const Bytes kReadOneRegister = Hex("10 03 00 00 00 01 87 4b 00");
const Bytes kOneRegisterAnswer = WithCrc({0x10, 0x03, 0x02, 0x00, 0x2A});

// The data an accepted answer of function 0x03 or 0x47 hands on: after the header, before the CRC.
Bytes DataOf(const Bytes& answer) {
    const std::size_t header = answer[1] == 0x47 ? 4 : 3;
    return Bytes(answer.begin() + header, answer.end() - 2);
}

TEST(ModbusCrc, TableMatchesABitwiseGenerator) {
    std::mt19937 random(340);
    for (int length = 0; length < 300; ++length) {
        Bytes bytes(static_cast<std::size_t>(length));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        EXPECT_EQ(ModbusCrc16(bytes), test::BitwiseCrc16(bytes)) << length;
    }
    for (unsigned b = 0; b < 256; ++b) {
        const Bytes one{static_cast<std::uint8_t>(b)};
        EXPECT_EQ(ModbusCrc16(one), test::BitwiseCrc16(one)) << b;
    }
    EXPECT_EQ(ModbusCrc16(Hex("10 03 00 40 00 0d")), 0x9a86);  // recorded from a device
}

TEST(BusErrors, EveryCodeHasOneTextReference) {
    struct Row {
        std::uint32_t code;
        const char* key;
        unsigned id;
    } rows[] = {
        {0, "", 0},
        {2, "IDS_MODBUS_ERROR_INVALID_DATA_ADDRESS", 226},
        {4, "IDS_MODBUS_ERROR_UNKNOWN_ERROR", 268},
        {18, "IDS_MODBUS_ERROR_NO_MORE_FILES", 233},
        {34, "IDS_UNINITIALIZED", 245},
        {35, "IDS_ERROR_PORT_NOT_OPENED", 275},
        {40, "IDS_MODBUS_ERROR_TIMEOUT_ERROR", 267},
        {41, "IDS_MODBUS_ERROR_OPERATION_CANCELLED", 645},
        {5, "IDS_MODBUS_ERROR_UNKNOWN_ERROR", 268},   // codes without a text of their own
        {99, "IDS_MODBUS_ERROR_UNKNOWN_ERROR", 268},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BusErrorText(static_cast<BusError>(row.code)).key, row.key) << row.code;
        EXPECT_EQ(BusErrorText(static_cast<BusError>(row.code)).id, row.id) << row.code;
    }
    EXPECT_EQ(ModemErrorText(ModemError::Timeout).key, "IDS_MODEM_ERROR_TIMEOUT");
    EXPECT_EQ(ModemErrorText(ModemError::WriteError).id, 276u);
    for (std::uint32_t code : {0u, 5u, 6u, 7u, 8u})
        EXPECT_TRUE(ModemErrorText(static_cast<ModemError>(code)).key.empty()) << code;
}

TEST(ModbusCrc, EveryTransmittedFrameHasAnOddLength) {
    std::array<std::uint8_t, 16> frame{0x10, 0x11};
    EXPECT_EQ(FinishRequestFrame(frame, 2), 5u);  // 4 bytes framed: padded
    EXPECT_EQ(frame[4], 0x00);
    EXPECT_EQ(FinishRequestFrame(frame, 3), 5u);  // already odd: no padding
}

// Exchanges recorded with a device written independently of ours: what our client sends must
// be byte for byte what was recorded, and the answers must decode to their data or their error.
struct SRecorded {
    const char* what;
    const char* request;
    std::string answer;
    BusError error;
};

std::string FirstChunkAnswer() {
    std::string answer = "10 47 03 fa 00 00 00 00";
    for (int i = 0; i < 246; ++i) answer += " 78";
    return answer + " d9 3a";
}

const SRecorded kConversation[] = {
    {"report slave ID", "10 11 cc 7c 00",
     "10 11 0d 54 52 56 2d 33 34 30 20 56 31 2e 34 35 93 6c", BusError::None},
    {"block 0x0040", "10 03 00 40 00 0d 86 9a 00",
     "10 03 1a 00 05 00 00 00 01 00 10 00 01 00 00 03 e8 00 0a 00 01 ff f4 00 1e 00 01 00 00 da ea",
     BusError::None},
    {"channel 2 block", "10 03 01 40 00 1f 07 6b 00",
     "10 03 3e 00 03 c4 e0 e2 eb e5 ed e8 e5 20 50 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 02 00 fa 00 01 ff fe 00 00 3f 00 00 00 00 01 01 02 00 01 00 "
     "00 00 00 ff ff 76 59",
     BusError::None},
    {"clock block", "10 03 00 80 00 06 c7 61 00",
     "10 03 0c 00 20 00 0b 00 12 00 0c 00 0c 07 ea fb 30", BusError::None},
    {"list the root", "10 47 01 05 5c 2a 2e 2a 00 35 0f",
     "10 47 01 12 00 03 10 00 00 00 00 0a 2d 0d 02 0b 1a 41 52 43 48 00 34 7b", BusError::None},
    {"root entry 1", "10 47 02 02 00 01 d7 3c 00",
     "10 47 02 18 00 00 20 00 00 00 03 0a 2d 0d 02 0b 1a 72 65 61 64 6d 65 2e 74 78 74 00 5f 21",
     BusError::None},
    {"root entry 2: no more", "10 47 02 02 00 02 97 3d 00", "10 c7 06 a2 37", BusError::NoMoreFiles},
    {"list \\ARCH\\", "10 47 01 0a 5c 41 52 43 48 5c 2a 2e 2a 00 32 b5 00",
     "10 47 01 0f 00 03 10 00 00 00 00 0a 2d 0d 02 0b 1a 2e 00 56 52", BusError::None},
    {"first chunk", "10 47 03 19 00 00 00 00 5c 41 52 43 48 5c 32 30 32 36 2d 31 31 2d 30 32 2e 63 73 76 00 5d 27",
     FirstChunkAnswer(), BusError::None},
    {"next chunk", "10 47 04 04 00 00 01 ec 86 5a 00",
     "10 47 04 0c 00 00 01 ec 78 78 78 78 78 78 78 78 83 6b", BusError::None},
    {"chunk beyond the end", "10 47 04 04 00 00 02 58 86 dd 00", "10 c7 05 e2 36",
     BusError::FileOffsetError},
    {"card status", "10 47 06 00 b7 51 00",
     "10 47 06 11 01 00 00 00 80 00 00 00 00 09 fe ff 7f 00 00 00 00 1f 72", BusError::None},
    {"outside every block", "10 03 7f 00 00 01 9e 9f 00", "10 83 02 90 f4",
     BusError::IllegalDataAddress},
};

TEST_F(MasterOnScriptedLine, ReproducesTheRecordedConversation) {
    for (const SRecorded& row : kConversation) {
        SCOPED_TRACE(row.what);
        const Bytes request = Hex(row.request);
        const Bytes answer = Hex(row.answer);
        line.Clear();
        line.Answer(answer);
        const auto result = CallFor(master, request);
        ASSERT_EQ(line.Sent().size(), 1u);
        EXPECT_EQ(test::ToHex(line.Sent()[0]), test::ToHex(request));
        EXPECT_EQ(master.LastError(), row.error);
        EXPECT_EQ(master.LastFailed(), row.error != BusError::None);
        if (row.error != BusError::None) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        if (request[1] == 0x11) {
            Bytes text(answer.begin() + 3, answer.end() - 2);
            text.push_back(0);
            EXPECT_EQ(*result, text);
        } else {
            EXPECT_EQ(*result, DataOf(answer));
        }
    }
}

TEST_F(MasterOnPty, OneRegisterIsSentAsNineBytes) {
    CScriptedPeer peer(pty, {{9, kOneRegisterAnswer}});
    const auto value = ReadOneRegister();
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().at(0), kReadOneRegister);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, (Bytes{0x00, 0x2A}));
    EXPECT_EQ(master.Requests(), 1u);
    EXPECT_EQ(master.FailedAttempts(), 0u);
}

TEST_F(MasterOnPty, WritesRegistersAndChecksTheEcho) {
    const Bytes registers{0x00, 0x05, 0x01, 0x02};
    const Bytes frame = WithCrc({0x10, 0x10, 0x00, 0x40, 0x00, 0x02, 0x04, 0x00, 0x05, 0x01, 0x02});
    ASSERT_EQ(frame.size() % 2, 1u);  // odd already: sent without padding
    CScriptedPeer peer(pty, {{frame.size(), WithCrc({0x10, 0x10, 0x00, 0x40, 0x00, 0x02})}});
    EXPECT_TRUE(master.WriteMultipleRegisters(kSlave, 0x40, registers));
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests().at(0), frame);
}

TEST_F(MasterOnPty, OneStrayByteBeforeTheAnswerIsTolerated) {
    Bytes reply{0x00};
    reply.insert(reply.end(), kOneRegisterAnswer.begin(), kOneRegisterAnswer.end());
    CScriptedPeer peer(pty, {{9, reply}});
    const auto value = ReadOneRegister();
    ASSERT_TRUE(value) << ToCode(master.LastError());
    EXPECT_EQ(*value, (Bytes{0x00, 0x2A}));
}

// Each row: what the device answers to the read of one register (or another request), and the
// error the client must end with. Every row is a single attempt.
struct SBadAnswer {
    const char* what;
    std::uint8_t function;  // which request the row answers
    Bytes reply;
    BusError error;
};

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const SBadAnswer kBadAnswers[] = {
    {"two stray bytes", 0x03, Concat({0x00, 0x00}, kOneRegisterAnswer), BusError::InvalidAnswerSlaveAddress},
    {"another slave", 0x03, WithCrc({0x11, 0x03, 0x02, 0x00, 0x2A}), BusError::InvalidAnswerSlaveAddress},
    {"CRC wrong", 0x03, {0x10, 0x03, 0x02, 0x00, 0x2A, 0x00, 0x00}, BusError::ChecksumError},
    {"function 0x04", 0x03, WithCrc({0x10, 0x04, 0x02, 0x00, 0x2A}), BusError::InvalidAnswerFunction},
    {"exception of another function", 0x03, WithCrc({0x10, 0x84, 0x02}), BusError::InvalidAnswerFunction},
    {"byte count for two registers", 0x03, WithCrc({0x10, 0x03, 0x04, 0, 1, 0, 2}), BusError::InvalidAnswerData},
    {"byte count 0", 0x03, WithCrc({0x10, 0x03, 0x00}), BusError::InvalidAnswerData},
    {"byte count beyond any frame", 0x03, {0x10, 0x03, 0xFC, 0x00, 0x00, 0x00, 0x00}, BusError::InvalidAnswerData},
    {"shorter than announced", 0x03, {0x10, 0x03, 0x02, 0x00, 0x2A, 0x00}, BusError::InvalidAnswerData},
    {"three bytes", 0x03, {0x10, 0x03, 0x02}, BusError::ReadError},
    {"exception 0", 0x03, WithCrc({0x10, 0x83, 0x00}), BusError::InvalidAnswerData},
    {"exception 6", 0x03, WithCrc({0x10, 0x83, 0x06}), BusError::InvalidAnswerData},
    {"exception 10", 0x03, WithCrc({0x10, 0x83, 0x0A}), BusError::InvalidAnswerData},
    {"exception 9", 0x03, WithCrc({0x10, 0x83, 0x09}), BusError::UsbConnected},
    {"write echo of another start", 0x10, WithCrc({0x10, 0x10, 0x00, 0x41, 0x00, 0x01}), BusError::InvalidAnswerData},
    {"write echo of another count", 0x10, WithCrc({0x10, 0x10, 0x00, 0x40, 0x00, 0x02}), BusError::InvalidAnswerData},
    {"slave ID without data", 0x11, WithCrc({0x10, 0x11, 0x00}), BusError::InvalidAnswerData},
    {"card m = 251", 0x47, Concat({0x10, 0x47, 0x02, 0xFB}, Bytes(253, 0x20)), BusError::InvalidAnswerData},
    {"card m = 0", 0x47, WithCrc({0x10, 0x47, 0x02, 0x00}), BusError::InvalidAnswerData},
    {"card sub-function not echoed", 0x47, WithCrc({0x10, 0x47, 0x03, 0x01, 0x00}), BusError::InvalidAnswerData},
    {"card exception unmapped", 0x47, WithCrc({0x10, 0xC7, 0x05}), BusError::InvalidAnswerData},
    {"card exception mapped", 0x47, WithCrc({0x10, 0xC7, 0x06}), BusError::NoMoreFiles},
    {"card exception common", 0x47, WithCrc({0x10, 0xC7, 0x02}), BusError::IllegalDataAddress},
};

TEST_F(MasterOnScriptedLine, BadAnswersEndAsTheirErrorCodes) {
    const Bytes entryRequest{0x00, 0x01};
    const SCardAnswerRules entryRules = RulesFor(2);
    for (const SBadAnswer& row : kBadAnswers) {
        SCOPED_TRACE(row.what);
        line.Clear();
        line.Answer(row.reply);
        bool ok = false;
        switch (row.function) {
            case 0x03: ok = master.ReadHoldingRegisters(kSlave, 0, 1).has_value(); break;
            case 0x10: ok = master.WriteMultipleRegisters(kSlave, 0x40, Bytes{0, 1}); break;
            case 0x11: ok = master.ReportSlaveId(kSlave).has_value(); break;
            default: ok = master.CardRequest(kSlave, 2, entryRequest, entryRules).has_value(); break;
        }
        EXPECT_EQ(line.Sent().size(), 1u);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(master.LastFailed());
        EXPECT_EQ(ToCode(master.LastError()), ToCode(row.error));
    }
}

TEST_F(MasterOnPty, ExceptionsTheDeviceMeansAreNotRetried) {
    master.SetRetryCount(2);
    CScriptedPeer peer(pty, {{9, WithCrc({0x10, 0x83, 0x02})}});
    EXPECT_FALSE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(master.LastError(), BusError::IllegalDataAddress);
    EXPECT_EQ(master.Requests(), 1u);
    EXPECT_EQ(master.FailedAttempts(), 0u);
}

TEST_F(MasterOnPty, RetryOnExceptionRepeatsEvenWhatTheDeviceMeant) {
    master.SetRetryCount(1);
    master.SetRetryOnException(true);
    const Bytes exception2 = WithCrc({0x10, 0x83, 0x02});
    CScriptedPeer peer(pty, {{9, exception2}, {9, exception2}});
    EXPECT_FALSE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(master.Requests(), 2u);
    EXPECT_EQ(master.FailedAttempts(), 0u);
}

TEST_F(MasterOnPty, AnUnknownExceptionIsRetriedAsAMalformedAnswer) {
    master.SetRetryCount(2);
    const Bytes exception5 = WithCrc({0x10, 0x83, 0x05});
    CScriptedPeer peer(pty, {{9, exception5}, {9, exception5}, {9, exception5}});
    EXPECT_FALSE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(master.LastError(), BusError::InvalidAnswerData);
    EXPECT_EQ(master.Requests(), 3u);
    EXPECT_EQ(master.FailedAttempts(), 3u);
}

TEST_F(MasterOnPty, BusyAnswersAreRetriedAfterTheBusyWait) {
    master.SetRetryCount(2);
    master.SetBusyWait(true, 200);
    const Bytes busy = WithCrc({0x10, 0x83, 0x08});
    CScriptedPeer peer(pty, {{9, busy}, {9, busy}, {9, kOneRegisterAnswer}});
    EXPECT_TRUE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    const auto times = peer.RequestTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times[1] - times[0], 190ms);
    EXPECT_GE(times[2] - times[1], 190ms);
    EXPECT_EQ(master.Requests(), 3u);
    EXPECT_EQ(master.FailedAttempts(), 0u);  // the device said what it meant
}

// A caller that repeats a busy exchange at once (the card operations do) must still leave the
// device its busy wait: the wait follows the last attempt too.
TEST_F(MasterOnPty, ABusyAnswerOnTheLastAttemptIsWaitedOutBeforeTheNextRequest) {
    master.SetRetryCount(0);
    master.SetBusyWait(true, 300);
    CScriptedPeer peer(pty, {{9, WithCrc({0x10, 0x83, 0x07})}, {9, kOneRegisterAnswer}});
    EXPECT_FALSE(ReadOneRegister());
    EXPECT_EQ(master.LastError(), BusError::ActionInProgress);
    EXPECT_TRUE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    const auto times = peer.RequestTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 290ms);
}

TEST_F(MasterOnPty, ASilentDeviceCostsEveryAttempt) {
    master.SetRetryCount(2);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 200)));
    CScriptedPeer peer(pty, {{9, {}}, {9, {}}, {9, {}}});
    EXPECT_FALSE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_EQ(peer.Requests(), std::vector<Bytes>(3, kReadOneRegister));
    EXPECT_EQ(master.LastError(), BusError::Timeout);
    EXPECT_EQ(master.Requests(), 3u);
    EXPECT_EQ(master.FailedAttempts(), 3u);
    master.ResetStatistics();
    EXPECT_EQ(master.Requests(), 0u);
    EXPECT_EQ(master.FailedAttempts(), 0u);
}

TEST_F(MasterOnPty, FrameDelayKeepsSilenceBeforeEveryAttempt) {
    master.SetRetryCount(1);
    master.SetFrameDelayMs(300);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 100)));
    CScriptedPeer peer(pty, {{9, {}}, {9, kOneRegisterAnswer}});
    const auto start = Clock::now();
    EXPECT_TRUE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    const auto times = peer.RequestTimes();
    EXPECT_GE(times[0] - start, 290ms);
    EXPECT_GE(times[1] - times[0], 390ms);  // the time-out of the first attempt, then the delay
}

TEST_F(MasterOnPty, ACancelledExchangeEndsAt41WithoutRetryAndReturnsAtOnce) {
    master.SetRetryCount(2);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(10000, 0, 10000)));
    CScriptedPeer peer(pty, {{9, {}}});
    auto exchange = std::async(std::launch::async, [&] { return ReadOneRegister().has_value(); });
    ASSERT_TRUE(test::WaitUntil([&] { return peer.Requests().size() == 1; }));
    const auto start = Clock::now();
    port.CancelEvent().Set();
    EXPECT_FALSE(exchange.get());
    EXPECT_LT(Clock::now() - start, 5000ms);
    EXPECT_EQ(master.LastError(), BusError::Cancelled);
    EXPECT_EQ(master.Requests(), 1u);
    EXPECT_EQ(master.FailedAttempts(), 0u);
    EXPECT_FALSE(port.CancelEvent().IsSet());
}

TEST_F(MasterOnPty, TheExchangeAfterAnAbortWaitsForALateAnswer) {
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 300)));  // settle: 1 * 256 + 300 ms
    CScriptedPeer peer(pty, {{9, {}}, {9, kOneRegisterAnswer}});
    const auto start = Clock::now();
    port.CancelEvent().Set();  // the read of the first exchange is aborted
    EXPECT_FALSE(ReadOneRegister());
    EXPECT_EQ(master.LastError(), BusError::Cancelled);
    EXPECT_TRUE(ReadOneRegister());
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_GE(peer.RequestTimes().at(1) - start, 550ms);
}

// A device that answers late still answers every attempt, in order: the answers to the attempts
// that timed out trail the accepted one and must not be taken for the answer to the next request.
// Nothing in an exception answer or a directory entry names the request it belongs to, and a
// register block names only its count: after those the line is read until quiet, and a read whose
// answer named nothing is asked once more. A chunk names its offset: a late one is read away when
// it comes, and nothing is asked again.
struct SLateCase {
    const char* what;
    Bytes first, firstAnswer;
    BusError firstError;
    bool askedAgain;
    Bytes second, secondAnswer;
};

// From the recorded conversation: the root listed, and an entry request answered "no more files".
const Bytes kListRoot = Hex("10 47 01 05 5c 2a 2e 2a 00 35 0f");
const Bytes kRootEntry = Hex("10 47 01 12 00 03 10 00 00 00 00 0a 2d 0d 02 0b 1a 41 52 43 48 00 34 7b");
const Bytes kNoMoreFiles = Hex("10 c7 06 a2 37");
const Bytes kNextChunk = Hex("10 47 04 04 00 00 01 ec 86 5a 00");
const Bytes kNextChunkAnswer = Hex("10 47 04 0c 00 00 01 ec 78 78 78 78 78 78 78 78 83 6b");

// A next-chunk request at an offset (as sent: a zero byte makes its length odd) and its answer of
// four bytes.
Bytes NextChunkRequest(std::uint8_t offset) {
    Bytes request = WithCrc({0x10, 0x47, 0x04, 0x04, 0, 0, 0x02, offset});
    request.push_back(0);
    return request;
}
Bytes NextChunkAnswer(std::uint8_t offset) {
    return WithCrc({0x10, 0x47, 0x04, 0x08, 0, 0, 0x02, offset, 0x61, 0x62, 0x63, 0x0a});
}

const SLateCase kLateCases[] = {
    {"a late \"no more files\" does not empty the next folder", Hex("10 47 02 02 00 02 97 3d 00"),
     kNoMoreFiles, BusError::NoMoreFiles, true, kListRoot, kRootEntry},
    {"a late register is not read for another of its size", kReadOneRegister, kOneRegisterAnswer,
     BusError::None, false, Hex("10 03 00 01 00 01 d6 8b 00"), WithCrc({0x10, 0x03, 0x02, 0x00, 0x07})},
    {"a late chunk is not read for the next one", kNextChunk, kNextChunkAnswer, BusError::None, false,
     NextChunkRequest(0x58), NextChunkAnswer(0x58)},
};

TEST_F(MasterOnPty, AnswersTrailingALateOneAreNotTakenForTheNextRequest) {
    master.SetRetryCount(1);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 300)));
    for (const SLateCase& c : kLateCases) {
        SCOPED_TRACE(c.what);
        std::vector<SPeerStep> steps{{c.first.size(), {}},
                                     {c.first.size(), c.firstAnswer},
                                     {0, c.firstAnswer, false, nullptr, 100ms}};
        if (c.askedAgain) steps.push_back({c.first.size(), c.firstAnswer});
        steps.push_back({c.second.size(), c.secondAnswer});
        CScriptedPeer peer(pty, steps);
        Call(c.first);
        EXPECT_EQ(master.LastError(), c.firstError);
        const auto second = Call(c.second);
        ASSERT_TRUE(peer.WaitDone());
        EXPECT_EQ(test::ToHex(peer.Requests().back()), test::ToHex(c.second));
        ASSERT_TRUE(second) << "bus error " << ToCode(master.LastError());
        EXPECT_EQ(*second, DataOf(c.secondAnswer));
    }
}

// On a line that loses answers, every try counts: an exchange fails only when none of its tries
// drew a usable answer, and an answer that names its request is taken without asking again. The
// scripted line answers each request with one entry (several frames in a row stand for late
// answers followed by the right one; an empty entry is a lost answer).
struct SLossCase {
    const char* what;
    std::vector<Bytes> requests;       // exchanges in order
    std::vector<Bytes> answers;        // what each try drew
    Bytes lastAnswer;                  // taken by the last exchange
    std::size_t tries;                 // requests sent in all
};

Bytes Joined(const Bytes& a, const Bytes& b) {
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

const SLossCase kLossCases[] = {
    {"a chunk after one lost answer", {kNextChunk}, {{}, kNextChunkAnswer}, kNextChunkAnswer, 2},
    {"a chunk after two lost answers", {kNextChunk}, {{}, {}, kNextChunkAnswer}, kNextChunkAnswer, 3},
    {"an entry whose confirmation was lost", {kListRoot}, {{}, kRootEntry, {}}, kRootEntry, 3},
    {"an entry confirmed", {kListRoot}, {{}, kRootEntry, kRootEntry}, kRootEntry, 3},
    {"the late answer to a chunk is read away by the next",
     {kNextChunk, NextChunkRequest(0x58)},
     {{}, kNextChunkAnswer, Joined(kNextChunkAnswer, NextChunkAnswer(0x58))},
     NextChunkAnswer(0x58), 3},
    {"a late register block of another size is read away",
     {kReadOneRegister, Hex("10 03 00 01 00 02 96 8a 00")},
     {{}, kOneRegisterAnswer, Joined(kOneRegisterAnswer, WithCrc({0x10, 0x03, 0x04, 0, 7, 0, 8}))},
     WithCrc({0x10, 0x03, 0x04, 0, 7, 0, 8}), 3},
};

TEST_F(MasterOnScriptedLine, EveryTryCountsOnALineThatLosesAnswers) {
    master.SetRetryCount(2);
    for (const SLossCase& c : kLossCases) {
        SCOPED_TRACE(c.what);
        line.Clear();
        for (const Bytes& answer : c.answers) line.Answer(answer);
        std::optional<Bytes> result;
        for (const Bytes& request : c.requests) result = CallFor(master, request);
        ASSERT_TRUE(result) << "bus error " << ToCode(master.LastError());
        EXPECT_EQ(*result, DataOf(c.lastAnswer));
        EXPECT_EQ(line.Sent().size(), c.tries);
    }
}

// The answer an attempt after a time-out drew may itself be late, an answer to the exchange
// before (here a "no more files" drawn by a directory request): a read is asked once more on the
// quiet line and that answer counts. A deletion is never sent again.
struct SConfirmCase {
    const char* what;
    Bytes request, drawn, answer;
    bool askedAgain;
};

const SConfirmCase kConfirmCases[] = {
    {"a read is asked once more", kListRoot, kNoMoreFiles, kRootEntry, true},
    {"a deletion is not repeated", Hex("10 47 05 07 5c 41 2e 43 53 56 00 3e bb"),
     Hex("10 47 05 01 00 e0 e6"), Hex("10 47 05 01 00 e0 e6"), false},
};

TEST_F(MasterOnPty, AnAnswerAfterATimeOutIsConfirmedWhenAskingAgainChangesNothing) {
    master.SetRetryCount(1);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 300)));
    for (const SConfirmCase& c : kConfirmCases) {
        SCOPED_TRACE(c.what);
        std::vector<SPeerStep> steps{{c.request.size(), {}},
                                     {c.request.size(), c.drawn},
                                     {0, c.answer, false, nullptr, 100ms}};
        if (c.askedAgain) steps.push_back({c.request.size(), c.answer});
        CScriptedPeer peer(pty, steps);
        const auto answer = Call(c.request);
        ASSERT_TRUE(peer.WaitDone());
        ASSERT_TRUE(answer) << "bus error " << ToCode(master.LastError());
        EXPECT_EQ(*answer, DataOf(c.answer));
        const std::size_t requests = c.askedAgain ? 3 : 2;
        EXPECT_EQ(peer.Requests().size(), requests + 1);  // the further answer counts as one
        EXPECT_EQ(master.Requests(), requests);
        master.ResetStatistics();
    }
}

// A cancel that reaches the exchange while it waits for late answers ends it as cancelled, and
// nothing more is sent.
TEST_F(MasterOnPty, ACancelWhileLateAnswersAreAwaitedEndsTheExchange) {
    master.SetRetryCount(1);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(100, 1, 2000)));
    CScriptedPeer peer(pty, {{kListRoot.size(), {}}, {kListRoot.size(), kRootEntry}});
    auto exchange = std::async(std::launch::async, [&] { return Call(kListRoot).has_value(); });
    ASSERT_TRUE(peer.WaitDone());
    ASSERT_TRUE(test::WaitUntil([&] { return pty.PendingForPort() == 0; }));  // answer taken
    const auto start = Clock::now();
    port.CancelEvent().Set();
    EXPECT_FALSE(exchange.get());
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_EQ(master.LastError(), BusError::Cancelled);
    EXPECT_EQ(master.Requests(), 2u);
}

TEST_F(MasterOnPty, AClosedPortEndsAt35WithoutRetry) {
    master.SetRetryCount(2);
    port.Close();
    EXPECT_FALSE(ReadOneRegister());
    EXPECT_EQ(master.LastError(), BusError::PortNotOpened);
    EXPECT_EQ(master.Requests(), 1u);
}

TEST_F(MasterOnPty, ADevicePulledDuringTheAnswerEndsAt35) {
    master.SetRetryCount(2);
    ASSERT_TRUE(port.SetTimeouts(Timeouts(10000, 0, 10000)));
    CScriptedPeer peer(pty, {{9, {}, true}});
    EXPECT_FALSE(ReadOneRegister());
    EXPECT_EQ(master.LastError(), BusError::PortNotOpened);
    EXPECT_EQ(master.Requests(), 1u);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(MasterOnPty, RequestsNoFrameCanCarryAreRefusedWithoutSending) {
    EXPECT_FALSE(master.ReadHoldingRegisters(kSlave, 0, 0));
    EXPECT_EQ(master.LastError(), BusError::WriteError);
    EXPECT_FALSE(master.ReadHoldingRegisters(kSlave, 0, 126));
    EXPECT_FALSE(master.WriteMultipleRegisters(kSlave, 0, Bytes(3, 0)));
    EXPECT_FALSE(master.WriteMultipleRegisters(kSlave, 0, Bytes(248, 0)));
    const SCardAnswerRules rules = RulesFor(3);
    EXPECT_FALSE(master.CardRequest(kSlave, 3, Bytes(251, 0), rules));
    EXPECT_EQ(master.Requests(), 0u);
    EXPECT_EQ(pty.Receive(1, 100ms).size(), 0u);
}

}  // namespace
}  // namespace trv
