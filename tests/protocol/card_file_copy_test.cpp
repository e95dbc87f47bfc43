// Copying a card file chunk by chunk, against a scripted card: offsets, the size limit of the
// entry, busy answers, failures part-way, cancellation and local write errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "protocol/card_answers.h"
#include "protocol/card_file_copy.h"

namespace trv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is the low eight bits of i*7 + i/256. The i/256 term shifts each 256-byte block, so byte
// 0 is 0 but byte 256 is 1, and a chunk copied to the wrong place shows.
Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return b;
}

// The first four data bytes are read as a big-endian offset, so 00 00 00 F6 gives 246.
std::uint32_t OffsetOf(const SCardRequest& r) {
    return static_cast<std::uint32_t>(r.data[0]) << 24 |
           static_cast<std::uint32_t>(r.data[1]) << 16 |
           static_cast<std::uint32_t>(r.data[2]) << 8 | r.data[3];
}

// A card with one file that answers chunk requests as the device does, with scripted faults by
// request number (from 0).
struct FakeCard {
    explicit FakeCard(Bytes content) : file(std::move(content)) {}

    Bytes file;
    // For each listed request number, this error is returned in place of an answer, and the
    // request is still recorded.
    std::map<std::size_t, BusError> failures{};  // request number -> error
    // For each listed request number, this offset is echoed in place of the requested one.
    std::map<std::size_t, std::uint32_t> wrongEcho{};
    // The largest number of data bytes one answer carries.
    std::size_t chunkLimit = kCardChunkSize;
    // The function and offset of every request in order, including failed and repeated ones.
    std::vector<std::pair<ECardFunction, std::uint32_t>> requests{};
    // Called with each request's number before the answer is chosen, so a test can set cancel at
    // an exact point.
    std::function<void(std::size_t)> afterRequest{};

    // An answer is the requested offset as four big-endian bytes followed by up to chunkLimit file
    // bytes. An offset equal to the file size gives no data, and one beyond it gives
    // FileOffsetError.
    CardExchange Exchange() {
        return [this](const SCardRequest& r, BusError& error) -> std::optional<Bytes> {
            const std::size_t n = requests.size();
            requests.emplace_back(r.function, OffsetOf(r));
            if (afterRequest) afterRequest(n);
            if (auto f = failures.find(n); f != failures.end()) {
                error = f->second;
                return std::nullopt;
            }
            const std::uint32_t offset = OffsetOf(r);
            if (offset > file.size()) {
                error = BusError::FileOffsetError;
                return std::nullopt;
            }
            const std::uint32_t echo = wrongEcho.count(n) ? wrongEcho[n] : offset;
            Bytes answer{static_cast<std::uint8_t>(echo >> 24),
                         static_cast<std::uint8_t>(echo >> 16),
                         static_cast<std::uint8_t>(echo >> 8), static_cast<std::uint8_t>(echo)};
            // For a 500-byte file at offset 492 with a limit of 246, this gives 8 bytes.
            const std::size_t count = std::min(chunkLimit, file.size() - offset);
            answer.insert(answer.end(), file.begin() + offset, file.begin() + offset + count);
            error = BusError::None;
            return answer;
        };
    }
};

class CardFileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy writes to the descriptor of this anonymous temporary file.
        local_ = std::tmpfile();
        ASSERT_NE(local_, nullptr);
    }
    void TearDown() override { std::fclose(local_); }

    int Fd() const { return fileno(local_); }

    Bytes LocalBytes() const {
        // The size comes from seeking to the end, and pread reads from offset 0 without depending
        // on the current position.
        Bytes b(static_cast<std::size_t>(lseek(Fd(), 0, SEEK_END)));
        EXPECT_EQ(pread(Fd(), b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
        return b;
    }

    // CopyCardFile advances fileDone_ and totalDone_ by the bytes it writes.
    SCardCopyResult Copy(FakeCard& card, std::uint32_t size, std::uint32_t offset = 0,
                         const CEvent* cancel = nullptr) {
        SFileInfo entry;
        entry.name = "F.CSV";
        entry.size = size;
        return CopyCardFile(card.Exchange(), "\\A\\F.CSV", offset, entry, Fd(), fileDone_,
                            totalDone_, cancel);
    }

    std::FILE* local_ = nullptr;
    std::uint64_t fileDone_ = 0;
    // Starting at 1000 shows that the copy adds to this counter rather than setting it: a 500-byte
    // copy leaves 1500.
    std::uint64_t totalDone_ = 1000;  // bytes of earlier files in the same run
};

using Requests = std::vector<std::pair<ECardFunction, std::uint32_t>>;
constexpr auto kFirst = ECardFunction::ReadFirst;
constexpr auto kNext = ECardFunction::ReadNext;

// 500 bytes take three requests: ReadFirst at 0, then ReadNext at 246 and at 492, where the answer
// carries the last 8 bytes.
TEST_F(CardFileCopy, AWholeFileInChunksOf246) {
    FakeCard card{Pattern(500)};
    const auto r = Copy(card, 500);
    EXPECT_EQ(r.end, ECardCopyEnd::Complete);
    EXPECT_EQ(card.requests, (Requests{{kFirst, 0}, {kNext, 246}, {kNext, 492}}));
    EXPECT_EQ(LocalBytes(), card.file);
    EXPECT_EQ(r.bytesWritten, 500u);
    EXPECT_EQ(fileDone_, 500u);
    EXPECT_EQ(totalDone_, 1500u);
}

TEST_F(CardFileCopy, SizesAroundOneChunk) {
    struct Case {
        std::size_t size;
        Requests requests;
    };
    // A 0-byte file needs no request at all. 246 and 492 bytes end after one and two full chunks,
    // with no request for an empty chunk after them, while 247 needs a second request.
    const Case cases[] = {
        {0, {}},
        {1, {{kFirst, 0}}},
        {245, {{kFirst, 0}}},
        {246, {{kFirst, 0}}},
        {247, {{kFirst, 0}, {kNext, 246}}},
        {492, {{kFirst, 0}, {kNext, 246}}},
    };
    for (const Case& c : cases) {
        // The shared local file is emptied and rewound so that each case starts from nothing.
        // totalDone_ keeps growing, but it is not checked here.
        ASSERT_EQ(ftruncate(Fd(), 0), 0);
        lseek(Fd(), 0, SEEK_SET);
        fileDone_ = 0;
        FakeCard card{Pattern(c.size)};
        const auto r = Copy(card, static_cast<std::uint32_t>(c.size));
        EXPECT_EQ(r.end, ECardCopyEnd::Complete) << c.size;
        EXPECT_EQ(card.requests, c.requests) << c.size;
        EXPECT_EQ(LocalBytes(), card.file) << c.size;
        EXPECT_EQ(fileDone_, c.size);
    }
}

TEST_F(CardFileCopy, NeverWritesBeyondTheSizeOfTheEntry) {
    FakeCard card{Pattern(1000)};  // the file grew since it was listed at 300 bytes
    // The entry size is 300 and the card has 1000 bytes, so the second chunk is cut to 54 bytes.
    const auto r = Copy(card, 300);
    EXPECT_EQ(r.end, ECardCopyEnd::Complete);
    EXPECT_EQ(LocalBytes(), Bytes(card.file.begin(), card.file.begin() + 300));
    EXPECT_EQ(fileDone_, 300u) << "the counters show what the file holds";
    EXPECT_EQ(r.bytesWritten, 300u);
}

TEST_F(CardFileCopy, ResumesWithTheFirstRequestAtTheOffset) {
    FakeCard card{Pattern(600)};
    // The local file already holds the first chunk, and the resumed copy opens with ReadFirst at
    // 246 rather than ReadNext.
    ASSERT_EQ(write(Fd(), card.file.data(), 246), 246);
    fileDone_ = 246;
    const auto r = Copy(card, 600, 246);
    EXPECT_EQ(r.end, ECardCopyEnd::Complete);
    EXPECT_EQ(card.requests, (Requests{{kFirst, 246}, {kNext, 492}}));
    EXPECT_EQ(LocalBytes(), card.file);
    EXPECT_EQ(fileDone_, 600u);
}

TEST_F(CardFileCopy, AFailurePartWayKeepsTheIntactChunksOnly) {
    FakeCard card{Pattern(2000)};
    // Requests 0 to 2 succeed with 738 bytes; request 3 fails, and none of its bytes are written.
    card.failures[3] = BusError::ChecksumError;
    const auto r = Copy(card, 2000);
    EXPECT_EQ(r.end, ECardCopyEnd::DeviceError);
    EXPECT_EQ(r.busError, BusError::ChecksumError);
    EXPECT_EQ(LocalBytes(), Bytes(card.file.begin(), card.file.begin() + 3 * 246));
    EXPECT_EQ(fileDone_, 3u * 246);

    // Continuing from the local file's end gives the same bytes as one whole read.
    card.failures.clear();
    // Resuming at the counted 738 bytes appends exactly the missing rest.
    const auto again = Copy(card, 2000, static_cast<std::uint32_t>(fileDone_));
    EXPECT_EQ(again.end, ECardCopyEnd::Complete);
    EXPECT_EQ(LocalBytes(), card.file);
}

TEST_F(CardFileCopy, AnAnswerForAnotherOffsetIsNeverWritten) {
    FakeCard card{Pattern(600)};
    // Request 1 asks for offset 246 but the answer says 0, so the copy stops with
    // InvalidAnswerData and only the first chunk stays.
    card.wrongEcho[1] = 0;  // the device sends the first chunk again
    const auto r = Copy(card, 600);
    EXPECT_EQ(r.end, ECardCopyEnd::DeviceError);
    EXPECT_EQ(r.busError, BusError::InvalidAnswerData);
    EXPECT_EQ(LocalBytes(), Bytes(card.file.begin(), card.file.begin() + 246));
}

TEST_F(CardFileCopy, BusyAnswersRepeatTheSameRequest) {
    FakeCard card{Pattern(300)};
    // Each busy answer repeats ReadNext at 246, so two chunks take four requests.
    card.failures[1] = BusError::Busy;
    card.failures[2] = BusError::ActionInProgress;
    const auto r = Copy(card, 300);
    EXPECT_EQ(r.end, ECardCopyEnd::Complete);
    EXPECT_EQ(card.requests, (Requests{{kFirst, 0}, {kNext, 246}, {kNext, 246}, {kNext, 246}}));
    EXPECT_EQ(LocalBytes(), card.file);
}

TEST_F(CardFileCopy, BusyRepetitionHasABound) {
    FakeCard card{Pattern(300)};
    // Every request is busy, so the copy gives up after the first request and kMaxBusyRepetitions
    // repeats of it, which is kMaxBusyRepetitions + 1 requests in all.
    for (std::size_t i = 0; i <= kMaxBusyRepetitions + 5; ++i) card.failures[i] = BusError::Busy;
    const auto r = Copy(card, 300);
    EXPECT_EQ(r.end, ECardCopyEnd::DeviceError);
    EXPECT_EQ(r.busError, BusError::Busy);
    EXPECT_EQ(card.requests.size(), kMaxBusyRepetitions + 1);
}

TEST_F(CardFileCopy, ADeviceThatEndsTheFileEarly) {
    FakeCard card{Pattern(400)};
    // The second answer carries only 154 bytes, ends the file early and gives EndOfFile, with all
    // 400 received bytes kept.
    const auto r = Copy(card, 900);  // the entry promised more than the device has
    EXPECT_EQ(r.end, ECardCopyEnd::EndOfFile);
    EXPECT_EQ(LocalBytes(), card.file);
    FakeCard shortChunks{Pattern(400)};
    // With 100-byte answers the first answer is already short, so only 100 bytes are written
    // although the device holds 400.
    shortChunks.chunkLimit = 100;  // a short chunk ends the file
    ASSERT_EQ(ftruncate(Fd(), 0), 0);
    lseek(Fd(), 0, SEEK_SET);
    EXPECT_EQ(Copy(shortChunks, 400).end, ECardCopyEnd::EndOfFile);
    EXPECT_EQ(LocalBytes().size(), 100u);
}

TEST_F(CardFileCopy, CancelBeforeAndBetweenChunks) {
    // The event is set from the start, so the copy is cancelled before any request.
    CEvent cancel(true);
    FakeCard before{Pattern(1000)};
    EXPECT_EQ(Copy(before, 1000, 0, &cancel).end, ECardCopyEnd::Cancelled);
    EXPECT_TRUE(before.requests.empty());

    cancel.Reset();
    FakeCard between{Pattern(1000)};
    // Cancel is set while request 1 is being answered. Both chunks (492 bytes) are still written,
    // and no third request is sent.
    between.afterRequest = [&](std::size_t n) {
        if (n == 1) cancel.Set();
    };
    const auto r = Copy(between, 1000, 0, &cancel);
    EXPECT_EQ(r.end, ECardCopyEnd::Cancelled);
    EXPECT_EQ(r.busError, BusError::Cancelled);
    EXPECT_EQ(between.requests.size(), 2u);
    EXPECT_EQ(LocalBytes(), Bytes(between.file.begin(), between.file.begin() + 492));
}

TEST_F(CardFileCopy, CancelDuringBusyRepetition) {
    CEvent cancel;
    FakeCard card{Pattern(300)};
    for (std::size_t i = 0; i < 10; ++i) card.failures[i] = BusError::Busy;
    // Requests 0 to 2 are busy, and cancel is set during request 2, so no fourth request is made.
    card.afterRequest = [&](std::size_t n) {
        if (n == 2) cancel.Set();
    };
    const auto r = Copy(card, 300, 0, &cancel);
    EXPECT_EQ(r.end, ECardCopyEnd::Cancelled);
    EXPECT_EQ(r.busError, BusError::Cancelled);
    EXPECT_EQ(card.requests.size(), 3u);
}

TEST_F(CardFileCopy, ALocalWriteErrorEndsTheCopy) {
    // /dev/full opens for writing but fails every write with ENOSPC.
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    FakeCard card{Pattern(500)};
    SFileInfo entry;
    entry.size = 500;
    const auto r =
        CopyCardFile(card.Exchange(), "\\F", 0, entry, full, fileDone_, totalDone_, nullptr);
    close(full);
    EXPECT_EQ(r.end, ECardCopyEnd::LocalError);
    EXPECT_EQ(r.localErrno, ENOSPC);
    // The first chunk was read but could not be written, so no progress is counted and no second
    // request is made.
    EXPECT_EQ(fileDone_, 0u);
    EXPECT_EQ(card.requests.size(), 1u);
}

}  // namespace
}  // namespace trv
