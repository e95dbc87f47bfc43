#include "bench/lossy_bench.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_card.h"
#include "bench/program_timing.h"
#include "tests/fixture/sim_process.h"

namespace trv::bench {
namespace fs = std::filesystem;
using test::SimProcess;

namespace {

constexpr std::uint32_t kSpeed = 115200;

// The card reads of a log: exchanges (a request and the same request asked again right after a
// lost answer) and those of them whose every try lost its answer.
struct SReadCounts {
    std::size_t lost = 0;     // answers the device dropped, of any request
    std::size_t chunks = 0;   // card read exchanges
    std::size_t givenUp = 0;  // card read exchanges that drew no answer at all
    long timeoutMs = 0;       // the shortest wait from a card read whose answer was lost to its next try
};

SReadCounts CountReads(const std::vector<std::string>& lines, unsigned tries) {
    SReadCounts counts;
    struct SSeen {
        std::string request;  // empty: not a card read
        unsigned tries = 0, lost = 0;
        long sentAt = 0;
    } current;
    const auto close = [&] {
        if (!current.request.empty() && current.tries == tries && current.lost == tries) ++counts.givenUp;
    };
    for (const std::string& line : lines) {
        std::istringstream in(line);
        long ms = 0;
        std::string event, rest;
        in >> ms >> event;
        std::getline(in, rest);
        if (event == "fault" && rest.find("drop") != std::string::npos) {
            ++counts.lost;
            ++current.lost;
            continue;
        }
        if (event != "rx") continue;
        const bool cardRead = rest.rfind(" 10 47 03", 0) == 0 || rest.rfind(" 10 47 04", 0) == 0;
        if (cardRead && rest == current.request && current.tries < tries) {
            ++current.tries;  // the same exchange tried again
            const long waited = ms - current.sentAt;
            if (counts.timeoutMs == 0 || waited < counts.timeoutMs) counts.timeoutMs = waited;
            current.sentAt = ms;
            continue;
        }
        close();
        current = cardRead ? SSeen{rest, 1, 0, ms} : SSeen{};
        if (cardRead) ++counts.chunks;
    }
    close();
    return counts;
}

}  // namespace

int RunLossyBench(std::uint64_t kib, double drop, unsigned seed, unsigned passes) {
    const fs::path scratch =
        fs::temp_directory_path() / ("trv-bench-lossy-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    WriteCard(scratch / "card", {{"ARCH/archive.csv", kib * 1024}});
    std::vector<std::string> args{"--speed", std::to_string(kSpeed), "--pace"};
    if (drop > 0) {
        std::ostringstream faults;
        faults << "drop=" << drop << ",seed=" << seed;
        args.insert(args.end(), {"--faults", faults.str()});
    }
    SimProcess sim({.card = (scratch / "card").string(), .args = args});
    if (!sim.Running()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", sim.Error().c_str());
        return 1;
    }
    const SProgramTiming run = RunProgramTimed(
        {"-a", "synch", "-p", sim.TerminalPath(), "-b", std::to_string(kSpeed), "-f",
         (scratch / "local").string(), "--passes", std::to_string(passes)},
        (scratch / "config").string());
    const bool whole = LocalHoldsCard(scratch / "local", scratch / "card");
    const unsigned tries = 3;  // the Modbus client's default: one attempt and two retries
    const SReadCounts counts = CountReads(sim.LogLines(), tries);
    std::printf("lossy kib=%llu drop=%g seed=%u passes=%u seconds=%.3f status=%d whole=%s lost=%zu "
                "chunks=%zu given_up=%zu timeout_ms=%ld\n",
                static_cast<unsigned long long>(kib), drop, seed, passes, run.wallSeconds, run.status,
                whole ? "yes" : "no", counts.lost, counts.chunks, counts.givenUp, counts.timeoutMs);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return run.status >= 0 ? 0 : 1;
}

}  // namespace trv::bench
