#pragma once
// A synchronization over a line that loses answers: the trv340 program against the simulated
// device dropping each answer with a probability (--faults drop=P,seed=S), paced as a real line.

#include <cstdint>

namespace trv::bench {

// A first synchronization of one card file of `kib` KiB at 115200 bit/s with --passes `passes`,
// the device losing answers with probability `drop` (0: none) drawn from `seed`. Prints one
// "lossy key=value ..." line with the run time, the answers lost, the chunk reads and those given
// up (all of their tries lost), whether the file arrived whole, and the read time-out as the run
// shows it (the shortest wait from a card read whose answer was lost to its next try); 0 when the
// run could be made.
int RunLossyBench(std::uint64_t kib, double drop, unsigned seed, unsigned passes);

}  // namespace trv::bench
