#pragma once
// The options of the archive actions (check-sign, remove-sign, merge, extremes, range), one group
// of the command line's option description, and how the actions read them back.

#include <optional>
#include <string>

#include <boost/program_options.hpp>

#include "app/command_line/options.h"

namespace trv {

// Long option names, as the parsed options know them.
inline constexpr const char* kKeyOption = "key";
inline constexpr const char* kKeyFileOption = "key-file";
inline constexpr const char* kLocateOption = "locate";
inline constexpr const char* kOutputOption = "output";
inline constexpr const char* kOverwriteOption = "overwrite";
inline constexpr const char* kSkipExistingOption = "skip-existing";
inline constexpr const char* kChannelsOption = "channels";
inline constexpr const char* kWarningOption = "warning";
inline constexpr const char* kFailureOption = "failure";
inline constexpr const char* kCsvOption = "csv";

// The group in the current language. Every option is optional: each action says which it needs.
boost::program_options::options_description ArchiveOptions();

// The value of an option with a value; none when it was not given.
std::optional<std::string> OptionValue(const SCommandLineOptions& options, const char* name);
// Whether a switch was given.
bool OptionGiven(const SCommandLineOptions& options, const char* name);

}  // namespace trv
