/*
 * Copies a card file to a local descriptor. CopyCardFile builds a CCardFileCopy, whose Run sends a
 * first-chunk request and then a next-chunk request for each following offset, with busy answers
 * repeated through ExchangeWithBusyRepetition. Each chunk is checked again against the expected
 * offset, cut to the entry's size and written with WriteChunk. Count then moves the position and
 * every counter together, so they grow only by bytes fully written. Fail and Finish store the end
 * reason in the single result that is returned.
 */
#include "protocol/card_file_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "protocol/card_answers.h"

namespace trv {
namespace {

// Writes all bytes; on failure the descriptor is cut back to where the chunk began (when it can
// be), so that no part of a chunk stays that the counters do not show. 0 or the errno.
int WriteChunk(int fd, std::span<const std::uint8_t> bytes) {
    // On a descriptor that cannot seek, such as a pipe, start is -1 and no cutting back is tried.
    const off_t start = lseek(fd, 0, SEEK_CUR);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so EIO stands for it.
        const int error = n < 0 ? errno : EIO;
        if (start >= 0 && ftruncate(fd, start) == 0) lseek(fd, start, SEEK_SET);
        return error;
    }
    return 0;
}

class CCardFileCopy {
public:
    CCardFileCopy(const CardExchange& exchange, const SFileInfo& entry, int fd,
                  std::uint64_t& fileDone, std::uint64_t& totalDone, const CEvent* cancel,
                  const CardChunkNotify& onChunk)
        : exchange_(exchange),
          entry_(entry),
          fd_(fd),
          fileDone_(fileDone),
          totalDone_(totalDone),
          cancel_(cancel),
          onChunk_(onChunk) {}

    SCardCopyResult Run(std::string_view cardPath, std::uint32_t offset) {
        position_ = offset;
        // An offset at or past the entry's size copies nothing and ends as complete without any
        // request.
        if (position_ >= entry_.size) return Finish(ECardCopyEnd::Complete);
        const auto first = ReadFirstRequest(offset, cardPath);
        // A first request that cannot be built is reported as CardPathTooLong.
        if (!first) return Fail(BusError::CardPathTooLong);
        SCardRequest request = *first;
        for (;;) {
            if (cancel_ != nullptr && cancel_->IsSet()) return Fail(BusError::Cancelled);
            BusError error = BusError::None;
            const auto answer = ExchangeWithBusyRepetition(exchange_, request, error, cancel_);
            if (!answer) return Fail(error);
            // The client checked the echo already; taking the bytes through the same check
            // keeps an answer for another offset from ever reaching the file.
            const auto chunk = ChunkBytes(*answer, static_cast<std::uint32_t>(position_));
            if (!chunk) return Fail(BusError::InvalidAnswerData);
            if (chunk->empty()) return Finish(ECardCopyEnd::EndOfFile);
            // room is above zero here; example: size 1000, position 900 and a 246-byte chunk keep
            // 100 bytes.
            const std::uint64_t room = entry_.size - position_;
            const auto kept = chunk->first(
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk->size(), room)));
            if (const int error = WriteChunk(fd_, kept); error != 0) {
                result_.localErrno = error;
                return Finish(ECardCopyEnd::LocalError);
            }
            Count(kept.size());
            if (position_ >= entry_.size) return Finish(ECardCopyEnd::Complete);
            // A full chunk with bytes still to go asks for more; example: 100 bytes arriving while
            // 500 remain ends as EndOfFile.
            if (chunk->size() < kCardChunkSize) return Finish(ECardCopyEnd::EndOfFile);
            request = ReadNextRequest(static_cast<std::uint32_t>(position_));
        }
    }

private:
    void Count(std::size_t bytes) {
        position_ += bytes;
        fileDone_ += bytes;
        totalDone_ += bytes;
        result_.bytesWritten += bytes;
        // The notification runs after the counters changed, so it sees them updated.
        if (onChunk_) onChunk_(bytes);
    }

    SCardCopyResult Fail(BusError error) {
        result_.busError = error;
        // Cancelled can also come from inside the busy repetition, not only from the check before
        // a request.
        return Finish(error == BusError::Cancelled ? ECardCopyEnd::Cancelled
                                                   : ECardCopyEnd::DeviceError);
    }

    SCardCopyResult Finish(ECardCopyEnd end) {
        result_.end = end;
        return result_;
    }

    // All held by reference: the caller's objects must outlive Run, and the two counters grow in
    // the caller's variables.
    const CardExchange& exchange_;
    const SFileInfo& entry_;
    int fd_;
    std::uint64_t& fileDone_;
    std::uint64_t& totalDone_;
    const CEvent* cancel_;
    const CardChunkNotify& onChunk_;
    std::uint64_t position_ = 0;
    SCardCopyResult result_;
};

}  // namespace

SCardCopyResult CopyCardFile(const CardExchange& exchange, std::string_view cardPath,
                             std::uint32_t offset, const SFileInfo& entry, int localFd,
                             std::uint64_t& fileDone, std::uint64_t& totalDone,
                             const CEvent* cancel, const CardChunkNotify& onChunk) {
    return CCardFileCopy(exchange, entry, localFd, fileDone, totalDone, cancel, onChunk)
        .Run(cardPath, offset);
}

}  // namespace trv
