#include "app/command_line/command_line_mode.h"

#include <algorithm>

#include "app/command_line/actions.h"
#include "app/command_line/console.h"
#include "app/command_line/options.h"
#include "app/exit_codes.h"
#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {
namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool AsksForHelp(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
}

}  // namespace

int RunCommandLineMode(const std::vector<std::string>& arguments) {
    CConfigurationData& configuration = *GetConfiguration();
    configuration.runMode = 1;
    CConsole console;

    const std::optional<SCommandLineOptions> options = ParseCommandLine(arguments, configuration);
    if (options) GetLocalization()->SelectLanguage(Trim(options->language));
    if (options && !options->help) {
        const SAction* action = FindAction(options->action);
        // Words an action does not take make the line as wrong as an unknown option.
        if (action && (action->takesOperands || options->operands.empty()))
            return ToExitStatus(action->run(*options, console));
    }
    console.Write(UsageText(configuration) + "\n");
    return ToExitStatus(AsksForHelp(arguments) ? EExitCode::Success : EExitCode::UsageError);
}

}  // namespace trv
