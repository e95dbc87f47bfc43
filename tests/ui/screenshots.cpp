// trv340-screenshots FOLDER: pictures of the window in English and Russian, and of each window it
// opens, as PNG files in FOLDER. Runs on the offscreen platform (scripts/screenshots.sh); the
// scale factor of the environment applies (QT_SCALE_FACTOR=2 for the high-density check).

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/application.h"
#include "tests/fixture/sim_process.h"
#include "ui/shell/status_area.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

namespace {

using trv::ui::CTRV340ConfiguratorDlg;

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
    QApplication::processEvents();  // the layout follows the last texts before the picture
    const QString path = folder.filePath(name + ".png");
    const bool saved = widget.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// Pictures of one language: the main window and the about box.
bool PicturesIn(int language, const QString& suffix, const QDir& folder) {
    CTRV340ConfiguratorDlg window;
    window.SwitchLanguage(language);
    window.resize(CTRV340ConfiguratorDlg::kMinimumWidth, CTRV340ConfiguratorDlg::kMinimumHeight);
    window.show();
    // Connected to the simulated device: the device in the title, its state below the pages.
    trv::test::WaitUntil([&] { return !window.DeviceText().isEmpty() && !window.StatusArea()->StateLine().isEmpty(); });
    bool ok = Save(window, folder, "main-window-" + suffix);
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kSyncPage);
    ok = Save(window, folder, "sync-page-" + suffix) && ok;
    window.Pages()->setCurrentIndex(0);
    trv::ui::CAboutDialog about(&window);
    about.show();
    QApplication::processEvents();
    ok = Save(about, folder, "about-" + suffix) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: trv340-screenshots FOLDER\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) return 1;
    trv::test::PrepareWindowTests();
    trv::test::SimProcess sim(trv::test::SimOptions{});
    if (!sim.Running()) {
        std::fprintf(stderr, "trv340-sim: %s\n", sim.Error().c_str());
        return 1;
    }
    trv::test::CWindowTestHome home("<config><com_port>" + sim.TerminalPath() + "</com_port></config>");
    trv::StartProcessObjects();
    // The Language menu lists the language files in name order: English, Russian.
    const bool ok = PicturesIn(0, "en", folder) && PicturesIn(1, "ru", folder);
    return ok ? 0 : 1;
}
