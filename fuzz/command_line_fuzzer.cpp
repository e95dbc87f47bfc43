// The command line: ParseCommandLine on arbitrary words.
//
// Input: the words after the program name, separated by NUL bytes (a word of a real command line
// cannot hold one).
//
// Properties: no word list escapes as an exception; a parsed command line names an action, and
// each of its operands is written in one of the words (as the word itself, or as the value of
// "--operand=", under which the parser also takes them).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line/options.h"
#include "fuzz/fuzz_support.h"
#include "settings/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trv;
    static const CConfigurationData configuration;
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    const auto options = ParseCommandLine(words, configuration);
    if (!options) return 0;
    FUZZ_CHECK(options->extra.count("action") == 1);
    for (const std::string& operand : options->operands) {
        FUZZ_CHECK(std::any_of(words.begin(), words.end(), [&](const std::string& word) {
            return word.find(operand) != std::string::npos;
        }));
    }
    return 0;
}
