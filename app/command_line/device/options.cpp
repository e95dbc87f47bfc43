#include "app/command_line/device/options.h"

#include "settings/localization.h"

namespace trv {
namespace po = boost::program_options;

namespace {

std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

}  // namespace

po::options_description DeviceOptions() {
    po::options_description group(Text("IDS_CONSOLE_DEVICE_OPTIONS", 3100));
    group.add_options()
        ("input,i", po::value<std::string>(), Text("IDS_CONSOLE_INPUT", 3101).c_str())
        ("dry-run", Text("IDS_CONSOLE_DRY_RUN", 3102).c_str())
        ("time", po::value<std::string>(), Text("IDS_CONSOLE_TIME", 3103).c_str())
        ("now", Text("IDS_CONSOLE_NOW", 3104).c_str())
        ("recursive", Text("IDS_CONSOLE_RECURSIVE", 3105).c_str())
        ("addresses", po::value<std::string>(), Text("IDS_CONSOLE_ADDRESSES", 3106).c_str())
        ("json", Text("IDS_CONSOLE_JSON", 3107).c_str());
    return group;
}

std::string DeviceActionsUsage() { return Text("IDS_CONSOLE_DEVICE_ACTIONS_USAGE", 3108); }

std::optional<std::string> DeviceOptionValue(const SCommandLineOptions& options, const char* name) {
    const auto it = options.extra.find(name);
    if (it == options.extra.end() || it->second.empty()) return std::nullopt;
    return it->second.as<std::string>();
}

bool DeviceOptionGiven(const SCommandLineOptions& options, const char* name) {
    return options.extra.count(name) > 0;
}

}  // namespace trv
