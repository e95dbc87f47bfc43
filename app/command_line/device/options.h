#pragma once
// The options of the device actions (ports, scan, info, read-config, write-config, set-clock,
// write-key, adjust, ls, get, rm), one group of the command line's option description, and how
// the actions read them back. The output file (-o) and the key (--key, --key-file) are the
// options the archive actions declare; the device actions read them by the same names.

#include <string>

#include <boost/program_options.hpp>

#include "app/command_line/options.h"

namespace trv {

inline constexpr const char* kInputOption = "input";
inline constexpr const char* kDryRunOption = "dry-run";
inline constexpr const char* kTimeOption = "time";
inline constexpr const char* kNowOption = "now";
inline constexpr const char* kRecursiveOption = "recursive";
inline constexpr const char* kAddressesOption = "addresses";
inline constexpr const char* kJsonOption = "json";

// The group's options in the current language (its caption is the usage's). Every option is
// optional: each action says which it needs.
boost::program_options::options_description DeviceOptions();

// The lines the usage adds for the device actions, in the current language.
std::string DeviceActionsUsage();

}  // namespace trv
