#include "app/application.h"

#include <cstdio>

#include "app/command_line/command_line_mode.h"
#include "app/exit_codes.h"
#include "link/modbus_helper.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {

void StartProcessObjects() {
    GetLocalization();
    CConfigurationData* configuration = GetConfiguration();
    const std::string settingsFile = GetAppDataPath(true);
    if (!settingsFile.empty()) LoadConfiguration(*configuration, settingsFile);
    GetLocalization()->SelectLanguage(configuration->language.empty() ? "English"
                                                                      : configuration->language);
}

void ShutdownProcessObjects() {
    DestroyModBusHelper();
    DestroyLocalization();
    DestroyConfiguration();
}

namespace {

int RunWindowMode() {
    std::fputs("trv340: this build has no window; 'trv340 --help' lists the command-line actions.\n",
               stderr);
    return ToExitStatus(EExitCode::UsageError);
}

}  // namespace

int CTRV340ConfiguratorApp::Run(int argc, char** argv) {
    StartProcessObjects();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 0;
    if (arguments.empty()) {
        status = RunWindowMode();
    } else {
        status = RunCommandLineMode(arguments);
    }
    ShutdownProcessObjects();
    return status;
}

}  // namespace trv
