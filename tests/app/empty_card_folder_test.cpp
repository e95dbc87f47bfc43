// `trv340 -a ls` on an empty card folder, run as a process against the simulated device: an
// empty folder is listed as empty and the run succeeds, as the synchronization and the window's
// listing take it (tests/operations).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "tests/fixture/sim_process.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

struct SEmptyFolder {
    const char* what;
    const char* madeOnCard;  // a folder made in the card's host folder, or nothing
    std::vector<std::string> operands;
};

const SEmptyFolder kEmptyFolders[] = {
    {"the root of an empty card", nullptr, {}},
    {"the root named", nullptr, {"/"}},
    {"an empty subfolder", "EMPTY", {"/EMPTY"}},
};

TEST(EmptyCardFolderOnTheCommandLine, IsListedAsEmptyAndTheRunSucceeds) {
    const fs::path home = fs::temp_directory_path() / ("trv-emptyls-" + std::to_string(getpid()));
    fs::remove_all(home);
    for (const SEmptyFolder& folder : kEmptyFolders) {
        const fs::path card = home / "card";
        fs::remove_all(card);
        fs::create_directories(card);
        if (folder.madeOnCard != nullptr) fs::create_directories(card / folder.madeOnCard);
        test::SimProcess sim({.card = card.string()});
        ASSERT_TRUE(sim.Running()) << sim.Error();
        std::vector<std::string> args = {"-a", "ls", "-p", sim.TerminalPath()};
        args.insert(args.end(), folder.operands.begin(), folder.operands.end());
        test::ProgramRun program;
        program.arguments = args;
        program.settingsHome = (home / "config").string();
        const test::ProgramResult run = test::RunProgram(program);
        EXPECT_EQ(run.status, 0) << folder.what << ": " << run.errors;
        EXPECT_EQ(run.output, "") << folder.what;
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace trv
