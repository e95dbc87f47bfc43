/*
 * Splits the received byte stream into request frames: Feed appends bytes and stamps the time of
 * the last one, and Next, called with the current time until it yields nothing, drops leading zero
 * bytes, sizes the frame from its function code through FrameLength and checks its CRC. Feed and
 * Next share the buffer, the last-byte time and a discarding flag. After a bad CRC or an
 * overflowing buffer, that flag throws input away until the line has been silent for the set time.
 * Frames of unknown functions and leftover bytes are settled only at silence, by NextAtSilence.
 */
#include "sim/frame_reader.h"

#include <algorithm>

#include "sim/crc16.h"

namespace trv::sim {
namespace {

// kNeedMore means too few bytes have arrived to know the length; kUnknownFunction means the
// function code gives no length at all.
enum class Length { kKnown, kNeedMore, kUnknownFunction };

// Example: function 0x10 with byte count 4 in b[6] gives 9 + 4 = 13 bytes; for 0x47 the count sits
// in b[3], so a count of 2 gives 8 bytes.
Length FrameLength(std::span<const std::uint8_t> b, std::size_t& length) {
    if (b.size() < 2) return Length::kNeedMore;
    switch (b[1]) {
        case 0x03: length = 8; return Length::kKnown;
        case 0x11: length = 4; return Length::kKnown;
        case 0x10:
            if (b.size() < 7) return Length::kNeedMore;
            length = 9 + static_cast<std::size_t>(b[6]);
            return Length::kKnown;
        case 0x47:
            if (b.size() < 4) return Length::kNeedMore;
            length = 6 + static_cast<std::size_t>(b[3]);
            return Length::kKnown;
        default: return Length::kUnknownFunction;
    }
}

}  // namespace

FrameReader::FrameReader(std::uint8_t address, std::chrono::milliseconds silence)
    : address_(address), silence_(silence) {}

// The time is stamped even while discarding, so the silence that ends discarding is measured from
// the last byte really received.
void FrameReader::Feed(std::span<const std::uint8_t> bytes, SteadyClock::time_point now) {
    if (bytes.empty()) return;
    lastByte_ = now;
    if (discarding_) return;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FrameReader::Clear() {
    buffer_.clear();
    discarding_ = false;
}

std::optional<SteadyClock::time_point> FrameReader::SilenceDeadline() const {
    if (buffer_.empty() && !discarding_) return std::nullopt;
    return lastByte_ + silence_;
}

std::optional<FrameEvent> FrameReader::Next(SteadyClock::time_point now) {
    // Computed once so that every branch below judges the same moment.
    const bool silent = now >= lastByte_ + silence_;
    if (discarding_) {
        if (!silent) return std::nullopt;
        discarding_ = false;
    }
    const auto padding = std::find_if(buffer_.begin(), buffer_.end(), [](std::uint8_t b) { return b != 0; });
    buffer_.erase(buffer_.begin(), padding);
    if (buffer_.empty()) return std::nullopt;

    std::size_t length = 0;
    const Length kind = FrameLength(buffer_, length);
    if (kind == Length::kKnown && buffer_.size() >= length) {
        FrameEvent event{FrameEvent::Kind::kRequest, Bytes(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length))};
        // On a bad CRC the whole buffer goes into the event, not just the sized frame; if bytes
        // are still arriving, discarding goes on until silence so the reader restarts at a frame
        // boundary.
        if (!CrcMatches(event.bytes)) {
            event.kind = FrameEvent::Kind::kBadCrc;
            event.bytes = buffer_;
            buffer_.clear();
            discarding_ = !silent;
            return event;
        }
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
        // The frame's bytes are removed for other addresses too, so a frame behind it in the
        // buffer is found on the next call.
        if (event.bytes[0] != address_) event.kind = FrameEvent::Kind::kOtherAddress;
        return event;
    }
    // Over 600 bytes without a complete known frame, the buffer is given up as garbage at once
    // rather than waiting for silence.
    if (buffer_.size() > kMaxBuffer) {
        FrameEvent event{FrameEvent::Kind::kGarbage, std::move(buffer_)};
        buffer_.clear();
        discarding_ = !silent;
        return event;
    }
    // A short known frame or a frame of an unknown function waits for the silence that ends it.
    if (!silent) return std::nullopt;
    if (kind == Length::kUnknownFunction) return NextAtSilence();
    FrameEvent event{FrameEvent::Kind::kGarbage, std::move(buffer_)};
    buffer_.clear();
    return event;
}

// A frame of a function the device does not know ends at the silence; it still deserves an
// exception 1 when it is addressed to this device and intact (with or without the padding byte).
std::optional<FrameEvent> FrameReader::NextAtSilence() {
    FrameEvent event{FrameEvent::Kind::kGarbage, std::move(buffer_)};
    buffer_.clear();
    Bytes frame = event.bytes;
    // The trailing zero is removed only when the CRC fails with it, so a frame whose CRC really
    // ends in a zero byte keeps it.
    if (!CrcMatches(frame) && frame.size() > 3 && frame.back() == 0) frame.pop_back();
    // Four bytes is the least a frame can have: address, function and the two CRC bytes.
    if (CrcMatches(frame) && frame.size() >= 4) {
        event.kind = frame[0] == address_ ? FrameEvent::Kind::kRequest : FrameEvent::Kind::kOtherAddress;
        event.bytes = std::move(frame);
    }
    return event;
}

}  // namespace trv::sim
