#include "app/command_line/options.h"

#include <charconv>
#include <limits>

#include "app/command_line/archive/options.h"
#include "app/command_line/device/options.h"
#include "protocol/records/device_records.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace po = boost::program_options;

namespace {

// An unsigned decimal number of the target's width; nothing else.
template <typename T>
std::optional<T> ParseUnsigned(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

po::options_description GeneralOptions(const CConfigurationData& c) {
    po::options_description group(Tr("IDS_CONSOLE_ALLOWED_OPTIONS"));
    const std::string language = c.language.empty() ? " " : c.language;
    group.add_options()
        ("help", Tr("IDS_CONSOLE_OUTPUT_HELP").c_str())
        ("silent,s", Tr("IDS_CONSOLE_SILENT_MODE").c_str())
        ("language,l", po::value<std::string>()->default_value(language),
         Tr("IDS_CONSOLE_LANGUAGE").c_str())
        // Saved values are shown as the unsigned numbers the options take, so that a saved value
        // below 0 is reported by the run's own check instead of failing the parse of every line.
        ("mode,m", po::value<std::string>()->default_value(std::to_string(
                       static_cast<std::uint32_t>(c.connection_type))),
         FormatText("%s (0 - %s, 1 - RS-232)", Tr("IDS_CONNECTION_TYPE"),
                    Tr("IDS_MODEM_LOW_CASE")).c_str())
        ("port,p", po::value<std::string>()->default_value(c.com_port), Tr("IDS_COM_PORT").c_str())
        ("baud,b", po::value<std::string>()->default_value(std::to_string(
                       BaudRateOfSpeedCode(static_cast<std::uint32_t>(c.port_speed)))),
         Tr("IDS_EXCHANGE_SPEED").c_str())
        ("address,A", po::value<std::string>()->default_value(std::to_string(c.device_address)),
         Tr("IDS_DEVICE_ADDRESS").c_str())
        ("action,a", po::value<std::string>()->required(),
         FormatText("%s, %s (synch - %s)", Tr("IDS_CONSOLE_ACTION"),
                    Tr("IDS_CONSOLE_REQUIRED"), Tr("IDS_CONSOLE_SYNCHRONIZATION")).c_str());
    return group;
}

po::options_description ModemOptions(const CConfigurationData& c) {
    po::options_description group(Tr("IDS_CONSOLE_MODEM_OPTIONS"));
    group.add_options()
        ("phone", po::value<std::string>()->default_value(c.phone_number), Tr("IDS_PHONE_NUMBER").c_str())
        ("delay,d", po::value<std::string>()->default_value(std::to_string(c.modem_delay)),
         Tr("IDS_MODEM_DELAY").c_str())
        ("repeat,r", po::value<std::string>()->default_value(std::to_string(
                         static_cast<std::uint32_t>(c.modem_repeat_count))),
         Tr("IDS_MODEM_REPEAT_COUNT").c_str());
    return group;
}

po::options_description SynchronizationOptions(const CConfigurationData& c) {
    po::options_description group(Tr("IDS_CONSOLE_SYNCHRONIZATION_OPTIONS"));
    group.add_options()
        ("folder,f", po::value<std::string>()->default_value(c.synchronization.folder),
         Tr("IDS_SYNC_FOLDER").c_str())
        ("filter", po::value<std::string>()->default_value(std::to_string(c.synchronization.files)),
         FormatText("%s (0 - %s, 1 - %s, 2 - %s)", Tr("IDS_SYNC_FILES"),
                    Tr("IDS_CONSOLE_SYNC_FILTER_ALL"), Tr("IDS_CONSOLE_SYNC_FILTER_CSV"),
                    Tr("IDS_CONSOLE_SYNC_FILTER_ZIP")).c_str())
        ("passes", po::value<std::string>()->default_value(std::to_string(c.synchronization.passes)),
         Tr("IDS_CONSOLE_SYNC_PASSES").c_str());
    return group;
}

bool Given(const po::variables_map& vm, const char* name) {
    return vm.count(name) && !vm[name].defaulted();
}

template <typename T>
bool TakeNumber(const po::variables_map& vm, const char* name, T& target) {
    const auto value = ParseUnsigned<T>(vm[name].as<std::string>());
    if (!value) return false;
    target = *value;
    return true;
}

}  // namespace

po::options_description BuildOptionDescription(const CConfigurationData& configuration) {
    po::options_description all;
    all.add(GeneralOptions(configuration));
    all.add(ModemOptions(configuration));
    all.add(SynchronizationOptions(configuration));
    all.add(ArchiveOptions());
    all.add(DeviceOptions());
    return all;
}

std::optional<SCommandLineOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                                     const CConfigurationData& configuration) {
    po::options_description description = BuildOptionDescription(configuration);
    po::options_description hidden;
    hidden.add_options()("operand", po::value<std::vector<std::string>>());
    po::options_description everything;
    everything.add(description).add(hidden);
    po::positional_options_description positional;
    positional.add("operand", -1);

    SCommandLineOptions options;
    po::variables_map& vm = options.extra;
    try {
        po::store(po::command_line_parser(arguments).options(everything).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error&) {
        return std::nullopt;
    }
    options.help = vm.count("help") > 0;
    options.silent = vm.count("silent") > 0;
    options.language = vm["language"].as<std::string>();
    options.port = vm["port"].as<std::string>();
    options.action = vm["action"].as<std::string>();
    options.phone = vm["phone"].as<std::string>();
    options.folder = vm["folder"].as<std::string>();
    if (vm.count("operand")) options.operands = vm["operand"].as<std::vector<std::string>>();
    if (!TakeNumber(vm, "mode", options.mode) || !TakeNumber(vm, "baud", options.baud) ||
        !TakeNumber(vm, "address", options.address) || !TakeNumber(vm, "delay", options.delay) ||
        !TakeNumber(vm, "repeat", options.repeat) || !TakeNumber(vm, "filter", options.filter) ||
        !TakeNumber(vm, "passes", options.passes))
        return std::nullopt;
    options.modeGiven = Given(vm, "mode");
    options.portGiven = Given(vm, "port");
    options.baudGiven = Given(vm, "baud");
    options.addressGiven = Given(vm, "address");
    options.phoneGiven = Given(vm, "phone");
    options.delayGiven = Given(vm, "delay");
    options.repeatGiven = Given(vm, "repeat");
    options.passesGiven = Given(vm, "passes");
    return options;
}

std::string UsageText(const CConfigurationData& configuration) {
    std::ostringstream out;
    out << BuildOptionDescription(configuration) << "\n\n"
        << Tr("IDS_CONSOLE_EXAMPLE")
        << ":\ntrv340 -a synch -A 16 -m 1 -p COM1 -b 115200 -f C:\\Temp\\trv-340 --filter 0\n"
        << "trv340 -a synch\n"
        << "\n" << Tr("IDS_CONSOLE_EXIT_STATUS") << "\n"
        << "\n" << DeviceActionsUsage() << "\n";
    return out.str();
}

std::optional<std::string> OptionValue(const SCommandLineOptions& options, const char* name) {
    const auto it = options.extra.find(name);
    if (it == options.extra.end() || it->second.empty()) return std::nullopt;
    return it->second.as<std::string>();
}

bool OptionGiven(const SCommandLineOptions& options, const char* name) { return options.extra.count(name) > 0; }

}  // namespace trv
