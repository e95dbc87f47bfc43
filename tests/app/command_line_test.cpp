// The command line as a user meets it: the program is run as a process, in the Russian language
// whose texts are the built-in ones, with a settings folder of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"
#include "settings/builtin_texts.h"

namespace trv {
namespace {
namespace fs = std::filesystem;
using test::ProgramResult;
using test::RunProgram;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("trv-cli-" + std::to_string(getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        folder_ = (home_ / "sync").string();
    }
    void TearDown() override { fs::remove_all(home_); }

    ProgramResult Run(std::vector<std::string> arguments) {
        return RunProgram({std::move(arguments), home_.string(), "", 0});
    }
    static std::string Builtin(std::uint16_t id) { return std::string(GetBuiltinText(id)); }

    fs::path home_;
    std::string folder_;
};

TEST_F(CommandLineTest, ParameterErrorsAreReportedInTheirOrderWithOneMessage) {
    struct Case {
        std::vector<std::string> extra;
        std::uint16_t message;
        std::string source;  // the value a range message names
        int status;
    };
    const Case cases[] = {
        {{"-m", "2"}, 666, " (-m 2)", 1},
        {{"-m", "1", "-b", "12345"}, 665, "", 1},
        {{"-m", "0", "-b", "12345", "-A", "0"}, 667, " (-A 0)", 1},  // the speed is not consulted for a modem
        {{"-A", "248"}, 667, " (-A 248)", 1},
        {{"-A", "0"}, 667, " (-A 0)", 1},
        {{"-A", "1", "--filter", "3"}, 668, "", 1},
        {{"-A", "247", "--filter", "7"}, 668, "", 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-a", "synch", "-l", "Russian", "-f", folder_};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramResult r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.extra[0] << " " << c.extra[1];
        EXPECT_EQ(r.output, "\n" + Builtin(660) + "\n" + Builtin(c.message) + c.source + "\n") << c.extra[1];
    }
}

TEST_F(CommandLineTest, FolderThatCannotBeCreatedIsNamedInQuotes) {
    const std::string bad = (home_ / "file" / "sub").string();
    std::ofstream(home_ / "file") << "x";
    const ProgramResult r = Run({"-a", "synch", "-l", "Russian", "-f", bad});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.output.find(Builtin(130) + ": '" + bad + "'\n"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, MissingFolderIsCreatedWithItsParentsBeforeConnecting) {
    const std::string deep = (home_ / "a" / "b" / "c").string();
    Run({"-a", "synch", "-l", "Russian", "-f", deep, "-p", (home_ / "no-such-port").string()});
    EXPECT_TRUE(fs::is_directory(deep));
}

TEST_F(CommandLineTest, UsageForHelpUnknownActionsAndParseErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--help", "-a", "synch"}, 0},
        {{"-a", "sync"}, 1},
        {{"-a", "SYNCH"}, 1},
        {{"--bogus"}, 1},
        {{"-p", "ttyS0"}, 1},                  // no action
        {{"-a", "synch", "-A", "-5"}, 1},      // a negative number for an unsigned option
        {{"-a", "synch", "-d", "70000"}, 1},   // beyond 16 bits
        {{"-a", "synch", "-b"}, 1},            // a missing value
        {{"-a", "synch", "stray-word"}, 1},
    };
    for (const Case& c : cases) {
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.output.find("--action"), std::string::npos) << c.args[0];
        EXPECT_NE(r.output.find(":\ntrv340 -a synch -A 16 -m 1 -p COM1 -b 115200 -f C:\\Temp\\trv-340 --filter 0\n"
                                "trv340 -a synch\n"), std::string::npos) << r.output;
    }
}

TEST_F(CommandLineTest, UsageIsInTheChosenLanguageWithSavedDefaults) {
    const ProgramResult r = Run({"--help", "-a", "synch", "-l", "Russian"});
    for (std::uint16_t caption : {654, 655, 656}) EXPECT_NE(r.output.find(Builtin(caption) + ":"), std::string::npos);
    EXPECT_NE(r.output.find(Builtin(672) + ":\n"), std::string::npos);
    EXPECT_NE(r.output.find("(=9600)"), std::string::npos) << "the saved speed is the default";
}

TEST_F(CommandLineTest, UsageEndsWithTheExitStatusTable) {
    const ProgramResult r = Run({"--help", "-a", "synch", "-l", "Russian"});
    const std::string table = Builtin(2900);
    EXPECT_NE(r.output.find("trv340 -a synch\n\n" + table + "\n"), std::string::npos) << r.output;
    for (const char* code : {"  0 - ", "  5 - ", "  7 - "}) EXPECT_NE(table.find(code), std::string::npos);
}

TEST_F(CommandLineTest, LanguageIsNotTakenFromALineThatDoesNotParse) {
    const ProgramResult r = Run({"--help", "-l", "Russian"});  // no action: a parse error
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find(Builtin(654)), std::string::npos);
}

TEST_F(CommandLineTest, SavedConnectionValuesOutOfRangeAreReportedByTheirOwnMessages) {
    struct Case {
        const char* saved;
        std::uint16_t message;
    };
    // The saved address is checked as the device actions check it: it is the one the run uses.
    const Case cases[] = {
        {"<connection_type>-1</connection_type>", 666},
        {"<device_address>0</device_address>", 667},
        {"<device_address>248</device_address>", 667},
    };
    const fs::path settings = home_ / "Norvix" / "TRV340 Configurator" / "settings.cfg";
    fs::create_directories(settings.parent_path());
    for (const Case& c : cases) {
        std::ofstream(settings) << "<config>" << c.saved << "</config>";
        const ProgramResult r = Run({"-a", "synch", "-l", "Russian", "-f", folder_});
        EXPECT_EQ(r.status, 1) << c.saved;
        EXPECT_EQ(r.output, "\n" + Builtin(660) + "\n" + Builtin(c.message) + " (settings.cfg)\n") << c.saved << ": not the usage";
    }
}

TEST_F(CommandLineTest, NothingIsWrittenToTheSettingsFolder) {
    Run({"-a", "synch", "-f", folder_, "-A", "300"});
    EXPECT_FALSE(fs::exists(home_ / "Norvix" / "TRV340 Configurator" / "settings.cfg"));
}

}  // namespace
}  // namespace trv
