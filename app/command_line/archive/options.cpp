#include "app/command_line/archive/options.h"

#include "settings/localization.h"

namespace trv {
namespace po = boost::program_options;

namespace {

std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

}  // namespace

po::options_description ArchiveOptions() {
    po::options_description group(Text("IDS_CONSOLE_ARCHIVE_OPTIONS", 3003));
    group.add_options()
        ("key", po::value<std::string>(), Text("IDS_CONSOLE_KEY", 3004).c_str())
        ("key-file", po::value<std::string>(), Text("IDS_CONSOLE_KEY_FILE", 3005).c_str())
        ("locate", Text("IDS_CONSOLE_LOCATE", 3006).c_str())
        ("output,o", po::value<std::string>(), Text("IDS_CONSOLE_OUTPUT", 3007).c_str())
        ("overwrite", Text("IDS_CONSOLE_OVERWRITE", 3008).c_str())
        ("skip-existing", Text("IDS_CONSOLE_SKIP_EXISTING", 3009).c_str())
        ("channels,c", po::value<std::string>(), Text("IDS_CONSOLE_CHANNELS", 3010).c_str())
        ("warning", po::value<std::string>(), Text("IDS_CONSOLE_WARNING_RANGE", 3011).c_str())
        ("failure", po::value<std::string>(), Text("IDS_CONSOLE_FAILURE_RANGE", 3012).c_str())
        ("csv", Text("IDS_CONSOLE_CSV", 3013).c_str());
    return group;
}

std::optional<std::string> OptionValue(const SCommandLineOptions& options, const char* name) {
    const auto it = options.extra.find(name);
    if (it == options.extra.end() || it->second.empty()) return std::nullopt;
    return it->second.as<std::string>();
}

bool OptionGiven(const SCommandLineOptions& options, const char* name) { return options.extra.count(name) > 0; }

}  // namespace trv
