#pragma once
// What the window tests share: a settings folder of their own, the process objects started as
// the window program starts them (with the language files of the build), the main window on a
// simulated device, an operation for progress windows, and waits that keep the event loop
// running.

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "operations/long_run_operation.h"
#include "operations/operation_questions.h"
#include "tests/fixture/sim_process.h"
#include "ui/shell/main_window.h"

namespace trv::ui {
class CListCtrlEx;
}

namespace trv::test {

// A fresh settings folder (XDG_CONFIG_HOME) for the life of the object; optionally with a
// settings.cfg of the given content.
class CWindowTestHome {
public:
    explicit CWindowTestHome(const std::string& settings = "");
    ~CWindowTestHome();
    CWindowTestHome(const CWindowTestHome&) = delete;
    CWindowTestHome& operator=(const CWindowTestHome&) = delete;

    std::string SettingsFile() const;
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The main window with its process objects, set up to talk to a fresh simulated device (its
// terminal as the saved port, address 16, and any further settings elements given), with a
// settings folder of its own.
class CWindowOnSim {
public:
    explicit CWindowOnSim(std::vector<std::string> simArgs = {}, const std::string& moreSettings = "");
    bool Running() const { return sim_.Running(); }
    const std::string& Error() const { return sim_.Error(); }
    SimProcess& Sim() { return sim_; }
    ui::CTRV340ConfiguratorDlg& Window() { return *window_; }

private:
    SimProcess sim_;
    CWindowTestHome home_;
    std::unique_ptr<ui::CTRV340ConfiguratorDlg> window_;
};

// Drives fields of the main window by key and mouse, finding them by object name under a root
// (a page, the panel).
class CFieldDriver {
public:
    CFieldDriver(QWidget& window, QWidget& root) : window_(window), root_(root) {}

    template <class T>
    T* Child(const char* name) const {
        return root_.findChild<T*>(name);
    }
    // Whether the field shows the modified colour.
    bool Marked(const char* name) const;
    // The window takes the focus again (a progress window had it).
    void Activate() const;
    // Replaces the field's text by typing.
    void Type(const char* field, const QString& text) const;
    void Click(const char* button) const;

private:
    QWidget& window_;
    QWidget& root_;
};

// An operation for progress windows: runs until released or stopped, asks one question first
// when told to, and shows the progress it is given.
class CHeldOperation : public CLongRunOperation {
public:
    CEvent release;
    bool ask = false;
    std::atomic<EExistingFileAnswer> answer{EExistingFileAnswer::Cancel};

    bool Run(CEvent* stopEvent) override;
    void SetProgress(const SOperationProgress& progress);
};

// Requests the simulated device logged that begin with the bytes given ("rx 10 10 00 40": a write
// of the common parameters).
std::size_t LoggedRequests(const SimProcess& sim, std::string_view start);

// Registers the window's resources once; the tests call it first.
void PrepareWindowTests();

// Calls act once with the modal window as soon as one is open that matches, from the event loop
// (the caller then does what opens it; a modal window runs its own loop). Gives up after the
// time-out.
void WhenModalMatching(const std::function<bool(QWidget&)>& matches, const std::function<void(QWidget&)>& act,
                       int timeoutMs = 15000);

// The same for the first modal window of class T (another modal window, such as a progress
// window, is passed over).
template <class T>
void WhenModalIs(const std::function<void(T&)>& act, int timeoutMs = 15000) {
    WhenModalMatching([](QWidget& modal) { return qobject_cast<T*>(&modal) != nullptr; },
                      [act](QWidget& modal) { act(static_cast<T&>(modal)); }, timeoutMs);
}

// The same for any modal window.
void WhenModal(const std::function<void(QWidget&)>& act, int timeoutMs = 15000);

// The modal window's button with the given text, clicked with the mouse.
void ClickButton(QWidget& window, const QString& text);

// A key as the user presses it on the window: the window is made active first (a progress window
// had the focus, and a shortcut acts only in the active window).
void PressKey(QWidget& window, Qt::Key key);

// Types the text into the grid cell's line editor over its content and commits it with Enter.
void TypeIntoCell(ui::CListCtrlEx& grid, int row, int column, const QString& text);

// Waits until the window's automatic Read all after the device's first answer has run: every
// device copy read and no command running (its progress windows closed). Tests that press keys or
// count exchanges wait for it first: a progress window is modal.
bool WaitForFirstReadAll(ui::CTRV340ConfiguratorDlg& window, int timeoutMs = 30000);

// Runs the event loop until the condition holds or the time-out passes; the condition's result.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

}  // namespace trv::test
