// The command line as a user meets it: the program is run as a process, in the Russian language
// whose texts are the built-in ones, with a settings folder of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

// A wrong line gets the usage, and first, on standard error, why it is wrong; help gets no reason.
TEST_F(CommandLineTest, UsageForHelpUnknownActionsAndParseErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string reason;  // within "trv340: ...\n\n" on standard error; empty for none
    };
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"--help", "-a", "synch"}, 0, ""},
        {{"-a", "sync"}, 1, "sync: no such action"},
        {{"-a", "SYNCH"}, 1, "SYNCH: no such action"},
        {{"--bogus"}, 1, "'--bogus'"},
        {{"-p", "ttyS0"}, 1, "'--action'"},                        // no action
        {{"-a", "synch", "-A", "abc"}, 1, "-A abc: not a number"},
        {{"-a", "synch", "-A", "-5"}, 1, "-A -5: out of range"},   // a negative number for an unsigned option
        {{"-a", "synch", "--filter=-1"}, 1, "--filter=-1: out of range"},
        {{"-a", "synch", "-d", "70000"}, 1, "-d 70000: out of range"},  // beyond 16 bits
        {{"-a", "synch", "-b"}, 1, "'--baud'"},                    // a missing value
        {{"-a", "synch", "stray-word"}, 1, "stray-word: this action takes no file or path"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.output.find("--action"), std::string::npos) << c.args[0];
        EXPECT_NE(r.output.find(":\ntrv340 -a synch -A 16 -m 1 -p /dev/ttyUSB0 -b 115200 -f /srv/trv340 --filter 0\n"
                                "trv340 -a synch\n"), std::string::npos) << r.output;
        if (c.reason.empty()) {
            EXPECT_EQ(r.errors, "") << c.args[0];
            continue;
        }
        EXPECT_EQ(r.errors.rfind("trv340: ", 0), 0u) << r.errors;
        EXPECT_TRUE(r.errors.ends_with("\n\n")) << r.errors;
        EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
    }
}

// Characters of a UTF-8 text, counted independently of the program: every byte that does not
// continue a sequence.
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) >> 6) != 2;
    return n;
}

// The options are laid out by characters: no line is wider than 80 characters, none ends in a
// blank, and a description goes on to its next line only when the next word would not fit (a
// layout by bytes breaks Russian descriptions at about half the width).
TEST_F(CommandLineTest, UsageIsLaidOutByCharactersInEveryLanguage) {
    for (const char* language : {"English", "Russian"}) {
        const ProgramResult r = Run({"--help", "-a", "synch", "-l", language});
        std::istringstream lines(r.output.substr(0, r.output.find("\n\n\n")));
        std::string before;
        for (std::string line; std::getline(lines, line); before = line) {
            EXPECT_LE(Characters(line), 80u) << language << ": " << line;
            EXPECT_FALSE(!line.empty() && line.back() == ' ') << language << ": " << line;
            const std::size_t text = line.find_first_not_of(' ');
            // A description's next line: the line before has its description in the same column.
            const bool continues = text >= 20 && text != std::string::npos && before.size() > text &&
                                   before.compare(text - 2, 2, "  ") == 0;
            if (!continues) continue;
            const std::string word = line.substr(text, line.find(' ', text) - text);
            EXPECT_GT(Characters(before) + 1 + Characters(word), 80u) << language << ": \"" << word
                                                                     << "\" would fit after\n" << before;
        }
    }
}

TEST_F(CommandLineTest, UsageIsInTheChosenLanguageWithSavedDefaults) {
    const ProgramResult r = Run({"--help", "-a", "synch", "-l", "Russian"});
    for (std::uint16_t caption : {654, 655, 656}) EXPECT_NE(r.output.find(Builtin(caption) + ":"), std::string::npos);
    EXPECT_NE(r.output.find(Builtin(672) + ":\n"), std::string::npos);
    EXPECT_NE(r.output.find("(=9600)"), std::string::npos) << "the saved speed is the default";
    EXPECT_NE(r.output.find("(=COM1 = /dev/ttyS0)"), std::string::npos) << "a Windows port name shows what it opens";
}

TEST_F(CommandLineTest, UsageEndsWithTheExitStatusTable) {
    const ProgramResult r = Run({"--help", "-a", "synch", "-l", "Russian"});
    const std::string table = Builtin(2900);
    EXPECT_NE(r.output.find("trv340 -a synch\n\n" + table + "\n"), std::string::npos) << r.output;
    for (const char* code : {"  0 - ", "  5 - ", "  7 - "}) EXPECT_NE(table.find(code), std::string::npos);
}

// The language applies before the usage is made, also for a line that does not parse, and to
// the reason why it does not.
TEST_F(CommandLineTest, UsageIsInTheLanguageGivenAlsoOnALineThatDoesNotParse) {
    const ProgramResult help = Run({"--help", "-l", "Russian"});  // no action: a parse error
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find(Builtin(654) + ":"), std::string::npos) << help.output;
    const ProgramResult wrong = Run({"-a", "synch", "-l", "Russian", "-A", "abc"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.output.find(Builtin(654) + ":"), std::string::npos) << wrong.output;
    EXPECT_EQ(wrong.errors, "trv340: -A abc: " + Builtin(3194).substr(4) + "\n\n");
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
