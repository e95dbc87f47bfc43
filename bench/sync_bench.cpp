/*
 * Benchmarks the program's synchronization against the simulator. RunThroughputBench writes a card
 * of four files, asks the device for its response delay over a direct session, runs one
 * synchronization, and compares the measured rate and the per-chunk times from the simulator log
 * with the line ceiling. RunResyncBench fills the local folder once over an unpaced line. Then,
 * over a paced line and for three rounds, it alternates a direct listing of the whole card with a
 * synchronization of the unchanged card and reports the medians and their ratio. Each benchmark
 * works in a CScratch folder removed at its end.
 */
#include "bench/sync_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_card.h"
#include "bench/line_ceiling.h"
#include "bench/program_timing.h"
#include "bench/sim_log_timing.h"
#include "link/comm_types.h"
#include "link/modbus_helper.h"
#include "protocol/session_operations.h"
#include "tests/fixture/sim_process.h"

namespace trv::bench {
namespace fs = std::filesystem;
using test::SimProcess;

namespace {

// The device address used by every direct session.
constexpr std::uint8_t kSlave = 16;
constexpr std::uint32_t kResyncSpeed = 115200;
constexpr int kResyncRounds = 3;

// A scratch folder for one benchmark, removed with the object.
class CScratch {
public:
    // The process id keeps concurrent runs apart; a leftover folder of the same name is removed
    // first, so every run starts empty.
    explicit CScratch(const std::string& name)
        : path_(fs::temp_directory_path() / ("trv-bench-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error_code form keeps the destructor from throwing when the removal fails.
    ~CScratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> SimArgs(std::uint32_t bitsPerSecond, bool pace) {
    std::vector<std::string> args{"--speed", std::to_string(bitsPerSecond)};
    if (pace) args.push_back("--pace");
    return args;
}

SProgramTiming Synchronize(const SimProcess& sim, std::uint32_t bitsPerSecond, const CScratch& scratch) {
    return RunProgramTimed({"-a", "synch", "-p", sim.TerminalPath(), "-b", std::to_string(bitsPerSecond),
                            "-f", (scratch.Path() / "local").string()},
                           (scratch.Path() / "config").string());
}

// Opens a session on the simulator's terminal at the given speed; false when it did not open.
bool OpenSession(CModBusHelper& session, const SimProcess& sim, std::uint32_t bitsPerSecond) {
    // The line settings are applied only once the port reports open.
    return session.ChangePort(sim.TerminalPath()) && session.IsPortOpen() &&
           session.SetSettings(DefaultLineSettings(bitsPerSecond), true);
}

// The whole card listed folder by folder, as a synchronization lists it; the number of entries.
std::size_t ListCard(CModBusHelper& session, const std::string& maskedFolder) {
    // The count takes in every returned entry, folders and ".." included; each folder other than
    // ".." is listed in turn, for example "\\" and then "\\ARCH\\".
    const auto entries = GetDirectoryListing(session, kSlave, maskedFolder + "*.*", false, nullptr);
    std::size_t count = entries.size();
    for (const SFileInfo& e : entries)
        if (e.IsDirectory() && e.name != "..")
            count += ListCard(session, maskedFolder + e.name + "\\");
    return count;
}

// For an even count this takes the upper middle value; with three rounds it is the second
// smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// The session is closed when this returns, so the terminal is free for the program that runs next.
std::optional<unsigned> ResponseDelayOf(const SimProcess& sim, std::uint32_t bitsPerSecond) {
    CModBusHelper session;
    if (!OpenSession(session, sim, bitsPerSecond)) return std::nullopt;
    const auto net = ReadNetParameters(session, kSlave, nullptr);
    if (!net) return std::nullopt;
    return net->responseDelay;
}

int RunThroughputBench(std::uint32_t bitsPerSecond, std::uint64_t kib) {
    CScratch scratch("throughput");
    // kib * 1024 is always a multiple of 4, so the three files in ARCH and the one at the root
    // come out the same size: kib 100 gives 25600 bytes each.
    const std::uint64_t quarter = kib * 1024 / 4;
    const std::uint64_t bytes = WriteCard(scratch.Path() / "card", {{"ARCH/2026-01.csv", quarter},
                                                                    {"ARCH/2026-02.csv", quarter},
                                                                    {"ARCH/2026-03.csv", quarter},
                                                                    {"2026-04.csv", kib * 1024 - 3 * quarter}});
    SimProcess sim({.card = (scratch.Path() / "card").string(), .args = SimArgs(bitsPerSecond, true)});
    if (!sim.Running()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", sim.Error().c_str());
        return 1;
    }
    const auto delay = ResponseDelayOf(sim, bitsPerSecond);
    if (!delay) {
        std::fprintf(stderr, "the device did not report its response delay\n");
        return 1;
    }
    // Lines logged by the response-delay session are cut off, so only the program's own exchanges
    // are timed.
    const std::size_t linesBefore = sim.LogLines().size();
    const SProgramTiming run = Synchronize(sim, bitsPerSecond, scratch);
    const bool identical = LocalHoldsCard(scratch.Path() / "local", scratch.Path() / "card");
    std::vector<std::string> lines = sim.LogLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(linesBefore, lines.size())));
    const SChunkTiming chunks = ChunkTimingOf(lines);

    // The wall time covers the program's start-up and listing as well as the chunk transfers.
    const double measured = static_cast<double>(bytes) / run.wallSeconds;
    const double ceiling = CeilingBytesPerSecond(bitsPerSecond, *delay);
    std::printf("throughput speed=%u bytes=%llu seconds=%.2f status=%d identical=%s response_delay_ms=%u "
                "ceiling_Bps=%.1f measured_Bps=%.1f percent=%.1f chunks=%zu ceiling_chunk_ms=%.3f "
                "device_chunk_ms=%.3f tool_chunk_ms=%.3f\n",
                bitsPerSecond, static_cast<unsigned long long>(bytes), run.wallSeconds, run.status,
                identical ? "yes" : "no", *delay, ceiling, measured, 100.0 * measured / ceiling, chunks.chunks,
                ChunkCeilingMs(bitsPerSecond, *delay), chunks.deviceMs, chunks.toolMs);
    // Returns 0 only when the program exited with 0 and the local folder holds the card's files.
    return run.status == 0 && identical ? 0 : 1;
}

int RunResyncBench(unsigned files) {
    CScratch scratch("resync");
    std::vector<SCardFile> card;
    for (unsigned i = 0; i < files; ++i) {
        char name[48];
        // Each folder number takes 100 files, so i = 130 lands in folder 02 with prefix 19; sizes
        // run from 60 to 1559 bytes, and i = 1 gives 60 + 7919 % 1500 = 479.
        std::snprintf(name, sizeof name, "2026-%02u/%02u_%03u.csv", 1 + i / 100, 1 + i % 28, i);
        card.push_back({name, 60 + (i * 7919u) % 1500});
    }
    WriteCard(scratch.Path() / "card", card);
    {
        // The first synchronization fills the local folder; the line is not paced for it.
        SimProcess fill({.card = (scratch.Path() / "card").string(), .args = SimArgs(kResyncSpeed, false)});
        // The fill simulator is destroyed at the end of this block, before the paced one is
        // started on the same card.
        if (!fill.Running() || Synchronize(fill, kResyncSpeed, scratch).status != 0) {
            std::fprintf(stderr, "the first synchronization failed\n");
            return 1;
        }
    }
    SimProcess sim({.card = (scratch.Path() / "card").string(), .args = SimArgs(kResyncSpeed, true)});
    if (!sim.Running()) return 1;
    std::vector<double> listings, resyncs;
    std::size_t entries = 0;
    int status = 0;
    for (int round = 0; round < kResyncRounds; ++round) {
        {
            CModBusHelper session;
            // The direct session lives only in this block, so it is closed before the program
            // opens the same terminal.
            if (!OpenSession(session, sim, kResyncSpeed)) return 1;
            const auto start = std::chrono::steady_clock::now();
            entries = ListCard(session, "\\");
            listings.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const SProgramTiming run = Synchronize(sim, kResyncSpeed, scratch);
        // Keeps the highest exit status over all rounds.
        status = std::max(status, run.status);
        resyncs.push_back(run.wallSeconds);
    }
    // The log spans every round, so card_reads counts the reads made by all three
    // synchronizations.
    const SChunkTiming reads = ChunkTimingOf(sim.LogLines());
    const double listing = Median(listings), resync = Median(resyncs);
    std::printf("resync files=%u entries=%zu listing_seconds=%.3f resync_seconds=%.3f ratio=%.3f status=%d "
                "card_reads=%zu\n",
                files, entries, listing, resync, resync / listing, status, reads.cardReads);
    // Success requires that no synchronization read any card file, since an unchanged card should
    // be settled from its listing alone.
    return status == 0 && reads.cardReads == 0 ? 0 : 1;
}

}  // namespace trv::bench
