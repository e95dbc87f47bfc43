/*
 * Sets up and drives the window tests: a temporary settings home that shuts the process objects
 * down when it goes, the main window on a fresh simulator, a long-run operation held open for
 * progress windows, field and key helpers, and waits. Every wait goes through Qt Test's own waits
 * or a timer, so the event loop keeps running and queued signals, timers and the device exchanges
 * go on while a test waits. Modal windows are handled from a polling timer, because a modal window
 * runs its own loop and blocks the code that opened it until it closes.
 */
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "app/application.h"
#include "platform/paths.h"
#include "settings/configuration.h"
#include "ui/shell/window_mode.h"
#include "ui/widgets/editable_list.h"
#include "ui/widgets/field_marks.h"

namespace trv::test {

CWindowTestHome::CWindowTestHome(const std::string& settings) {
    // The variable is set before any settings path is asked for below, so those paths are taken
    // while it points at this object's temporary folder.
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    // With empty content no folder or file is written, and the program starts with no saved
    // settings.
    if (settings.empty()) return;
    CreateFolderPath(GetAppDataPath(false));
    std::ofstream(GetAppDataPath(true)) << settings;
}

// Each test's StartProcessObjects is paired with this shutdown, so the next test starts from fresh
// process objects.
CWindowTestHome::~CWindowTestHome() { ShutdownProcessObjects(); }

std::string CWindowTestHome::SettingsFile() const { return GetAppDataPath(true); }

namespace {
// The extra elements go inside the config element after the port and the address, so a caller
// passes bare elements such as "<synchronization>...</synchronization>".
std::string SettingsFor(const SimProcess& sim, const std::string& moreSettings) {
    return "<config><com_port>" + sim.TerminalPath() + "</com_port><device_address>16</device_address>" +
           moreSettings + "</config>";
}
}  // namespace

// Members are built in declaration order: the simulator first, then the settings home, which needs
// its terminal path. Only after that are the process objects and the window made.
CWindowOnSim::CWindowOnSim(std::vector<std::string> simArgs, const std::string& moreSettings)
    : sim_(SimOptions{.args = std::move(simArgs)}), home_(SettingsFor(sim_, moreSettings)) {
    StartProcessObjects();
    window_ = std::make_unique<ui::CTRV340ConfiguratorDlg>();
}

// The question goes out only when ask is set and a questions object exists; its answer is stored
// in the atomic so the test thread can read it. The wait has no time limit (-1) and ends on stop
// or release; only a release gives true.
bool CHeldOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (ask && Questions()) answer = Questions()->AskExistingFile({"/tmp/A.CSV", true});
    const CEvent* events[] = {&StopEvent(), &release};
    WaitForAnyEvent(events, std::chrono::milliseconds(-1));
    return !IsStopped();
}

void CHeldOperation::SetProgress(const SOperationProgress& progress) {
    // The whole progress record is replaced, not merged field by field.
    ProgressState().Update([&](SOperationProgress& p) { p = progress; });
}

bool CFieldDriver::Marked(const char* name) const { return ui::HasModifiedMark(*Child<QWidget>(name)); }

void CFieldDriver::Activate() const {
    // The result of the wait is ignored: the typing or click that follows still goes ahead if the
    // window does not become active.
    window_.activateWindow();
    (void)QTest::qWaitForWindowActive(&window_);
}

void CFieldDriver::Type(const char* field, const QString& text) const {
    Activate();
    QLineEdit* edit = Child<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void CFieldDriver::Click(const char* button) const { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

// A line counts when the text appears anywhere in it, not only at its start, and each line counts
// at most once.
std::size_t LoggedRequests(const SimProcess& sim, std::string_view start) {
    std::size_t n = 0;
    for (const std::string& line : sim.LogLines()) n += line.find(start) != std::string::npos;
    return n;
}

void PrepareWindowTests() {
    // The static initializer runs once per process, so calling this from every initTestCase
    // registers the resources only once.
    static const bool registered = [] {
        ui::RegisterResources();
        return true;
    }();
    (void)registered;
}

void WhenModalMatching(const std::function<bool(QWidget&)>& matches, const std::function<void(QWidget&)>& act,
                       int timeoutMs) {
    // Both objects are made on the heap because they must outlive this call; the timer checks
    // every 10 ms from the event loop, also inside a modal window's own loop.
    auto* poll = new QTimer;
    auto* since = new QElapsedTimer;
    since->start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, since, matches, act, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window that does not match counts as none, so polling goes on until the wanted
        // window opens, for example over a progress window.
        if (modal && !matches(*modal)) modal = nullptr;
        if (!modal && !since->hasExpired(timeoutMs)) return;
        // The timer is stopped and freed before act runs, so act runs at most once. After the
        // time-out act is not called at all.
        poll->stop();
        poll->deleteLater();
        delete since;
        if (modal) act(*modal);
    });
    poll->start();
}

void WhenModal(const std::function<void(QWidget&)>& act, int timeoutMs) {
    WhenModalMatching([](QWidget&) { return true; }, act, timeoutMs);
}

// The first button whose text is exactly equal is clicked; with none, QFAIL fails the test and
// returns.
void ClickButton(QWidget& window, const QString& text) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable("no button " + text));
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void PressKey(QWidget& window, Qt::Key key) {
    window.activateWindow();
    // If the window does not become active, QVERIFY fails and returns, and the key is not sent.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key);
}

void TypeIntoCell(ui::CListCtrlEx& grid, int row, int column, const QString& text) {
    QVERIFY(grid.BeginEditing(row, column));
    auto* edit = qobject_cast<QLineEdit*>(grid.Editor());
    QVERIFY(edit != nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter commits the edit; the wait lasts until the grid has closed its editor.
    QTRY_VERIFY(grid.Editor() == nullptr);
}

// Done means every channel copy and the network, global, schedule and current parameter copies are
// valid and no command is running.
bool WaitForFirstReadAll(ui::CTRV340ConfiguratorDlg& window, int timeoutMs) {
    const auto everyCopyRead = [] {
        const CConfigurationData& c = *GetConfiguration();
        bool channels = true;
        for (const bool valid : c.ChannelCopyValid) channels = channels && valid;
        return channels && c.NetParamsCopyValid && c.GlobalParamsCopyValid && c.ScheduleCopyValid &&
               c.CurrentParamsCopyValid;
    };
    return WaitUntil([&] { return everyCopyRead() && !window.Commands().Running(); }, timeoutMs);
}

}  // namespace trv::test
