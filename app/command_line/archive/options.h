#pragma once
// The options of the archive actions (check-sign, remove-sign, merge, extremes, range), one group
// of the command line's option description, and how the actions read them back.


#include <boost/program_options.hpp>

#include "app/command_line/options.h"

namespace trv {

// Long option names, as the parsed options know them.
// Besides kKeyOption, kKeyFileOption and kOutputOption (options.h), which the device actions read too.
inline constexpr const char* kLocateOption = "locate";
inline constexpr const char* kOverwriteOption = "overwrite";
inline constexpr const char* kSkipExistingOption = "skip-existing";
inline constexpr const char* kChannelsOption = "channels";
inline constexpr const char* kWarningOption = "warning";
inline constexpr const char* kFailureOption = "failure";
inline constexpr const char* kCsvOption = "csv";

// The group's options in the current language (its caption is the usage's). Every option is
// optional: each action says which it needs.
boost::program_options::options_description ArchiveOptions();

}  // namespace trv
