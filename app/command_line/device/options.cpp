/*
 * Builds the device actions' group of command-line options, with help texts in the current
 * language, and the usage lines for those actions; the header's constants name the options so that
 * actions can look their values up.
 */
#include "app/command_line/device/options.h"

#include "settings/localization.h"

namespace trv {
namespace po = boost::program_options;

po::options_description DeviceOptions() {
    // Options declared without po::value, such as dry-run, now, recursive and json, are flags that
    // take no argument.
    po::options_description group;
    group.add_options()
        ("input,i", po::value<std::string>(), Tr("IDS_CONSOLE_INPUT").c_str())
        ("dry-run", Tr("IDS_CONSOLE_DRY_RUN").c_str())
        ("time", po::value<std::string>(), Tr("IDS_CONSOLE_TIME").c_str())
        ("now", Tr("IDS_CONSOLE_NOW").c_str())
        ("recursive", Tr("IDS_CONSOLE_RECURSIVE").c_str())
        ("addresses", po::value<std::string>(), Tr("IDS_CONSOLE_ADDRESSES").c_str())
        ("json", Tr("IDS_CONSOLE_JSON").c_str());
    return group;
}

std::string DeviceActionsUsage() { return Tr("IDS_CONSOLE_DEVICE_ACTIONS_USAGE"); }

}  // namespace trv
