#pragma once
// Faults injected on purpose (--faults drop=P,crc=P,stray=P,late=P,late-ms=MS,busy=N,
// hangup-after=K,reappear=MS,carrier-lost-after=K,ignore-writes=BLOCKS,seed=S). P are probabilities 0..1 drawn per answer from a generator
// seeded with S, so that the same requests meet the same faults in every run:
//   drop   the request is carried out but its answer is lost;
//   crc    the answer's CRC is wrong;
//   stray  one byte (never the slave address) goes out before the answer;
//   late   the answer goes out late-ms (default 3000) after it was due, past the tool's time-out;
//   busy   the next N card requests are answered with exception 8;
//   hangup-after  after K answers the terminal is closed, as an unplugged adapter; a fresh one
//          appears reappear (default 1000) ms later;
//   carrier-lost-after  with --modem: after K answers the modem loses the carrier (it says NO
//          CARRIER and returns to command mode, the terminal stays open) and every later dial
//          fails with NO CARRIER, as a call whose far end went away;
//   ignore-writes  writes to the named register blocks are acknowledged but change nothing, as a
//          device whose memory no longer takes them: BLOCKS is "all" or names joined by "+"
//          (net, archive, clock, key, channel, current, schedule, texts).

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "sim/device_registers.h"

namespace trv::sim {

struct FaultSpec {
    double drop = 0, crc = 0, stray = 0, late = 0;
    std::chrono::milliseconds lateBy{3000};
    unsigned busy = 0;
    std::optional<unsigned> hangupAfter;
    std::chrono::milliseconds reappear{1000};
    std::optional<unsigned> carrierLostAfter;
    std::set<BlockKind> ignoreWrites;
    std::uint64_t seed = 1;
};

// None, with the reason in error, when the text is malformed.
std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string& error);

struct AnswerFaults {
    bool drop = false;
    bool corruptCrc = false;
    std::optional<std::uint8_t> strayByte;
    bool late = false;
};

class FaultInjector {
public:
    explicit FaultInjector(const FaultSpec& plan) : spec_(plan), random_(plan.seed), busyLeft_(plan.busy) {}

    const FaultSpec& Plan() const { return spec_; }

    // The faults of the next answer. Every answer draws the same number of values, so the faults
    // depend only on the seed and on how many answers came before.
    AnswerFaults NextAnswer(std::uint8_t address);

    // True (and counted) when this card request is to be answered busy.
    bool TakeBusy();

    // Counts an answer that went out; true when the terminal is to be closed now.
    bool CountAnswerAndCheckHangup();
    // True once, when the answers counted so far end the modem's call.
    bool CarrierLostNow();

private:
    double Draw();

    FaultSpec spec_;
    std::mt19937_64 random_;
    unsigned busyLeft_;
    unsigned answers_ = 0;
    bool hungUp_ = false;
    bool carrierLost_ = false;
};

}  // namespace trv::sim
