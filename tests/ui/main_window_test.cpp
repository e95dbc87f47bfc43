// The main window's shell: start-up in the saved language, the language switch, the about box,
// the minimum size, what closing and Exit save, and the window program without a display.

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/application.h"
#include "settings/configuration.h"
#include "settings/localization.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

using trv::test::CWindowTestHome;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

// Reads the whole file through its stream buffer into one string; the slot that calls it first
// checks that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searches the drop-down of the top-level menu at index menu for an item whose shown text matches
// exactly, and gives nullptr when none does. The match follows the current language, so after a
// switch to Russian the Exit item has to be looked up as "Выход".
QAction* MenuItem(QMenuBar* bar, int menu, const QString& text) {
    for (QAction* item : bar->actions().at(menu)->menu()->actions())
        if (item->text() == text) return item;
    return nullptr;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before every other slot.
    void initTestCase() { trv::test::PrepareWindowTests(); }

    // An empty saved value means the home gets no settings text at all, and the window must then
    // fall back to English; tab0 is the expected text of the first tab.
    void startsInTheSavedLanguageWithItsCheckMark_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expectedLanguage");
        QTest::addColumn<QString>("tab0");
        QTest::newRow("none saved") << "" << "English" << "Settings";
        QTest::newRow("Russian") << "Russian" << "Russian" << "Настройки";
        QTest::newRow("English") << "English" << "English" << "Settings";
    }
    void startsInTheSavedLanguageWithItsCheckMark() {
        QFETCH(QString, saved);
        QFETCH(QString, expectedLanguage);
        QFETCH(QString, tab0);
        // In every slot the test home is built first, then the process objects are started, then
        // the window, so the window starts from the settings text given here.
        CWindowTestHome home(saved.isEmpty() ? "" : "<config><language>" + saved.toStdString() + "</language></config>");
        trv::StartProcessObjects();
        CTRV340ConfiguratorDlg window;
        QCOMPARE(QString::fromStdString(trv::GetLocalization()->GetCurrentLanguage()), expectedLanguage);
        QCOMPARE(window.Pages()->tabText(0), tab0);
        QMenuBar* bar = window.menuBar();
        // The language entries sit in the third top-level menu; there must be exactly two, and
        // only the one for the expected language carries the check mark.
        const QList<QAction*> languages = bar->actions().at(2)->menu()->actions();
        QCOMPARE(languages.size(), 2);
        for (QAction* item : languages) QCOMPARE(item->isChecked(), item->text() == expectedLanguage);
    }

    void languageSwitchReappliesEveryTextAtOnce() {
        CWindowTestHome home;
        trv::StartProcessObjects();
        CTRV340ConfiguratorDlg window;
        // Tab 3 is chosen before the switch so the test can check that the switch leaves the
        // current tab where it was.
        window.Pages()->setCurrentIndex(3);
        QCOMPARE(window.windowTitle(), QString("TRV-340 Configurator"));
        QMenuBar* bar = window.menuBar();
        QAction* russian = MenuItem(bar, 2, "Russian");
        QVERIFY(russian);
        russian->trigger();
        QCOMPARE(window.windowTitle(), QString("Конфигуратор ТРВ-340"));
        QCOMPARE(bar->actions().at(0)->text(), QString("&Файл"));  // Alt+Ф opens it
        QCOMPARE(window.Pages()->tabToolTip(5), QString("Синхронизация карты памяти"));
        QCOMPARE(window.Pages()->currentIndex(), 3);
        QVERIFY(russian->isChecked());
        QCOMPARE(trv::GetConfiguration()->language, std::string("Russian"));
        // The first switch leaves prev_language empty; the switch back to English at the end then
        // sets it to Russian, the language being left.
        QCOMPARE(trv::GetConfiguration()->prev_language, std::string(""));
        auto* indicator = window.findChild<QToolButton*>("connectionIndicator");
        QCOMPARE(indicator->text(), QString("Связь не установлена"));
        MenuItem(bar, 2, "English")->trigger();
        QCOMPARE(trv::GetConfiguration()->prev_language, std::string("Russian"));
        QCOMPARE(window.Pages()->tabText(5), QString("Memory card synchronization"));
    }

    void cannotBeMadeSmallerThanItsMinimum() {
        CWindowTestHome home;
        trv::StartProcessObjects();
        CTRV340ConfiguratorDlg window;
        window.show();
        // Asks for a size below the minimum; once the window is exposed, both sides must still be
        // at least kMinimumWidth and kMinimumHeight.
        window.resize(400, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.width() >= CTRV340ConfiguratorDlg::kMinimumWidth);
        QVERIFY(window.height() >= CTRV340ConfiguratorDlg::kMinimumHeight);
    }

    // Russian titles are longer: they take two lines rather than scroll or shorten.
    void everyTabTitleIsWhollyInSightAtTheSmallestWidth_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Russian") << 1;
    }
    void everyTabTitleIsWhollyInSightAtTheSmallestWidth() {
        QFETCH(int, language);
        CWindowTestHome home;
        trv::StartProcessObjects();
        CTRV340ConfiguratorDlg window;
        window.SwitchLanguage(language);
        window.resize(CTRV340ConfiguratorDlg::kMinimumWidth, CTRV340ConfiguratorDlg::kMinimumHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabBar* bar = window.Pages()->tabBar();
        for (int tab = 0; tab < bar->count(); ++tab) {
            // A tab rectangle inside the bar means no scrolling. A tab wider than its widest text
            // line means no shortening. The title with line breaks turned into spaces must equal
            // the tooltip, which also serves as the failure message.
            QVERIFY2(bar->rect().contains(bar->tabRect(tab)), qPrintable(bar->tabToolTip(tab)));
            int widest = 0;
            for (const QString& line : bar->tabText(tab).split('\n'))
                widest = std::max(widest, bar->fontMetrics().horizontalAdvance(line));
            QVERIFY2(bar->tabRect(tab).width() > widest, qPrintable(bar->tabToolTip(tab)));  // not shortened
            QCOMPARE(bar->tabText(tab).replace('\n', ' '), bar->tabToolTip(tab));
        }
    }

    // Two separate scopes, each with its own home. Close must write the settings file with the
    // chosen language; Exit from the File menu must hide the window and leave no settings file.
    void closingSavesTheSettingsAndExitDoesNot() {
        {
            CWindowTestHome home;
            trv::StartProcessObjects();
            CTRV340ConfiguratorDlg window;
            window.show();
            MenuItem(window.menuBar(), 2, "Russian")->trigger();
            window.close();
            QVERIFY(std::filesystem::exists(home.SettingsFile()));
            QVERIFY(ReadAll(home.SettingsFile()).find("<language>Russian</language>") != std::string::npos);
        }
        {
            CWindowTestHome home;
            trv::StartProcessObjects();
            CTRV340ConfiguratorDlg window;
            window.show();
            MenuItem(window.menuBar(), 2, "Russian")->trigger();
            MenuItem(window.menuBar(), 0, "Выход")->trigger();
            QVERIFY(!window.isVisible());
            QVERIFY(!std::filesystem::exists(home.SettingsFile()));
        }
    }

    void aboutBoxNamesTheProgramAndItsVersion() {
        CWindowTestHome home;
        trv::StartProcessObjects();
        CTRV340ConfiguratorDlg window;
        window.show();
        QString seen;
        // The zero-delay timer fires from within the event loop that the modal about box runs, so
        // trigger below returns only after Return has closed the box; by then seen holds the box
        // title.
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about);
            seen = about->windowTitle();
            about->grab();
            QTest::keyClick(about, Qt::Key_Return);
        });
        MenuItem(window.menuBar(), 3, "About...")->trigger();
        QCOMPARE(seen, QString("About TRV-340 Configurator"));
    }

    // Starts the real window program with every variable that could point at a display removed. It
    // must end within 30 seconds with exit code 1 and write exactly one line to standard error,
    // containing "no display".
    void withoutADisplayOneLineSaysSo() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(variable);
        program.setProcessEnvironment(environment);
        // TRV340_BINARY_DIR is a string literal joined at compile time with the program's relative
        // path.
        program.start(TRV340_BINARY_DIR "/app/trv340-window", {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        const QString errors = program.readAllStandardError();
        QVERIFY2(errors.contains("no display"), qPrintable(errors));
        QCOMPARE(errors.count('\n'), 1);
    }
};

// Makes the test's main function, which creates the application object and runs the slots in
// order.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
