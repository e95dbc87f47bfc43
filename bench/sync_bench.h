#pragma once
// Synchronization figures: the trv340 program against the simulated device, which answers only
// after the line time of request and answer (--pace), as a real line at that speed would.

#include <cstdint>
#include <optional>

namespace trv::test {
class SimProcess;
}

namespace trv::bench {

// The device's response delay in ms as it reports it at the given speed; nullopt when it did not
// answer.
std::optional<unsigned> ResponseDelayOf(const test::SimProcess& sim, std::uint32_t bitsPerSecond);

// A first synchronization of a card of `kib` KiB in four files at the given speed, compared with
// the line's ceiling (line_ceiling.h). Prints one "throughput key=value ..." line; 0 on success.
int RunThroughputBench(std::uint32_t bitsPerSecond, std::uint64_t kib);

// A synchronization of an unchanged card of `files` files (in folders of 100) at 115200 bit/s,
// compared with the time the listing of the same card alone takes. Prints one "resync ..." line.
int RunResyncBench(unsigned files);

}  // namespace trv::bench
