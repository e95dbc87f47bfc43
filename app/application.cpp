#include "app/application.h"

#include "app/command_line/command_line_mode.h"
#include "app/exit_codes.h"
#include "app/window_launcher.h"
#include "link/modbus_helper.h"
#include "operations/polling_queue.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "settings/localization.h"

namespace trv {

void StartProcessObjects() {
    // The defaults of the configuration take English texts until the saved language is known.
    GetLocalization()->SelectLanguage("English");
    CConfigurationData* configuration = GetConfiguration();
    const std::string settingsFile = GetAppDataPath(true);
    if (!settingsFile.empty()) LoadConfiguration(*configuration, settingsFile);
    GetLocalization()->SelectLanguage(configuration->language.empty() ? "English"
                                                                      : configuration->language);
}

void ShutdownProcessObjects() {
    DestroyPollingQueue();
    DestroyModBusHelper();
    DestroyLocalization();
    DestroyConfiguration();
}

int CTRV340ConfiguratorApp::Run(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Without arguments the window program takes over; it makes its own start.
    if (arguments.empty()) return StartWindowProgram(GetExeFolder());
    StartProcessObjects();
    const int status = RunCommandLineMode(arguments);
    ShutdownProcessObjects();
    return status;
}

}  // namespace trv
