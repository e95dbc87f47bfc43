#include "app/command_line/command_line_mode.h"

#include <algorithm>

#include "app/command_line/actions.h"
#include "app/command_line/console.h"
#include "app/command_line/options.h"
#include "app/exit_codes.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "settings/text_format.h"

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

    // The language applies before any text is made, the usage of a line that does not parse
    // and the reason why it does not included.
    if (const auto language = LanguageOption(arguments)) GetLocalization()->SelectLanguage(Trim(*language));
    std::string wrong;
    const std::optional<SCommandLineOptions> options = ParseCommandLine(arguments, configuration, &wrong);
    if (options && !options->help) {
        const SAction* action = FindAction(options->action);
        if (!action) {
            wrong = FormatText(Tr("IDS_CONSOLE_UNKNOWN_ACTION"), options->action);
        } else if (!action->takesOperands && !options->operands.empty()) {
            // Words an action does not take make the line as wrong as an unknown option.
            wrong = FormatText(Tr("IDS_CONSOLE_UNEXPECTED_WORD"), options->operands.front());
        } else {
            return ToExitStatus(action->run(*options, console));
        }
    }
    const bool help = AsksForHelp(arguments);
    // The reason first, on standard error, as other tools give it; the usage follows.
    if (!help && !wrong.empty()) console.Error("trv340: " + wrong + "\n\n");
    console.Write(UsageText(configuration) + "\n");
    return ToExitStatus(help ? EExitCode::Success : EExitCode::UsageError);
}

}  // namespace trv
