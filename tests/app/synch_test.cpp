// The card synchronization end to end: the trv340 program against the simulated device.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "json_document.h"
#include "program_run.h"
#include "tests/link/pty_peer.h"
#include "test_files.h"
#include "settings/builtin_texts.h"
#include "settings/text_format.h"
#include "tests/fixture/sim_process.h"

namespace trv {
namespace {
namespace fs = std::filesystem;
using test::ProgramResult;
using test::ProgramRun;
using test::RunProgram;
using test::SimProcess;
using test::LocalIsPrefixOfCard;
using test::RandomBytes;
using test::SameTree;
using test::WriteFile;

// Each test gets a home folder named by process id, holding a card folder with a top-level file, a
// nested ARCH tree and an empty file. local_ is the copy target and is left for the run to create.
class SynchTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("trv-synch-" + std::to_string(getpid()));
        fs::remove_all(home_);
        card_ = home_ / "card";
        local_ = home_ / "local";
        WriteFile(card_ / "2026-11-04.csv", RandomBytes(1000, 1));
        WriteFile(card_ / "ARCH" / "2026-11" / "2026-11-01.csv", RandomBytes(246, 2));
        WriteFile(card_ / "ARCH" / "2026-11" / "2026-11-02.csv", RandomBytes(247, 3));
        WriteFile(card_ / "ARCH" / "2026-10.zip", RandomBytes(30000, 4));
        WriteFile(card_ / "ARCH" / "empty.csv", "");
    }
    void TearDown() override { fs::remove_all(home_); }

    // The fixed options come first and extra is appended after them. The aggregate leaves
    // signalAfter empty and signal 0, so no signal is sent.
    ProgramRun SynchRun(const std::string& terminal, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args = {"-a", "synch", "-l", "Russian", "-p", terminal, "-b", "9600",
                                         "-f", local_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return {args, (home_ / "config").string(), "", 0};
    }
    ProgramResult Synch(const std::string& terminal, const std::vector<std::string>& extra = {},
                        const std::string& signalAfter = "", int signal = 0) {
        ProgramRun run = SynchRun(terminal, extra);
        run.signalAfter = signalAfter;
        run.signal = signal;
        return RunProgram(run);
    }
    // Counts simulator log lines holding either received-request prefix. The first test compares
    // the count across a second run to show that nothing was read again.
    std::size_t CardReads(const SimProcess& sim) const {
        std::size_t n = 0;
        for (const auto& line : sim.LogLines())
            n += line.find("rx 10 47 03") != std::string::npos || line.find("rx 10 47 04") != std::string::npos;
        return n;
    }

    fs::path home_, card_, local_;
};

TEST_F(SynchTest, FirstRunCopiesTheCardAndAnUnchangedCardMovesNothing) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const ProgramResult first = Synch(sim.TerminalPath());
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(SameTree(card_, local_));
    // The run's output must begin with a newline and then these four built-in texts, each on its
    // own line.
    const std::string transcript = "\n" + std::string(GetBuiltinText(660)) + "\n" +
                                   std::string(GetBuiltinText(669)) + "\n" + std::string(GetBuiltinText(403)) +
                                   "\n" + std::string(GetBuiltinText(671)) + "\n";
    EXPECT_EQ(first.output.rfind(transcript, 0), 0u) << first.output;
    EXPECT_NE(first.output.find(std::string(GetBuiltinText(662)) + "\n\n"), std::string::npos);

    const std::size_t readsBefore = CardReads(sim);
    const ProgramResult second = Synch(sim.TerminalPath());
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(CardReads(sim), readsBefore) << "an unchanged card is only listed";
    // The second run still reports a file that was already complete at 100%.
    EXPECT_NE(second.output.find("2026-10.zip 100%\n"), std::string::npos);
}

TEST_F(SynchTest, GrownAndReplacedFilesEndIdentical) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    ASSERT_EQ(Synch(sim.TerminalPath()).status, 0);
    // Appending keeps the copied 1000 bytes as a true prefix of the card file.
    std::ofstream(card_ / "2026-11-04.csv", std::ios::app | std::ios::binary) << RandomBytes(500, 5);
    WriteFile(card_ / "ARCH" / "2026-11" / "2026-11-01.csv", RandomBytes(2000, 6));  // replaced, larger
    WriteFile(card_ / "ARCH" / "2026-10.zip", RandomBytes(100, 7));                  // shrunk
    const ProgramResult r = Synch(sim.TerminalPath());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(SameTree(card_, local_));
}

TEST_F(SynchTest, HangUpMidFileIsResumedToAnIdenticalCopy) {
    WriteFile(card_ / "big.csv", RandomBytes(40000, 8));
    // The fault options make the simulated link hang up during the run; the numbers are the
    // simulator's to read.
    SimProcess sim({.card = card_.string(), .args = {"--faults", "hangup-after=60,reappear=300"}, .link = true});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    ProgramResult r;
    // Up to three runs. Each must leave every local file a prefix of its card file. Any run that
    // fails must end 2 or 3, and the loop stops at the first success, whose result the checks
    // below read.
    for (int run = 0; run < 3; ++run) {
        r = Synch(sim.LinkPath());
        EXPECT_TRUE(LocalIsPrefixOfCard(local_, card_)) << "run " << run;
        if (r.status == 0) break;
        EXPECT_TRUE(r.status == 2 || r.status == 3) << r.output;
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(SameTree(card_, local_));
}

TEST_F(SynchTest, SignalCancelsTheRunAndLeavesAResumablePrefix) {
    WriteFile(card_ / "big.csv", RandomBytes(60000, 9));
    SimProcess sim({.card = card_.string(), .args = {"--pace"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    // --pace slows the device enough for SIGINT to arrive while big.csv is still being copied;
    // status 5 marks the cancelled run.
    const ProgramResult cancelled = Synch(sim.TerminalPath(), {}, "big.csv", SIGINT);
    EXPECT_EQ(cancelled.status, 5) << cancelled.output;
    const std::string said = "\n" + std::string(GetBuiltinText(645)) + "\n";
    // Checked first so the substr below never starts before the beginning of the output.
    ASSERT_GE(cancelled.output.size(), said.size());
    EXPECT_EQ(cancelled.output.substr(cancelled.output.size() - said.size()), said)
        << "the log says the run was stopped: " << cancelled.output;
    EXPECT_NE(cancelled.output.find(" \u2014 not complete: the run was stopped\n"), std::string::npos)
        << "the file's line says why it is not complete: " << cancelled.output;
    EXPECT_TRUE(LocalIsPrefixOfCard(local_, card_));
    // Shorter than the card's 60000 bytes, so the signal came mid-file; the next run must then
    // finish from this prefix.
    EXPECT_LT(fs::file_size(local_ / "big.csv"), 60000u);
    const ProgramResult resumed = Synch(sim.TerminalPath());
    EXPECT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_TRUE(SameTree(card_, local_));
}

// A signal during a modem's dial ends the run at once, not at the end of the dial's minute: the
// modem is told to hang up, the status is 5 and the last line says the run was cancelled.
TEST_F(SynchTest, ASignalEndsAModemDialAtOnce) {
    const std::string cancelled = std::string(GetBuiltinText(645)) + "\n";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A bare pseudo-terminal stands in for the modem. The peer thread reads it byte by byte,
        // giving up after 30 s of silence. When it hears the dial it signals the program; when it
        // hears the hang-up command it records that and answers OK.
        test::CPtyPair modem;  // a modem whose call is never answered
        std::atomic<pid_t> program{0};
        std::atomic<bool> toldToHangUp{false};
        std::thread peer([&] {
            std::string heard;
            const auto hear = [&](std::string_view text) {
                while (heard.find(text) == std::string::npos) {
                    const test::Bytes b = modem.Receive(1, std::chrono::seconds(30));
                    if (b.empty()) return false;
                    heard += static_cast<char>(b[0]);
                }
                return true;
            };
            // The pid comes from the started callback; while it is still 0 there is no process to
            // signal, so the thread gives up.
            if (!hear("ATD1\r") || program == 0) return;
            kill(program, signal);
            if (!hear("ATH\r")) return;
            toldToHangUp = true;
            modem.Send({'\r', '\n', 'O', 'K', '\r', '\n'});
        });
        ProgramRun run = SynchRun(modem.SlavePath(), {"-m", "0", "--phone", "1"});
        run.started = [&program](pid_t pid) { program = pid; };
        const auto begun = std::chrono::steady_clock::now();
        const ProgramResult r = RunProgram(run);
        const auto took = std::chrono::steady_clock::now() - begun;
        // Joining first makes toldToHangUp final before it is checked.
        peer.join();
        EXPECT_EQ(r.status, 5) << signal << "\n" << r.output;
        EXPECT_TRUE(toldToHangUp) << signal;
        // Ten seconds is well under the dial's minute, so a run that waited it out fails here.
        EXPECT_LT(took, std::chrono::seconds(10)) << signal << ": the dial or a settling pause was waited out";
        EXPECT_TRUE(r.output.ends_with("\n" + cancelled)) << signal << "\n" << r.output;
    }
}

// Output piped into a reader that goes away (`trv340 ... | head`): the run stops as for SIGTERM
// and the modem is told to hang up, instead of the process dying in the call.
TEST_F(SynchTest, AClosedOutputPipeStopsAModemRunAndHangsUp) {
    WriteFile(card_ / "big.csv", RandomBytes(60000, 14));
    SimProcess sim({.card = card_.string(), .args = {"--modem", "--pace"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    ProgramRun run = SynchRun(sim.TerminalPath(), {"-m", "0", "--phone", "1"});
    // Standard output is closed once big.csv appears, mid-copy under --pace. The run must end 5,
    // and the simulator must log the escape that ended the call.
    run.closeOutputAfter = "big.csv";
    const ProgramResult r = RunProgram(run);
    EXPECT_EQ(r.status, 5) << r.output << r.errors;
    EXPECT_TRUE(sim.WaitForLog("modem +++")) << "the call was ended by the escape and ATH";
    EXPECT_TRUE(LocalIsPrefixOfCard(local_, card_));
}

TEST_F(SynchTest, ALogShowsEachPercentageOfAFileOnce) {
    // A file that takes seconds on the paced line, read in blocks fewer than the 100 ms ticks:
    // in a log (standard output is a pipe here) an unchanged percentage would pile up.
    const fs::path card = home_ / "small-card";
    WriteFile(card / "slow.csv", RandomBytes(3000, 11));
    SimProcess sim({.card = card.string(), .args = {"--pace"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const ProgramResult r = Synch(sim.TerminalPath());
    EXPECT_EQ(r.status, 0) << r.output;
    // The progress line begins "slow.csv ". The backspaces that redraw the number are removed, and
    // the remaining words are read as integers.
    const std::size_t from = r.output.find("slow.csv ");
    ASSERT_NE(from, std::string::npos) << r.output;
    std::string line = r.output.substr(from, r.output.find('\n', from) - from);
    std::erase(line, '\b');
    std::istringstream words(line.substr(std::string("slow.csv ").size()));
    std::vector<int> shown;
    for (std::string word; words >> word;) shown.push_back(std::stoi(word));
    ASSERT_FALSE(shown.empty()) << line;
    EXPECT_EQ(shown.front(), 0) << line;
    EXPECT_EQ(shown.back(), 100) << line;
    // adjacent_find with greater_equal finds the first pair where a value is not below the next,
    // so a line of 0 5 5 100 fails at the two 5s.
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<>()) == shown.end())
        << "each percentage once, rising: " << line;
}

// The last lines of a run agree with its status: "Operation completed" for 0 alone, otherwise
// each reason on a line of its own and "Operation failed". A device that never answers lists
// nothing, so nothing was copied; a local file another program holds is not written; a modem
// whose far end goes away mid-file ends the same way whichever of the link's notice and the end
// of the run comes first.
TEST_F(SynchTest, TheLastLinesAgreeWithTheStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
        std::vector<std::string> options;
        bool localFileHeld;
        int status;
        std::vector<std::string> ending;
    };
    const std::string completed(GetBuiltinText(662)), failed(GetBuiltinText(663));
    // counted fills a built-in text's placeholder with the count 1.
    const auto counted = [](std::uint16_t id) { return FormatText(std::string(GetBuiltinText(id)), std::string("1")); };
    const Case cases[] = {
        {"success", {}, {}, false, 0, {completed}},
        {"no answer", {"--faults", "drop=1"}, {}, false, 3, {counted(3191), failed}},
        {"local file held", {}, {}, true, 4, {counted(3190), failed}},
        {"carrier lost", {"--modem", "--faults", "carrier-lost-after=20"}, {"-m", "0", "--phone", "1", "-r", "0"}, false, 2,
         {counted(3170), std::string(GetBuiltinText(661)), failed}},
    };
    const fs::path card = home_ / "one-file-card";
    WriteFile(card / "a.csv", RandomBytes(20000, 13));
    for (const Case& c : cases) {
        fs::remove_all(local_);
        // Each case starts from an empty local a.csv, which the held case needs as the file to
        // lock.
        WriteFile(local_ / "a.csv", "");
        // An exclusive flock on the local file while the run tries to write it; it is released
        // right after the run.
        const int held = c.localFileHeld ? open((local_ / "a.csv").c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (held >= 0) {
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        SimProcess sim({.card = card.string(), .args = c.simArgs});
        ASSERT_TRUE(sim.Running()) << sim.Error();
        const ProgramResult r = Synch(sim.TerminalPath(), c.options);
        if (held >= 0) close(held);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        std::string ending;
        // The expected tail is each reason line, the verdict and an empty line, preceded by a
        // newline, so a partial first line cannot match.
        for (const std::string& line : c.ending) ending += line + "\n";
        ending += "\n";
        EXPECT_TRUE(r.output.ends_with("\n" + ending)) << c.name << "\n" << r.output;
        // A carrier lost mid-file must still show that copying a.csv had begun.
        if (c.status == 2) {
            EXPECT_NE(r.output.find("a.csv "), std::string::npos) << "the file was begun: " << r.output;
        }
    }
}

// A device losing half its answers (the seed makes a chunk lose all three tries): the file's line
// says why it stays incomplete, and a line after the end counts such files. The parameter check
// refuses a run of no passes.
TEST_F(SynchTest, AFileGivenUpSaysWhyAndTheEndCountsIt) {
    const fs::path card = home_ / "lossy-card";
    WriteFile(card / "a.csv", RandomBytes(500, 12));
    // Half the answers are dropped; the seed makes one chunk lose every try, so the run ends 3
    // with the file incomplete.
    SimProcess sim({.card = card.string(), .args = {"--faults", "drop=0.5,seed=22"}});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const ProgramResult r = Synch(sim.TerminalPath());
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(" \u2014 not complete: the device did not answer\n"), std::string::npos) << r.output;
    const std::string end = FormatText(std::string(GetBuiltinText(3170)), std::string("1")) + "\n" +
                            std::string(GetBuiltinText(663)) + "\n\n";
    EXPECT_TRUE(r.output.ends_with(end)) << r.output;
    EXPECT_TRUE(LocalIsPrefixOfCard(local_, card));

    // --passes 0 is refused by the parameter check with status 1.
    const ProgramResult none = Synch(sim.TerminalPath(), {"--passes", "0"});
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find(std::string(GetBuiltinText(3171)) + "\n"), std::string::npos) << none.output;
}

// A card path longer than a request can carry is named as such on the file's line, not as a
// failed write on the line; the other files are copied and the run ends 3.
TEST_F(SynchTest, ACardPathTooLongForARequestSaysSo) {
    const fs::path card = home_ / "deep-card";
    // A 200-character folder name plus a 50-character file name makes a card path longer than a
    // request carries; b.csv must still be copied.
    const std::string folder(200, 'D');
    WriteFile(card / folder / (std::string(50, 'f') + ".csv"), RandomBytes(100, 15));
    WriteFile(card / "b.csv", RandomBytes(100, 16));
    SimProcess sim({.card = card.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    const ProgramResult r = Synch(sim.TerminalPath());
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(" \u2014 not complete: " + std::string(GetBuiltinText(3193)) + "\n"), std::string::npos) << r.output;
    // Text 247 is the failed-write message, which must not appear here.
    EXPECT_EQ(r.output.find(GetBuiltinText(247)), std::string::npos) << "not a write error: " << r.output;
    EXPECT_TRUE(fs::exists(local_ / "b.csv"));
}

// Seconds since the epoch on the system clock, to bracket the timestamps the run writes into the
// metrics file.
double Now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// The samples of a metrics file in the Prometheus text format, by name and, for the failures, by
// reason ("trv340_sync_files_failed/incomplete"). A line that is neither a comment nor a sample, a
// sample without its family's HELP and TYPE lines, or one that does not name the logger, fails.
std::map<std::string, double> MetricSamples(const std::string& text, const std::string& logger) {
    // Maps family name, plus "/reason" when a reason label is present, to the sample's value. A
    // sample with reason="incomplete" in trv340_sync_files_failed is stored under
    // "trv340_sync_files_failed/incomplete". A key seen twice fails.
    std::map<std::string, double> samples;
    // A family needs both its HELP and its TYPE line, so its count must be 2 before any of its
    // samples.
    std::map<std::string, int> described;  // family: HELP and TYPE lines seen
    const std::regex comment(R"(# (HELP|TYPE) (trv340_sync_[a-z_]+) .+)");
    const std::regex sample(R"((trv340_sync_[a-z_]+)\{([^}]*)\} (\S+))");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, comment)) {
            ++described[m[2]];
            // A HELP line passes as it is; a TYPE line must declare a gauge.
            EXPECT_TRUE(m[1] == "HELP" || line.ends_with(" gauge")) << line;
            continue;
        }
        if (!std::regex_match(line, m, sample)) {
            ADD_FAILURE() << "not a sample: " << line;
            continue;
        }
        EXPECT_EQ(described[m[1]], 2) << "HELP and TYPE before " << line;
        const std::string labels = m[2];
        // The logger's port and address labels must come first in every sample.
        EXPECT_TRUE(labels.starts_with(logger)) << line;
        std::smatch reason;
        const std::string key = m[1].str() + (std::regex_search(labels, reason, std::regex(R"x(reason="([a-z_]+)")x"))
                                                   ? "/" + reason[1].str()
                                                   : "");
        EXPECT_EQ(samples.count(key), 0u) << "twice: " << line;
        samples[key] = std::stod(m[3]);
    }
    return samples;
}

// --json and --metrics, for runs in the order a night may bring them on one metrics file: a good
// run (a file continued, files copied anew, one already complete), a run whose device loses
// answers (ending 3; the last success stays the good run's), a good run whose metrics file
// cannot be written (ending 4, which the document says too), and one given an empty metrics file
// name, as a service passes it when none is set, which writes none. Standard output holds the
// document alone; the transcript goes to standard error.
TEST_F(SynchTest, TheJsonDocumentAndTheMetricsFileTellTheRun) {
    struct Failed {
        std::string cardPath, reason, detail;
    };
    // card and local are written before the run. The counts and bytes are the document's expected
    // values, and failed lists the files_failed entries in order.
    struct Case {
        const char* name;
        std::map<std::string, std::string> card, local;  // relative path: bytes
        std::vector<std::string> simArgs;
        fs::path metrics;
        int status;
        unsigned listed, complete, continued, anew;
        std::optional<std::uint64_t> bytes;  // none: the size of the one local file, begun from nothing
        std::vector<Failed> failed;
    };
    const std::string day = RandomBytes(1000, 21);
    const std::map<std::string, std::string> goodCard = {{"day.csv", day},
                                                         {"ARCH/old.zip", RandomBytes(300, 22)},
                                                         {"ARCH/new.csv", RandomBytes(247, 23)},
                                                         {"same.csv", RandomBytes(100, 24)}};
    const fs::path metrics = home_ / "collector" / "logger.prom";
    const fs::path unwritable = home_ / "no-such-folder" / "logger.prom";
    const Case cases[] = {
        {"good run", goodCard,
         {{"day.csv", day.substr(0, 400)}, {"ARCH/old.zip", RandomBytes(900, 25)}, {"same.csv", goodCard.at("same.csv")}},
         {}, metrics, 0, 4, 4, 1, 2, 600u + 300 + 247, {}},
        {"dropped answers", {{"a.csv", RandomBytes(500, 12)}}, {}, {"--faults", "drop=0.5,seed=22"}, metrics, 3, 1, 0, 0, 1,
         std::nullopt, {{"\\a.csv", "incomplete", "the device did not answer"}}},
        {"metrics not written", goodCard, {}, {}, unwritable, 4, 4, 4, 0, 4, 1000u + 300 + 247 + 100, {}},
        {"no metrics file", goodCard, {}, {}, "", 0, 4, 4, 0, 4, 1000u + 300 + 247 + 100, {}},
    };
    // The cases run in order on one metrics file, so each sees the previous case's file.
    fs::create_directories(metrics.parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path card = home_ / "json-card", local = local_;
        fs::remove_all(card);
        fs::remove_all(local);
        for (const auto& [path, bytes] : c.card) WriteFile(card / path, bytes);
        for (const auto& [path, bytes] : c.local) WriteFile(local / path, bytes);
        // Read before the run, to compare the kept last-success time and the file left alone by
        // the case without a metrics name.
        const std::string before = fs::exists(metrics) ? test::ReadAll(metrics) : "";
        SimProcess sim({.card = card.string(), .args = c.simArgs});
        ASSERT_TRUE(sim.Running()) << sim.Error();
        // The "no metrics file" case passes an empty string as the --metrics argument.
        const ProgramRun run = SynchRun(sim.TerminalPath(), {"--json", "--metrics", c.metrics.string()});
        const double begun = Now();
        const ProgramResult r = RunProgram(run);
        const double ended = Now();

        EXPECT_EQ(r.status, c.status) << r.output << r.errors;
        const auto doc = test::ParseJson(r.output);
        EXPECT_EQ(doc.get<std::string>("action", ""), "synch");
        EXPECT_EQ(doc.get<int>("exit_code", -1), r.status) << "the status the program exits with";
        EXPECT_EQ(doc.get<bool>("ok", false), c.status == 0);
        EXPECT_EQ(doc.get<std::string>("port", ""), sim.TerminalPath());
        EXPECT_EQ(doc.get<unsigned>("address", 0), 16u);
        EXPECT_EQ(doc.get<unsigned>("files_listed", 99), c.listed);
        EXPECT_EQ(doc.get<unsigned>("files_complete", 99), c.complete);
        EXPECT_EQ(doc.get<unsigned>("files_continued", 99), c.continued);
        EXPECT_EQ(doc.get<unsigned>("files_copied_anew", 99), c.anew);
        EXPECT_EQ(doc.get<unsigned>("files_skipped", 99), 0u);
        // For the lossy case, bytes copied equals whatever size the local a.csv reached, or 0 if
        // it was not created.
        const std::uint64_t bytes = c.bytes.value_or(fs::exists(local / "a.csv") ? fs::file_size(local / "a.csv") : 0);
        EXPECT_EQ(doc.get<std::uint64_t>("bytes_copied", 0), bytes);
        const double seconds = doc.get<double>("duration_seconds", -1);
        // The document's duration must be positive and no longer than the wall time measured
        // around the process.
        EXPECT_TRUE(seconds > 0 && seconds <= ended - begun) << seconds;
        std::vector<Failed> failed;
        const test::ptree none;
        // A document without files_failed falls back to the empty tree and yields no entries.
        for (const auto& [key, f] : doc.get_child("files_failed", none))
            failed.push_back({f.get<std::string>("card_path", ""), f.get<std::string>("reason", ""),
                              f.get<std::string>("detail", "")});
        ASSERT_EQ(failed.size(), c.failed.size());
        for (std::size_t i = 0; i < failed.size(); ++i) {
            EXPECT_EQ(failed[i].cardPath, c.failed[i].cardPath);
            EXPECT_EQ(failed[i].reason, c.failed[i].reason);
            EXPECT_EQ(failed[i].detail, c.failed[i].detail);
        }
        const std::string verdict(GetBuiltinText(c.status == 0 ? 662 : 663));
        // The verdict goes to standard error, since standard output holds the JSON alone.
        EXPECT_TRUE(r.errors.ends_with("\n" + verdict + "\n\n")) << "the transcript's last lines: " << r.errors;

        // The unwritable path's error is built from text 3281 with the path and the ENOENT
        // message. It must sit both in the document and just above the verdict, and the missing
        // folder must not be created.
        if (c.metrics == unwritable) {
            const std::string why = FormatText(std::string(GetBuiltinText(3281)), unwritable.string(),
                                               std::generic_category().message(ENOENT));
            EXPECT_EQ(doc.get<std::string>("error", ""), why);
            EXPECT_NE(r.errors.find(why + "\n" + verdict), std::string::npos) << r.errors;
            EXPECT_FALSE(fs::exists(unwritable.parent_path()));
            continue;
        }
        // No metrics name: the file left by the earlier cases must be byte for byte as before.
        if (c.metrics.empty()) {
            EXPECT_EQ(test::ReadAll(metrics), before) << "the metrics file of the runs before stays";
            continue;
        }
        const std::string logger = "port=\"" + sim.TerminalPath() + "\",address=\"16\"";
        std::map<std::string, double> m = MetricSamples(test::ReadAll(c.metrics), logger);
        EXPECT_EQ(m["trv340_sync_files_listed"], c.listed);
        EXPECT_EQ(m["trv340_sync_files_complete"], c.complete);
        EXPECT_EQ(m["trv340_sync_files_continued"], c.continued);
        EXPECT_EQ(m["trv340_sync_files_copied_anew"], c.anew);
        EXPECT_EQ(m["trv340_sync_files_skipped"], 0);
        // Incomplete counts the failed entries; the other three reasons must each have a sample
        // even when no file failed for them.
        EXPECT_EQ(m["trv340_sync_files_failed/incomplete"], static_cast<double>(c.failed.size()));
        for (const char* reason : {"local_error", "unsafe_name", "listing_cut"})
            EXPECT_EQ(m.count(std::string("trv340_sync_files_failed/") + reason), 1u) << reason;
        EXPECT_EQ(m["trv340_sync_copied_bytes"], static_cast<double>(bytes));
        // The document and the metrics file give the same duration within a millisecond.
        EXPECT_NEAR(m["trv340_sync_duration_seconds"], seconds, 0.001);
        EXPECT_EQ(m["trv340_sync_exit_code"], c.status);
        const double lastRun = m["trv340_sync_last_run_timestamp_seconds"];
        EXPECT_TRUE(lastRun >= begun - 0.001 && lastRun <= ended + 0.001) << lastRun;
        const double lastSuccess = m["trv340_sync_last_success_timestamp_seconds"];
        // A good run sets last success to its own run time; a failed one keeps the value from the
        // file it replaces. Here that is the good run's, since the lossy case follows it.
        if (c.status == 0) {
            EXPECT_EQ(lastSuccess, lastRun);
        } else {
            std::smatch previous;
            ASSERT_TRUE(std::regex_search(before, previous,
                                          std::regex(R"(\ntrv340_sync_last_success_timestamp_seconds\{[^}]*\} (\S+)\n)")))
                << before;
            EXPECT_EQ(lastSuccess, std::stod(previous[1])) << "kept from the file replaced";
            EXPECT_TRUE(lastSuccess > 0 && lastSuccess < lastRun) << "the good run's: " << lastSuccess;
        }
        // Only logger.prom may remain in its folder after the write.
        EXPECT_EQ(std::distance(fs::directory_iterator(metrics.parent_path()), {}), 1)
            << "no temporary file is left beside the metrics file";
    }
}

TEST_F(SynchTest, MissingPortIsReportedAsNoConnection) {
    // A path that does not exist must end 2 with the no-connection text and name the port.
    const ProgramResult r = Synch((home_ / "no-such-port").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(std::string(GetBuiltinText(275)) + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no-such-port"), std::string::npos) << "the reason names the port: " << r.output;
}

TEST_F(SynchTest, PortHeldByAnotherProgramIsReportedAndLeftAlone) {
    SimProcess sim({.card = card_.string()});
    ASSERT_TRUE(sim.Running()) << sim.Error();
    // Another descriptor takes an exclusive non-blocking flock on the terminal; the run must
    // report no connection and leave it held.
    const int holder = open(sim.TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const ProgramResult r = Synch(sim.TerminalPath());
    close(holder);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(std::string(GetBuiltinText(275)) + "\n"), std::string::npos) << r.output;
    // After the holder closes, the same port must work again.
    EXPECT_EQ(Synch(sim.TerminalPath()).status, 0) << "free again once the other program let go";
}

// Parameter errors are told before any connection, with what to do, and say whether the wrong
// value was given or saved by the window; status 1 for all of them.
TEST_F(SynchTest, ParameterErrorsNameTheirSourceBeforeAnyConnection) {
    struct Case {
        // saved goes into the settings file the window writes, under the run's settings home;
        // options replace the settings where given.
        std::string saved;                // inside <config>
        std::vector<std::string> options; // replaces -f and the saved values where given
        std::string message;
    };
    const std::string address(GetBuiltinText(667)), type(GetBuiltinText(666));
    const Case cases[] = {
        {"<device_address>70000</device_address>", {}, address + " (settings.cfg)"},
        {"<device_address>0</device_address>", {}, address + " (settings.cfg)"},
        {"", {"-A", "0"}, address + " (-A 0)"},
        {"<connection_type>5</connection_type>", {}, type + " (settings.cfg)"},
        {"", {"-m", "7"}, type + " (-m 7)"},
        {"<connection_type>0</connection_type>", {}, std::string(GetBuiltinText(3181))},
        {"", {"-m", "0"}, std::string(GetBuiltinText(3181))},
    };
    for (const Case& c : cases) {
        fs::remove_all(home_ / "config");
        WriteFile(home_ / "config" / "Norvix" / "TRV340 Configurator" / "settings.cfg", "<config>" + c.saved + "</config>");
        // A port that cannot exist: the checks must fail the run before it is opened, so the
        // connecting text 669 never appears.
        const ProgramResult r = Synch("/nonexistent/port", c.options);
        EXPECT_EQ(r.status, 1) << c.saved << r.output;
        EXPECT_NE(r.output.find(c.message + "\n"), std::string::npos) << c.saved << r.output;
        EXPECT_EQ(r.output.find(GetBuiltinText(669)), std::string::npos) << "nothing was opened: " << r.output;
    }
}

TEST_F(SynchTest, WithoutAFolderTheRunSaysHowToGiveOne) {
    // No -f option is given, so the run has no local folder and must end 1 with text 3180.
    const ProgramResult r = RunProgram({{"-a", "synch", "-l", "Russian", "-p", "/nonexistent/port"}, (home_ / "config").string(), "", 0});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(std::string(GetBuiltinText(3180)) + "\n"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace trv
