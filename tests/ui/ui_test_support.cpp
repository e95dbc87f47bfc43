#include "ui_test_support.h"

#include <QTest>
#include <cstdlib>
#include <fstream>

#include "app/application.h"
#include "platform/paths.h"
#include "ui/shell/window_mode.h"

namespace trv::test {

CWindowTestHome::CWindowTestHome(const std::string& settings) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    if (settings.empty()) return;
    CreateFolderPath(GetAppDataPath(false));
    std::ofstream(GetAppDataPath(true)) << settings;
}

CWindowTestHome::~CWindowTestHome() { ShutdownProcessObjects(); }

std::string CWindowTestHome::SettingsFile() const { return GetAppDataPath(true); }

namespace {
std::string SettingsFor(const SimProcess& sim) {
    return "<config><com_port>" + sim.TerminalPath() + "</com_port><device_address>16</device_address></config>";
}
}  // namespace

CWindowOnSim::CWindowOnSim(std::vector<std::string> simArgs)
    : sim_(SimOptions{.args = std::move(simArgs)}), home_(SettingsFor(sim_)) {
    StartProcessObjects();
    window_ = std::make_unique<ui::CTRV340ConfiguratorDlg>();
}

void PrepareWindowTests() {
    static const bool registered = [] {
        ui::RegisterResources();
        return true;
    }();
    (void)registered;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace trv::test
