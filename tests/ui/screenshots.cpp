// trv340-screenshots FOLDER: pictures of the window in English and Russian, and of each window it
// opens, as PNG files in FOLDER. Runs on the offscreen platform (scripts/screenshots.sh); the
// scale factor of the environment applies (QT_SCALE_FACTOR=2 for the high-density check).

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/application.h"
#include "link/modbus_helper.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "tests/fixture/sim_process.h"
#include "ui/shell/status_area.h"
#include "ui/configurator/communication_panel.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/texts.h"
#include "ui/widgets/copy_files_dialog.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui/widgets/modem_connect_dialog.h"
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

// Runs the progress window modally and takes its picture once ready() holds; then finish() ends it.
bool PictureOfProgress(trv::ui::CLongRunDlgBase& dialog, const QDir& folder, const QString& name,
                       const std::function<bool()>& ready, const std::function<void(QWidget&)>& finish) {
    bool ok = false;
    trv::test::WhenModal([&](QWidget& modal) {
        trv::test::WaitUntil(ready);
        ok = Save(modal, folder, name);
        finish(modal);
    });
    dialog.RunModal(false);
    return ok;
}

// The progress windows over the main window: the busy bar, a card copy under way, a modem dial
// in progress and one that failed.
bool ProgressPictures(QWidget& window, const QString& suffix, const QDir& folder) {
    using trv::test::CHeldOperation;
    auto busy = std::make_unique<CHeldOperation>();
    CHeldOperation& held = *busy;
    held.SetProgress({.done = 0, .total = 10, .current = trv::FormatText(trv::Tr("IDS_CONSOLE_SCANNING_SPEED"), 9600),
                      .currentDone = 0, .currentSize = 0, .outcomes = {}});
    trv::ui::CLongRunDlg busyDialog(std::move(busy), &window);
    bool ok = PictureOfProgress(
        busyDialog, folder, "progress-" + suffix,
        [&] { return busyDialog.BarValue() >= 20 && !busyDialog.ItemText().isEmpty(); },
        [&](QWidget&) { held.release.Set(); });

    auto copy = std::make_unique<CHeldOperation>();
    CHeldOperation& copying = *copy;
    copying.SetProgress({.done = 3'500'000, .total = 9'000'000, .current = "\\ARCHIVE\\2026\\12\\DAY_13.CSV",
                         .currentDone = 180'000, .currentSize = 420'000, .outcomes = {}});
    trv::ui::CCopyFilesDialog copyDialog(std::move(copy), &window);
    ok = PictureOfProgress(
             copyDialog, folder, "copy-progress-" + suffix, [&] { return !copyDialog.RunBar().isHidden(); },
             [&](QWidget&) { copying.release.Set(); }) &&
         ok;

    // Cancelled in the second of quiet before the number is dialled.
    trv::ui::CModemConnectDlg dialing(*trv::GetModBusHelper(), "+74951234567", &window);
    ok = PictureOfProgress(
             dialing, folder, "modem-dialing-" + suffix, [] { return true; },
             [](QWidget& modal) { trv::test::ClickButton(modal, trv::ui::Text("IDS_CANCEL")); }) &&
         ok;
    // An empty number is never dialled: the dial fails at once.
    trv::ui::CModemConnectDlg failed(*trv::GetModBusHelper(), "", &window);
    ok = PictureOfProgress(
             failed, folder, "modem-failed-" + suffix, [&] { return failed.RunEnded(); },
             [](QWidget& modal) { trv::test::ClickButton(modal, trv::ui::Text("IDS_OK")); }) &&
         ok;
    return ok;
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
    about.close();
    ok = ProgressPictures(window, suffix, folder) && ok;
    // The panel with the modem's fields (choosing the modem stops the connection).
    window.CommunicationPanel()->findChild<QRadioButton*>("modem")->click();
    ok = Save(*window.CommunicationPanel(), folder, "panel-modem-" + suffix) && ok;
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
