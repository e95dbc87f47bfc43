// The progress windows: the busy bar steps while an operation runs, naming what the operation is
// busy with, and the window closes by itself when it ends; Cancel stops the operation; a question
// of the operation is answered on the window's thread; the copy window's texts and bars follow the
// progress snapshot, the run bar shifted into range; the modem window closes on a connection and
// stays open on a failed dial.

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <atomic>

#include "app/application.h"
#include "link/link_configuration.h"
#include "link/modbus_helper.h"
#include "operations/operation_questions.h"
#include "settings/localization.h"
#include "tests/fixture/sim_process.h"
#include "ui/widgets/copy_files_dialog.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui/widgets/modem_connect_dialog.h"
#include "ui_test_support.h"

using trv::test::CHeldOperation;
using trv::test::CWindowTestHome;
using trv::ui::CCopyFilesDialog;
using trv::ui::CLongRunDlg;
using trv::ui::CModemConnectDlg;

namespace {

// Answers on the thread it was made on, and says so.
class CThreadAnswerer : public trv::IOperationQuestions {
public:
    QThread* answeredOn = nullptr;
    trv::EExistingFileAnswer AskExistingFile(const trv::SExistingFileQuestion&) override {
        answeredOn = QThread::currentThread();
        return trv::EExistingFileAnswer::SkipAll;
    }
    trv::ELocalErrorAnswer AskLocalError(const trv::SLocalErrorQuestion&) override {
        return trv::ELocalErrorAnswer::Abort;
    }
};

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }
    void init() {
        home_ = std::make_unique<CWindowTestHome>();
        trv::StartProcessObjects();
        trv::GetLocalization()->SelectLanguage("English");
    }
    void cleanup() { home_.reset(); }

    void theBusyBarStepsUntilTheOperationEnds() {
        auto operation = std::make_unique<CHeldOperation>();
        CHeldOperation& held = *operation;
        CLongRunDlg dialog(std::move(operation), nullptr);
        int seen = 0;
        trv::test::WhenModal([&](QWidget&) {
            QTRY_VERIFY(dialog.BarValue() >= 2);
            QVERIFY(dialog.ItemText().isEmpty());
            held.SetProgress({.done = 0, .total = 0, .current = "9600 bit/s", .currentDone = 0, .currentSize = 0, .outcomes = {}});
            QTRY_COMPARE(dialog.ItemText(), QString("9600 bit/s"));
            seen = dialog.BarValue();
            held.release.Set();
        });
        QVERIFY(dialog.RunModal(false));
        QVERIFY(seen >= 2);
        QCOMPARE(dialog.windowTitle(), QString("Please wait..."));
        QVERIFY(!dialog.Cancelled());
    }

    void cancelStopsTheOperation() {
        auto operation = std::make_unique<CHeldOperation>();
        CHeldOperation& held = *operation;
        CLongRunDlg dialog(std::move(operation), nullptr);
        trv::test::WhenModal([](QWidget& window) { trv::test::ClickButton(window, "Cancel"); });
        QVERIFY(!dialog.RunModal(false));
        QVERIFY(dialog.Cancelled());
        QVERIFY(held.IsStopped());
    }

    void aQuestionIsAnsweredOnTheWindowsThread() {
        auto operation = std::make_unique<CHeldOperation>();
        CHeldOperation& held = *operation;
        held.ask = true;
        CThreadAnswerer answerer;
        CLongRunDlg dialog(std::move(operation), nullptr);
        dialog.SetQuestions(&answerer);
        trv::test::WhenModal([&](QWidget&) {
            QTRY_COMPARE(held.answer.load(), trv::EExistingFileAnswer::SkipAll);
            held.release.Set();
        });
        QVERIFY(dialog.RunModal(false));
        QCOMPARE(answerer.answeredOn, QThread::currentThread());
    }

    void theCopyWindowFollowsTheProgress() {
        auto operation = std::make_unique<CHeldOperation>();
        CHeldOperation& held = *operation;
        CCopyFilesDialog dialog(std::move(operation), nullptr);
        trv::test::WhenModal([&](QWidget&) {
            // Before the total is known: collecting, the file bar busy, no run bar.
            QCOMPARE(dialog.StatusText(), QString("Please wait, collecting file information..."));
            QVERIFY(dialog.RunBar().isHidden());
            const int before = dialog.FileBar().value();
            QTRY_VERIFY(dialog.FileBar().value() != before);

            constexpr std::uint64_t k8GiB = std::uint64_t{1} << 33;
            held.SetProgress({.done = k8GiB / 2, .total = k8GiB, .current = "\\ARCH\\A.CSV", .currentDone = 5, .currentSize = 10, .outcomes = {}});
            QTRY_COMPARE(dialog.StatusText(), QString("Copying file \"\\ARCH\\A.CSV\""));
            QVERIFY(!dialog.RunBar().isHidden());
            QCOMPARE(dialog.FileBar().maximum(), 10);
            QCOMPARE(dialog.FileBar().value(), 5);
            QCOMPARE(dialog.RunBar().maximum(), 1 << 30);  // 2^33 shifted by 3
            QCOMPARE(dialog.RunBar().value(), 1 << 29);
            held.release.Set();
        });
        QVERIFY(dialog.RunModal(false));
        QCOMPARE(dialog.windowTitle(), QString("Copying"));
    }

    void theModemWindowClosesOnAConnectionAndStaysOpenOnAFailure() {
        trv::test::SimProcess sim({.args = {"--modem"}});
        QVERIFY2(sim.Running(), sim.Error().c_str());
        trv::CModBusHelper& session = *trv::GetModBusHelper();
        trv::SLinkConfiguration link{.portName = sim.TerminalPath(), .changePort = true, .mode = trv::ConnectionMode::Modem};
        QVERIFY(trv::ConfigureLink(session, link));
        {
            CModemConnectDlg dialog(session, "123", nullptr);
            QCOMPARE(dialog.MessageText(), QString("Connecting to the remote modem\nPhone number: 123"));
            QVERIFY(dialog.RunModal(false));
            QVERIFY(dialog.Connected());
        }
        // An empty number is never dialled: the dial fails, and the window says so until closed.
        CModemConnectDlg dialog(session, "", nullptr);
        QString shown;
        trv::test::WhenModal([&](QWidget& window) {
            QTRY_VERIFY(dialog.RunEnded());
            shown = dialog.MessageText();
            QVERIFY(window.isVisible());
            trv::test::ClickButton(window, "OK");
        });
        dialog.RunModal(false);
        QCOMPARE(shown, QString("Could not connect to the remote modem\nPhone number: "));
        QVERIFY(!dialog.Connected());
    }

private:
    std::unique_ptr<CWindowTestHome> home_;
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
