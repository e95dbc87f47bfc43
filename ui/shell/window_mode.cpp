#include "ui/shell/window_mode.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/exit_codes.h"
#include "ui/shell/main_window.h"

// The icons are compiled into this static library; a static library's resources are registered
// by hand (outside any namespace, as the macro requires).
static void RegisterWindowResources() { Q_INIT_RESOURCE(icons); }

namespace trv::ui {

void RegisterResources() { ::RegisterWindowResources(); }

bool DisplayAvailable() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

int RunWindowMode(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fputs("trv340: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "the command-line actions work: trv340 --help\n",
                   stderr);
        return ToExitStatus(EExitCode::UsageError);
    }
    QApplication application(argc, argv);
    RegisterResources();
    QApplication::setApplicationName(QStringLiteral("trv340"));
    QApplication::setApplicationVersion(QStringLiteral(TRV340_VERSION));
    // settings.cfg is read and the language it names applied (English when none is saved), so
    // the texts and the Language menu's check mark agree from the start.
    StartProcessObjects();
    int status = 0;
    {
        CTRV340ConfiguratorDlg window;
        window.show();
        status = QApplication::exec();
    }
    ShutdownProcessObjects();
    return status;
}

}  // namespace trv::ui
