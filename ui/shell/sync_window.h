#pragma once
// CSynchronizationWindow: a synchronization that is not to run in the background shows in a
// copy progress window over the main window instead of the panel's group. The run is the
// synchronization controller's (it keeps running on its own thread); the window shows its
// progress every 100 ms and Cancel (the button, Escape, the close box) cancels it. The window
// stays until the run has ended, and its owner closes it then.

#include <QDialog>

namespace trv {
class CSynchronizationController;
}

class QPushButton;
class QTimer;

namespace trv::ui {

class CCopyProgressView;

class CSynchronizationWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    CSynchronizationWindow(CSynchronizationController& controller, QWidget* parent);

    // The run has ended: the window closes.
    void RunEnded();

    const CCopyProgressView& View() const { return *view_; }

protected:
    void reject() override;

private:
    void Tick();

    CSynchronizationController& controller_;
    CCopyProgressView* view_;
    QPushButton* cancel_;
    QTimer* timer_;
    bool ended_ = false;
};

}  // namespace trv::ui
