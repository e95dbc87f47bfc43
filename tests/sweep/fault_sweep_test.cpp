// The fault sweep: whole synchronization runs of the trv340 program against the simulated device
// while it loses, corrupts, delays and prefixes its answers, answers busy, or hangs up mid-file.
// Each case repeats the run until one ends with status 0, as a cron job would; after every run each
// local file must be the card file or a beginning of it (a later run continues it), and after the
// successful run the local tree must equal the card byte for byte.
//
// The line runs at 115200 bit/s without pacing, so that a run costs little besides the faults
// themselves: a lost or late answer costs a read time-out (about 2 s for a chunk), a busy answer
// the busy wait (1 s). The rates below keep those few.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/fixture/sim_process.h"

namespace trv {
namespace {
namespace fs = std::filesystem;
using test::ProgramResult;
using test::SimProcess;

constexpr int kMaxRuns = 25;
constexpr std::chrono::milliseconds kReappearWait{15000};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteRandomFile(const fs::path& path, std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Nested folders; sizes around one chunk of 246 bytes and two, an empty file, a single byte, and
// files of many chunks where faults land mid-file.
void MakeCard(const fs::path& card) {
    struct File {
        const char* path;
        std::size_t size;
    };
    const File files[] = {
        {"empty.csv", 0},           {"one.csv", 1},
        {"A/a245.csv", 245},        {"A/a246.csv", 246},
        {"A/a247.csv", 247},        {"A/B/b492.csv", 492},
        {"A/B/C/c20000.csv", 20000}, {"D/d700.zip", 700},
        {"D/E/e30000.csv", 30000},  {"D/E/F/G/deep.csv", 3000},
    };
    unsigned seed = 1;
    for (const File& f : files) WriteRandomFile(card / f.path, f.size, seed++);
}

// Every local file is the card file or a beginning of it; nothing else is in the local folder.
::testing::AssertionResult LocalIsPrefixOfCard(const fs::path& local, const fs::path& card) {
    if (!fs::exists(local)) return ::testing::AssertionSuccess();
    for (const auto& entry : fs::recursive_directory_iterator(local)) {
        const fs::path cardPath = card / fs::relative(entry.path(), local);
        if (entry.is_directory()) {
            if (!fs::is_directory(cardPath))
                return ::testing::AssertionFailure() << entry.path() << " is no card folder";
            continue;
        }
        if (!fs::is_regular_file(cardPath))
            return ::testing::AssertionFailure() << entry.path() << " is no card file";
        const std::string l = ReadAll(entry.path()), c = ReadAll(cardPath);
        if (l.size() > c.size() || c.compare(0, l.size(), l) != 0)
            return ::testing::AssertionFailure()
                   << entry.path() << " (" << l.size() << " bytes) is not a beginning of the card's "
                   << c.size() << " bytes";
    }
    return ::testing::AssertionSuccess();
}

// Every card file and folder is there locally, every file complete.
::testing::AssertionResult LocalHoldsCard(const fs::path& local, const fs::path& card) {
    for (const auto& entry : fs::recursive_directory_iterator(card)) {
        const fs::path localPath = local / fs::relative(entry.path(), card);
        if (entry.is_directory() && !fs::is_directory(localPath))
            return ::testing::AssertionFailure() << localPath << " is missing";
        if (entry.is_regular_file() && ReadAll(localPath) != ReadAll(entry.path()))
            return ::testing::AssertionFailure() << localPath << " differs from the card file";
    }
    return ::testing::AssertionSuccess();
}

std::size_t LogCount(const SimProcess& sim, const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : sim.LogLines()) n += line.find(text) != std::string::npos;
    return n;
}

struct SweepCase {
    const char* name;
    const char* faults;       // the simulator's --faults
    const char* trace;        // what the fault leaves in the device's log: the case is void without it
    bool hangsUp = false;     // reached through the link that follows the terminal across a hang-up
};

std::ostream& operator<<(std::ostream& out, const SweepCase& c) { return out << c.name; }

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("trv-sweep-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::remove_all(home_);
        card_ = home_ / "card";
        local_ = home_ / "local";
        MakeCard(card_);
    }
    void TearDown() override { fs::remove_all(home_); }

    ProgramResult Synch(const std::string& port) {
        return test::RunProgram({{"-a", "synch", "-p", port, "-b", "115200", "-f", local_.string()},
                                 (home_ / "config").string(),
                                 "",
                                 0});
    }

    fs::path home_, card_, local_;
};

TEST_P(FaultSweep, RunsRepeatedUntilSuccessEndWithTheCardsTree) {
    const SweepCase& c = GetParam();
    SimProcess sim({.card = card_.string(),
                    .args = {"--speed", "115200", "--faults", c.faults},
                    .link = c.hangsUp});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const std::string port = c.hangsUp ? sim.LinkPath() : sim.TerminalPath();

    ProgramResult r;
    bool reappeared = false;
    int run = 0;
    for (; run < kMaxRuns; ++run) {
        r = Synch(port);
        ASSERT_TRUE(LocalIsPrefixOfCard(local_, card_)) << "after run " << run << "\n" << r.output;
        if (r.status == 0) break;
        // 2: the port went away for good during the run; 3: a file or a listing was not complete.
        ASSERT_TRUE(r.status == 2 || r.status == 3) << "run " << run << " status " << r.status
                                                    << "\n" << r.output << r.errors;
        // A device that hung up is reached again once its new terminal is there.
        if (c.hangsUp && !reappeared && LogCount(sim, "hangup") > 0)
            reappeared = sim.WaitForNewTerminal(kReappearWait).has_value();
    }
    ASSERT_EQ(r.status, 0) << "no successful run in " << kMaxRuns << "\n" << r.output;
    EXPECT_TRUE(LocalHoldsCard(local_, card_)) << "after " << run + 1 << " runs\n" << r.output;
    EXPECT_GT(LogCount(sim, c.trace), 0u) << "the fault never happened";
}

// Rates and seeds: a few lost and late answers (each costs a time-out), corrupted answers, stray
// bytes before most answers, busy answers beyond the retries of one exchange, all at once, a
// hang-up mid-file that the program's reopen attempts bridge and one that outlasts them (the run
// fails and the next one continues the file).
const SweepCase kCases[] = {
    {"DropRare", "drop=0.01,seed=1", "fault drop"},
    {"DropOften", "drop=0.03,seed=2", "fault drop"},
    {"CrcSome", "crc=0.1,seed=3", "fault crc"},
    {"StraySome", "stray=0.2,seed=5", "fault stray"},
    {"StrayMost", "stray=0.7,seed=6", "fault stray"},
    {"LateFirstSeed", "late=0.01,seed=7", "fault late"},
    {"LateSecondSeed", "late=0.01,seed=8", "fault late"},
    {"BusyOnce", "busy=1", "fault busy"},
    {"BusyBeyondRetries", "busy=4", "fault busy"},
    {"Mixed", "drop=0.005,crc=0.1,stray=0.1,busy=2,seed=9", "fault crc"},
    {"HangUpBridgedByReopen", "hangup-after=60,reappear=300", "hangup", true},
    {"HangUpOutlastsReopen", "hangup-after=150,reappear=4000", "hangup", true},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultSweep, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A card listing that ends early must never pass for the whole folder: an exchange that fails for
// good (many corrupted answers), or a late answer to an earlier attempt taken for the next entry.
const SweepCase kListingCutShort[] = {
    {"CrcWholeExchangesFail", "crc=0.35,seed=4", "fault crc"},
    {"LateOften", "late=0.05,seed=16", "fault late"},
};

INSTANTIATE_TEST_SUITE_P(ListingCutShort, FaultSweep, ::testing::ValuesIn(kListingCutShort),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trv
