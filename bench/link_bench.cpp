// Figures of the device link and the synchronization, each printed as one line of key=value
// pairs for bench/run.sh to gather:
//
//   bench_link throughput SPEED KIB   first synchronization of a KIB KiB card at SPEED bit/s
//   bench_link resync FILES           unchanged card of FILES files against its listing alone
//   bench_link cancel ROUNDS          latency of cancelling a transfer that waits for an answer
//   bench_link idle SECONDS           CPU time of an idle session and of a waiting program
//   bench_link lossy KIB P SEED PASSES  one file of KIB KiB over a line losing answers with
//                                     probability P (0: none), drawn from SEED, with --passes PASSES
//
// Every figure runs against trv340-sim; nothing here asserts a speed.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/cancel_bench.h"
#include "bench/idle_bench.h"
#include "bench/lossy_bench.h"
#include "bench/sync_bench.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_link throughput SPEED KIB | resync FILES | cancel ROUNDS | idle SECONDS |\n"
                 "       lossy KIB P SEED PASSES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "throughput")
            return trv::bench::RunThroughputBench(static_cast<std::uint32_t>(std::stoul(args[1])),
                                                  std::stoull(args[2]));
        if (args.size() == 2 && args[0] == "resync")
            return trv::bench::RunResyncBench(static_cast<unsigned>(std::stoul(args[1])));
        if (args.size() == 2 && args[0] == "cancel") return trv::bench::RunCancelBench(std::stoi(args[1]));
        if (args.size() == 2 && args[0] == "idle") return trv::bench::RunIdleBench(std::stod(args[1]));
        if (args.size() == 5 && args[0] == "lossy")
            return trv::bench::RunLossyBench(std::stoull(args[1]), std::stod(args[2]),
                                             static_cast<unsigned>(std::stoul(args[3])),
                                             static_cast<unsigned>(std::stoul(args[4])));
    } catch (const std::logic_error&) {  // a number that is none
    }
    return Usage();
}
