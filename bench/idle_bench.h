#pragma once
// CPU time spent while nothing happens: a connected session with no work, and the trv340 program
// while it waits for a device that does not answer. Both should be close to nothing: every wait
// is poll() on descriptors, never a loop.

namespace trv::bench {

// Prints "idle way=... cpu_ms_per_s=..." lines; 0 on success.
int RunIdleBench(double seconds);

}  // namespace trv::bench
