/*
 * Writes record each request and load the next scripted answer as the line's readable data; reads
 * then hand that data out across calls.
 */
#include "tests/link/scripted_transport.h"

#include <algorithm>

namespace trv::test {

void CScriptedTransport::Clear() {
    answers_.clear();
    sent_.clear();
    pending_.clear();
    readFrom_ = 0;
}

int CScriptedTransport::Write(std::span<const std::uint8_t> data) {
    if (!open_) return kFailed;
    sent_.emplace_back(data.begin(), data.end());
    // The purge before a request discards whatever the last answer left unread.
    pending_.clear();
    readFrom_ = 0;
    if (!answers_.empty()) {
        pending_ = std::move(answers_.front());
        answers_.pop_front();
    }
    return static_cast<int>(data.size());
}

int CScriptedTransport::Read(std::span<std::uint8_t> buffer) {
    if (!open_) return kFailed;
    // readFrom_ never passes pending_.size(), so once the answer is used up n is 0 and the read
    // returns 0.
    const std::size_t n = std::min(buffer.size(), pending_.size() - readFrom_);
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(readFrom_), n, buffer.begin());
    readFrom_ += n;
    return static_cast<int>(n);
}

}  // namespace trv::test
