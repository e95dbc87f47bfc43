/*
 * Builds the option group of the archive actions for boost::program_options, with each option's
 * help text in the language selected when the function is called.
 */
#include "app/command_line/archive/options.h"

#include "settings/localization.h"

namespace trv {
namespace po = boost::program_options;

// Options declared with po::value take one string each; locate, overwrite, skip-existing and csv
// are flags with no value. The names after a comma, o and c, are the short forms of output and
// channels.
po::options_description ArchiveOptions() {
    po::options_description group;
    group.add_options()
        ("key", po::value<std::string>(), Tr("IDS_CONSOLE_KEY").c_str())
        ("key-file", po::value<std::string>(), Tr("IDS_CONSOLE_KEY_FILE").c_str())
        ("locate", Tr("IDS_CONSOLE_LOCATE").c_str())
        ("output,o", po::value<std::string>(), Tr("IDS_CONSOLE_OUTPUT").c_str())
        ("overwrite", Tr("IDS_CONSOLE_OVERWRITE").c_str())
        ("skip-existing", Tr("IDS_CONSOLE_SKIP_EXISTING").c_str())
        ("channels,c", po::value<std::string>(), Tr("IDS_CONSOLE_CHANNELS").c_str())
        ("warning", po::value<std::string>(), Tr("IDS_CONSOLE_WARNING_RANGE").c_str())
        ("failure", po::value<std::string>(), Tr("IDS_CONSOLE_FAILURE_RANGE").c_str())
        ("csv", Tr("IDS_CONSOLE_CSV").c_str());
    return group;
}

}  // namespace trv
