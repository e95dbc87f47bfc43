// The manual pages say everything the usage texts offer: every option and every action that
// `--help` prints is described in the page of its program, so that neither can grow alone.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "program_run.h"

namespace trv {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page as a reader sees its words: font changes dropped, escaped hyphens plain.
std::string PageWords(const std::string& page) {
    std::string words = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    words = std::regex_replace(words, std::regex(R"(\\-)"), "-");
    return std::regex_replace(words, std::regex(R"(\\e)"), "\\");
}

// Every option (-x, --word) of a usage text.
std::set<std::string> OptionsOf(const std::string& usage) {
    std::set<std::string> options;
    const std::regex option(R"((^|[\s\[(])(--[a-z][a-z-]*|-[a-zA-Z])(?=[\s\]=,)]|$))");
    for (std::sregex_iterator i(usage.begin(), usage.end(), option), end; i != end; ++i) options.insert((*i)[2]);
    return options;
}

// The actions trv340's usage names: "synch", the lists in parentheses and the lines "  name - ...".
std::set<std::string> ActionsOf(const std::string& usage) {
    std::set<std::string> actions = {"synch"};
    const std::regex list(R"(\(([a-z-]+(, [a-z-]+)+)\))"), name(R"([a-z-]+)"), line(R"(\n  ([a-z-]+) (\[|-|\(|[A-Z]))");
    for (std::sregex_iterator i(usage.begin(), usage.end(), list), end; i != end; ++i) {
        const std::string names = (*i)[1];
        for (std::sregex_iterator j(names.begin(), names.end(), name); j != end; ++j) actions.insert(j->str());
    }
    for (std::sregex_iterator i(usage.begin(), usage.end(), line), end; i != end; ++i) actions.insert((*i)[1]);
    return actions;
}

// Options and actions hold letters and hyphens only, which stand for themselves in a pattern.
bool Describes(const std::string& words, const std::string& item) {
    return std::regex_search(words, std::regex(R"x((^|[\s"(,/]))x" + item + R"x(([\s",.)=;]|$))x"));
}

std::string HelpOf(const std::string& program) {
    const test::ProgramResult r = test::RunProgram({{"--help"}, "/nonexistent", "", 0, false}, program);
    EXPECT_EQ(r.status, 0) << program << r.errors;
    return r.output;
}

TEST(ManualPages, EveryOptionAndActionOfTheUsageIsInThePage) {
    const std::string sim = std::string(TRV340_BINARY_DIR) + "/sim/trv340-sim";
    const std::string pages = std::string(TRV340_SOURCE_DIR) + "/docs/man/";
    struct Case {
        std::string program, page;
        bool withActions;
    };
    for (const Case& c : {Case{test::ProgramPath(), "trv340.1", true}, Case{sim, "trv340-sim.1", false}}) {
        const std::string usage = HelpOf(c.program);
        const std::string words = PageWords(ReadText(pages + c.page));
        ASSERT_FALSE(words.empty()) << c.page;
        std::set<std::string> items = OptionsOf(usage);
        ASSERT_GT(items.count("--help"), 0u) << usage;
        if (c.withActions) {
            const std::set<std::string> actions = ActionsOf(usage);
            ASSERT_GT(actions.count("write-config"), 0u) << usage;
            items.insert(actions.begin(), actions.end());
        }
        for (const std::string& item : items) EXPECT_TRUE(Describes(words, item)) << c.page << " lacks " << item;
    }
}

}  // namespace
}  // namespace trv
