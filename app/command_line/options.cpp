/*
 * Builds the program's command-line grammar with Boost.Program_options, with defaults from the
 * saved configuration, and parses a line into SCommandLineOptions. Five groups take every number
 * as text, and their order is both the parse description and the usage layout. ParseCommandLine
 * stores the line and enforces the required action, then converts each number with TakeNumber and
 * records which options were written. LanguageOption is a separate lenient parse that only picks
 * out the language, and OptionValue and OptionGiven read the action groups' options from the
 * stored variables map.
 */
#include "app/command_line/options.h"

#include <charconv>
#include <limits>

#include "app/command_line/archive/options.h"
#include "app/command_line/device/options.h"
#include "app/command_line/usage_layout.h"
#include "link/port_name.h"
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
    // from_chars for an unsigned type refuses a leading sign and reports result_out_of_range
    // beyond the type's width, so "-1", and "65536" for a 16-bit target, both give none.
    T value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// The saved port as the usage shows its default: a name that is not a path with the device it
// opens ("COM1 = /dev/ttyS0").
std::string PortShown(const std::string& name) {
    // Example: a saved name whose device path differs shows as "COM1 = /dev/ttyS0"; a name that is
    // itself the path, or has no device path, shows alone.
    const std::optional<std::string> path = PortDevicePath(name);
    return !path || *path == name ? name : name + " = " + *path;
}

po::options_description GeneralOptions(const CConfigurationData& c) {
    po::options_description group;
    // An empty saved language defaults to a single space, so options.language is " " when nothing
    // is saved or written.
    const std::string language = c.language.empty() ? " " : c.language;
    // The port's default value is the saved name, while the usage shows PortShown's text instead;
    // action has no default and is required, so po::notify refuses a line without it.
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
        ("port,p", po::value<std::string>()->default_value(c.com_port, PortShown(c.com_port)), Tr("IDS_COM_PORT").c_str())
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
    po::options_description group;
    // The defaults are the saved modem settings as text, so they pass through the same strict
    // conversion as written values.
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
    po::options_description group;
    // metrics has no default, so it is absent from the map unless written, and OptionValue then
    // gives none.
    group.add_options()
        ("folder,f", po::value<std::string>()->default_value(c.synchronization.folder),
         Tr("IDS_SYNC_FOLDER").c_str())
        ("filter", po::value<std::string>()->default_value(std::to_string(c.synchronization.files)),
         FormatText("%s (0 - %s, 1 - %s, 2 - %s)", Tr("IDS_SYNC_FILES"),
                    Tr("IDS_CONSOLE_SYNC_FILTER_ALL"), Tr("IDS_CONSOLE_SYNC_FILTER_CSV"),
                    Tr("IDS_CONSOLE_SYNC_FILTER_ZIP")).c_str())
        ("passes", po::value<std::string>()->default_value(std::to_string(c.synchronization.passes)),
         Tr("IDS_CONSOLE_SYNC_PASSES").c_str())
        (kMetricsOption, po::value<std::string>(), Tr("IDS_CONSOLE_METRICS").c_str());
    return group;
}

bool Given(const po::variables_map& vm, const char* name) {
    // Defaulted entries are in the map too, so count alone would not tell a written value from a
    // default.
    return vm.count(name) && !vm[name].defaulted();
}

// An option with its value as a message names it: "-A abc", or "--filter=-1" for an option
// without a letter.
std::string AsWritten(const po::options_description& description, const char* name, const std::string& value) {
    // canonical_display_name with allow_dash_for_short gives "-A" for an option with a letter; any
    // other length means no letter, and the long form is used.
    const std::string letter =
        description.find(name, false).canonical_display_name(po::command_line_style::allow_dash_for_short);
    if (letter.size() == 2) return letter + " " + value;
    return "--" + std::string(name) + "=" + value;
}

// Takes an unsigned number of the target's width; otherwise why the value is none: a number
// (signed, or too wide) out of range, or no number at all.
template <typename T>
std::optional<std::string> TakeNumber(const po::options_description& description, const po::variables_map& vm,
                                      const char* name, T& target) {
    // Every name passed here has a string default, so a value is present.
    const std::string& text = vm[name].as<std::string>();
    if (const auto value = ParseUnsigned<T>(text)) {
        target = *value;
        return std::nullopt;
    }
    // An optional sign followed only by digits counts as a number out of range. Examples:
    // "--filter=-1" and "-A 99999999999" are out of range, while "-A abc", an empty value and a
    // lone "+" are not numbers.
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const bool number = text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
    return FormatText(Tr(number ? "IDS_CONSOLE_OUT_OF_RANGE" : "IDS_CONSOLE_NOT_A_NUMBER"),
                      AsWritten(description, name, text));
}

std::vector<SOptionGroup> OptionGroups(const CConfigurationData& configuration) {
    // This order is the order of options in the description and of groups in the usage.
    std::vector<SOptionGroup> groups;
    groups.push_back({Tr("IDS_CONSOLE_ALLOWED_OPTIONS"), GeneralOptions(configuration)});
    groups.push_back({Tr("IDS_CONSOLE_MODEM_OPTIONS"), ModemOptions(configuration)});
    groups.push_back({Tr("IDS_CONSOLE_SYNCHRONIZATION_OPTIONS"), SynchronizationOptions(configuration)});
    groups.push_back({Tr("IDS_CONSOLE_ARCHIVE_OPTIONS"), ArchiveOptions()});
    groups.push_back({Tr("IDS_CONSOLE_DEVICE_OPTIONS"), DeviceOptions()});
    return groups;
}

}  // namespace

po::options_description BuildOptionDescription(const CConfigurationData& configuration) {
    po::options_description all;
    // Flattens the groups into one description without their titles, for parsing.
    for (const SOptionGroup& group : OptionGroups(configuration)) all.add(group.options);
    return all;
}

std::optional<std::string> LanguageOption(const std::vector<std::string>& arguments) {
    po::options_description language;
    // Only language and the positional words are known here; allow_unregistered lets every other
    // option pass, so a line that fails the full parse still yields its language.
    language.add_options()("language,l", po::value<std::string>())("operand", po::value<std::vector<std::string>>());
    po::positional_options_description rest;
    rest.add("operand", -1);
    po::variables_map vm;
    try {
        po::store(po::command_line_parser(arguments).options(language).positional(rest).allow_unregistered().run(), vm);
    } catch (const po::error&) {
        // A malformed line, such as -l without a value, gives none.
        return std::nullopt;
    }
    if (!vm.count("language")) return std::nullopt;
    return vm["language"].as<std::string>();
}

std::optional<SCommandLineOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                                     const CConfigurationData& configuration,
                                                     std::string* wrong) {
    po::options_description description = BuildOptionDescription(configuration);
    // The operand option sits outside description, so words are accepted without appearing in the
    // usage or being found by AsWritten.
    po::options_description hidden;
    hidden.add_options()("operand", po::value<std::vector<std::string>>());
    po::options_description everything;
    everything.add(description).add(hidden);
    po::positional_options_description positional;
    positional.add("operand", -1);

    SCommandLineOptions options;
    // The map is kept in the result, so the action groups' options stay readable through
    // OptionValue and OptionGiven after parsing.
    po::variables_map& vm = options.extra;
    try {
        po::store(po::command_line_parser(arguments).options(everything).positional(positional).run(), vm);
        // notify raises the error for a missing required action; any po::error comes back as its
        // text through wrong.
        po::notify(vm);
    } catch (const po::error& e) {
        if (wrong) *wrong = e.what();
        return std::nullopt;
    }
    options.help = vm.count("help") > 0;
    options.silent = vm.count("silent") > 0;
    // These options all have defaults or are required, so as<std::string> finds a value even when
    // nothing was written.
    options.language = vm["language"].as<std::string>();
    options.port = vm["port"].as<std::string>();
    options.action = vm["action"].as<std::string>();
    options.phone = vm["phone"].as<std::string>();
    options.folder = vm["folder"].as<std::string>();
    if (vm.count("operand")) options.operands = vm["operand"].as<std::vector<std::string>>();
    // All seven conversions run before the check, so the targets of valid numbers are set; the
    // first failure in this order (mode, baud, address, delay, repeat, filter, passes) is the one
    // reported. baud keeps the rate as written, not a speed code.
    for (const auto& notANumber :
         {TakeNumber(description, vm, "mode", options.mode), TakeNumber(description, vm, "baud", options.baud),
          TakeNumber(description, vm, "address", options.address), TakeNumber(description, vm, "delay", options.delay),
          TakeNumber(description, vm, "repeat", options.repeat), TakeNumber(description, vm, "filter", options.filter),
          TakeNumber(description, vm, "passes", options.passes)}) {
        if (!notANumber) continue;
        if (wrong) *wrong = *notANumber;
        return std::nullopt;
    }
    // The Given flags are set only once every number has converted.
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
    // The examples follow the option groups, then come the exit-status text and the device
    // actions' usage.
    out << LayOutOptionGroups(OptionGroups(configuration)) << "\n\n"
        << Tr("IDS_CONSOLE_EXAMPLE")
        << ":\ntrv340 -a synch -A 16 -m 1 -p /dev/ttyUSB0 -b 115200 -f /srv/trv340 --filter 0\n"
        << "trv340 -a synch\n"
        << "\n" << Tr("IDS_CONSOLE_EXIT_STATUS") << "\n"
        << "\n" << DeviceActionsUsage() << "\n";
    return out.str();
}

std::optional<std::string> OptionValue(const SCommandLineOptions& options, const char* name) {
    const auto it = options.extra.find(name);
    // An option without a default that was not written has no entry or an empty value, and both
    // give none; the stored value must be a string, or as<std::string> throws.
    if (it == options.extra.end() || it->second.empty()) return std::nullopt;
    return it->second.as<std::string>();
}

// Defaulted entries count too, so for an option with a default this is true even when not written;
// it tells absence only for options without one.
bool OptionGiven(const SCommandLineOptions& options, const char* name) { return options.extra.count(name) > 0; }

}  // namespace trv
