// The main window against the simulated device: the state polled once a second, the indicator
// active, the device in the title (kept exactly through a language switch), Start/Stop by the
// Pause key, notifications ignored while stopped, the first answer's complete re-read, and an
// identification lost to a progress window asked for again.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "tests/fixture/sim_process.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui_test_support.h"

using trv::test::CWindowOnSim;
using trv::test::SimProcess;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

// Status requests (function 3 at 0x20C0) the device has received.
std::size_t StatusRequests(SimProcess& sim) {
    std::size_t n = 0;
    for (const std::string& line : sim.LogLines()) n += line.find("rx 10 03 20 c0") != std::string::npos;
    return n;
}

}  // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void pollsTheStateOnceASecondAndShowsTheDevice() {
        CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        SimProcess& sim = setup.Sim();
        CTRV340ConfiguratorDlg& window = setup.Window();
        QSignalSpy readAll(&window, &CTRV340ConfiguratorDlg::ReadAllDue);
        window.show();
        auto* indicator = window.findChild<QToolButton*>("connectionIndicator");
        QTRY_VERIFY_WITH_TIMEOUT(window.IndicatorActive(), 5000);
        QCOMPARE(indicator->text(), QString("Connected"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.DeviceText().isEmpty(), 5000);
        QVERIFY2(window.DeviceText().startsWith("TRV-340"), qPrintable(window.DeviceText()));
        QCOMPARE(window.windowTitle(), "TRV-340 Configurator   Current device: " + window.DeviceText());
        QCOMPARE(readAll.count(), 1);

        // Once a second: in 2.5 s 2 or 3 more; the wait itself may take longer on a busy machine,
        // so the bounds follow the time it took.
        const std::size_t before = StatusRequests(sim);
        QElapsedTimer waited;
        waited.start();
        QTest::qWait(2500);
        const double seconds = static_cast<double>(waited.elapsed()) / 1000;
        const std::size_t polled = StatusRequests(sim) - before;
        QVERIFY2(polled >= static_cast<std::size_t>(std::floor(seconds)) &&
                     polled <= static_cast<std::size_t>(std::ceil(seconds)),
                 qPrintable(QString("%1 in %2 s").arg(polled).arg(seconds)));
        QCOMPARE(readAll.count(), 1);  // read once

        // The language changes, the device text stays exactly as it was.
        const QString device = window.DeviceText();
        window.SwitchLanguage(1);
        QCOMPARE(window.windowTitle(), "Конфигуратор ТРВ-340   Текущее устройство: " + device);
        QCOMPARE(indicator->text(), QString("Связь установлена"));
    }

    void pauseStopsAndStartsTheConnection() {
        CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        SimProcess& sim = setup.Sim();
        CTRV340ConfiguratorDlg& window = setup.Window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(window.IndicatorActive(), 5000);
        auto* indicator = window.findChild<QToolButton*>("connectionIndicator");
        QVERIFY(trv::test::WaitForFirstReadAll(window));

        trv::test::PressKey(window, Qt::Key_Pause);
        QVERIFY(!window.ConnectionStarted());
        QVERIFY(!indicator->isVisible());
        QVERIFY(!window.IndicatorActive());
        QCOMPARE(window.LinkWatch().State(), trv::ELinkState::NeverConnected);
        const std::size_t stopped = StatusRequests(sim);
        QTest::qWait(1500);
        QCOMPARE(StatusRequests(sim), stopped);

        QTest::keyClick(&window, Qt::Key_Pause);
        QVERIFY(window.ConnectionStarted());
        QVERIFY(indicator->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.IndicatorActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(StatusRequests(sim) > stopped, 3000);
    }

    // Every answer comes 300 ms late, so the identification posted at start-up is still on the
    // line when a progress window stops the polling and drops it; the device is identified
    // anyway, at an answer after the window.
    void anIdentificationAProgressWindowDroppedIsAskedForAgain() {
        CWindowOnSim setup({"--faults", "late=1,late-ms=300"});
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        // A Read all at this pace would take half a minute; it is not what this is about.
        QObject::disconnect(&window, &CTRV340ConfiguratorDlg::ReadAllDue, nullptr, nullptr);
        { const trv::ui::CPollingPause progressWindow; }
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.IndicatorActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.DeviceText().isEmpty(), 5000);
        QVERIFY2(window.DeviceText().startsWith("TRV-340"), qPrintable(window.DeviceText()));
    }

    void aSilentDeviceShowsTheLinkLost() {
        // The device listens at another address: every status request times out.
        CWindowOnSim setup({"--address", "17"});
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        QSignalSpy readAll(&window, &CTRV340ConfiguratorDlg::ReadAllDue);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.LinkWatch().LostSeconds() > 0, 8000);
        QVERIFY(!window.IndicatorActive());
        QCOMPARE(readAll.count(), 0);
        QVERIFY(window.DeviceText().isEmpty());
    }
};

QTEST_MAIN(ConnectionTest)
#include "connection_test.moc"
