#pragma once
// How fast a transfer that waits for an answer ends when another thread cancels it: the link API
// against a simulated device that answers every request late.

namespace trv::bench {

// `rounds` cancellations of a CComport read (cancel event) and of a CModBusHelper operation
// (cancel request aimed at its thread, as an operation's cancel sends it). Prints one
// "cancel way=... median_ms=... max_ms=..." line per way; 0 when every transfer ended as aborted.
int RunCancelBench(int rounds);

}  // namespace trv::bench
