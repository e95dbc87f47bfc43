#pragma once
// Cuts the byte stream from the line into request frames, as a device on an RTU bus does.
//
// The length of a frame follows from its function code (0x03: 8 bytes, 0x10: 9 + byte count,
// 0x11: 4, 0x47: 6 + byte count); a frame of another function ends at a silence on the line. A
// zero byte where a frame would begin is the padding the tool sends after an even-length frame, and
// is dropped. Frames for other addresses are skipped; a frame with a bad CRC is dropped together
// with whatever follows it until the line falls silent, after which the reader starts afresh.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/monotonic_clock.h"
#include "sim/bytes.h"

namespace trv::sim {

struct FrameEvent {
    enum class Kind {
        kRequest,       // a frame for this device with a good CRC
        kOtherAddress,  // a good frame for another device
        kBadCrc,        // dropped
        kGarbage,       // bytes that formed no frame before a silence
    };
    Kind kind;
    Bytes bytes;
};

class FrameReader {
public:
    FrameReader(std::uint8_t address, std::chrono::milliseconds silence);

    void SetAddress(std::uint8_t address) { address_ = address; }
    void SetSilence(std::chrono::milliseconds silence) { silence_ = silence; }

    void Feed(std::span<const std::uint8_t> bytes, SteadyClock::time_point now);

    // The next event, if the bytes received so far make one. Call until it gives none.
    std::optional<FrameEvent> Next(SteadyClock::time_point now);

    // When the line counts as silent, if bytes are waiting for it.
    std::optional<SteadyClock::time_point> SilenceDeadline() const;

    // The bytes waiting for a frame (the modem's escape is looked for here).
    std::span<const std::uint8_t> Pending() const { return buffer_; }
    void Clear();

private:
    static constexpr std::size_t kMaxBuffer = 600;

    std::optional<FrameEvent> NextAtSilence();

    std::uint8_t address_;
    std::chrono::milliseconds silence_;
    Bytes buffer_;
    bool discarding_ = false;
    SteadyClock::time_point lastByte_{};
};

}  // namespace trv::sim
