#pragma once
// The command line: its options, their defaults from the saved settings, and parsing.
//
// Numbers are taken as text and converted here with strict checks (no sign, no trailing text,
// within the option's width), so "-1" for an unsigned option is a parse error, not 4294967295.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

namespace trv {

class CConfigurationData;

struct SCommandLineOptions {
    bool help = false;
    bool silent = false;
    std::string language;
    std::uint32_t mode = 1;
    std::string port;
    std::uint32_t baud = 0;
    std::uint32_t address = 16;
    std::string action;
    std::string phone;
    std::uint16_t delay = 1000;
    std::uint32_t repeat = 4;
    std::string folder;
    std::uint32_t filter = 0;
    std::uint32_t passes = 1;
    // Which options were written on the command line (not merely defaulted).
    bool modeGiven = false, portGiven = false, baudGiven = false, addressGiven = false;
    bool phoneGiven = false, delayGiven = false, repeatGiven = false, passesGiven = false;
    // Further words: the files of the archive actions, the card paths of the card actions.
    std::vector<std::string> operands;
    boost::program_options::variables_map extra;  // options of the actions beyond "synch"
};

// Options that archive and device actions both read; the archive actions' group declares them.
inline constexpr const char* kOutputOption = "output";
inline constexpr const char* kKeyOption = "key";
inline constexpr const char* kKeyFileOption = "key-file";
// The synchronization's metrics file.
inline constexpr const char* kMetricsOption = "metrics";

// The value of an option of an action's group; none when it was not given.
std::optional<std::string> OptionValue(const SCommandLineOptions& options, const char* name);
// Whether a switch (or an option with a value) was given.
bool OptionGiven(const SCommandLineOptions& options, const char* name);

// The option description in the current language, with the defaults from the configuration.
boost::program_options::options_description BuildOptionDescription(const CConfigurationData& configuration);

// The value of the language option (-l, --language) among the words, also of a line that does
// not parse otherwise, so that the usage printed for it is in that language.
std::optional<std::string> LanguageOption(const std::vector<std::string>& arguments);

// Parses the words after the program name. nullopt on any parse error: an unknown option, a
// missing or malformed value, a number out of its range, or no action; wrong (when given) then
// says why ("-A abc: not a number").
std::optional<SCommandLineOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                                     const CConfigurationData& configuration,
                                                     std::string* wrong = nullptr);

// The usage: the option description, an empty line and the examples.
std::string UsageText(const CConfigurationData& configuration);

}  // namespace trv
