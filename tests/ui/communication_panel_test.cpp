// The communication panel in the main window against the simulated device: the modified colours
// as the user types and after a read, a save that finds nothing changed and writes nothing, an
// address change while stopped (nothing written, the whole device read at the next answer), a
// write that times out after a speed change (the PC port takes the new speed), the statistics at
// 0.00% after Start, the speed scan finding the device, and a cancelled save that changes nothing
// and ends its blocked read at once.

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "link/link_configuration.h"
#include "link/modbus_helper.h"
#include "settings/configuration.h"
#include "tests/fixture/sim_process.h"
#include "ui/configurator/communication_panel.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/field_marks.h"
#include "ui_test_support.h"

using trv::test::SimProcess;
using trv::ui::CCSPanelRightCtrl;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

// Writes of the network parameters the device received.
std::size_t NetWrites(const SimProcess& sim) {
    std::size_t n = 0;
    for (const std::string& line : sim.LogLines()) n += line.find("rx 10 10 00 00") != std::string::npos;
    return n;
}

std::uint32_t PortBaudRate() {
    trv::DCB line{};
    return trv::GetModBusHelper()->ReadSettings(line) ? line.BaudRate : 0;
}

// The window on a fresh simulated device, shown and active, and its panel's fields.
class CPanelOnSim : public trv::test::CWindowOnSim, public trv::test::CFieldDriver {
public:
    explicit CPanelOnSim(std::vector<std::string> simArgs = {}, const std::string& moreSettings = "")
        : CWindowOnSim(std::move(simArgs), moreSettings),
          CFieldDriver(Window(), *Window().CommunicationPanel()),
          window(Window()),
          panel(window.CommunicationPanel()) {
        window.show();
        Activate();
    }

    CTRV340ConfiguratorDlg& window;
    CCSPanelRightCtrl* panel;
};

}  // namespace

class CommunicationPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void modifiedColoursFollowTheDeviceCopyAndTheTyping() {
        CPanelOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        // No device copy yet: the network parameters are marked.
        for (const char* name : {"speed", "address", "delay"}) QVERIFY2(w.Marked(name), name);

        QTRY_VERIFY_WITH_TIMEOUT(w.window.IndicatorActive(), 5000);
        w.Click("read");
        QVERIFY(trv::GetConfiguration()->NetParamsCopyValid);
        for (const char* name : {"speed", "address", "delay"}) QVERIFY2(!w.Marked(name), name);

        w.Type("address", "17");
        QVERIFY(w.Marked("address"));
        w.Type("address", "16");
        QVERIFY(!w.Marked("address"));
        w.Type("delay", "9");
        QTest::keyClick(w.Child<QComboBox>("speed"), Qt::Key_End);
        QVERIFY(w.Marked("delay"));
        QVERIFY(w.Marked("speed"));
        w.Click("defaults");
        for (const char* name : {"speed", "address", "delay"}) QVERIFY2(!w.Marked(name), name);

        // A field that fails its check shows why at the field when it loses the focus.
        w.Type("address", "300");
        w.Child<QLineEdit>("delay")->setFocus();
        QTRY_VERIFY(QToolTip::text().contains("Must be a number from 1 to 247"));

        // The modem while connected: the connection stops first; the modem's fields appear.
        QTest::mouseClick(w.Child<QRadioButton>("modem"), Qt::LeftButton);
        QVERIFY(!w.window.ConnectionStarted());
        QVERIFY(w.Child<QLineEdit>("phone")->isVisible());
        QVERIFY(!w.Child<QComboBox>("speed")->isEnabled());
        w.Type("phone", "+7495");
        QVERIFY(w.Marked("phone"));
        QVERIFY(!w.Marked("repeatCount"));
    }

    void aSaveWithNothingChangedWritesNothing() {
        CPanelOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        SimProcess& sim = w.Sim();
        QTRY_VERIFY_WITH_TIMEOUT(w.window.IndicatorActive(), 5000);
        w.Click("read");
        QVERIFY(trv::GetConfiguration()->NetParamsCopyValid);
        w.Click("save");
        QCOMPARE(NetWrites(sim), std::size_t{0});
        QCOMPARE(PortBaudRate(), 9600u);
    }

    void anAddressChangedWhileStoppedIsNotWrittenAndRereadsTheDevice() {
        CPanelOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        SimProcess& sim = w.Sim();
        // The first answer, and the read-all it makes due, may come while the fixture waits for
        // the window to show: the spy starts once the device has answered.
        QTRY_VERIFY_WITH_TIMEOUT(w.window.IndicatorActive(), 5000);
        QVERIFY(trv::test::WaitForFirstReadAll(w.window));
        w.Activate();
        QSignalSpy readAll(&w.window, &CTRV340ConfiguratorDlg::ReadAllDue);
        QTest::keyClick(&w.window, Qt::Key_Pause);
        QVERIFY(!w.window.ConnectionStarted());
        // Away and back: each save while stopped tells the main window of a new address.
        w.Type("address", "17");
        w.Click("save");
        QCOMPARE(trv::GetConfiguration()->device_address, std::uint16_t{17});
        w.Type("address", "16");
        w.Click("save");
        QCOMPARE(NetWrites(sim), std::size_t{0});
        // The notifications are on their way; the user's next key comes after the loop took them.
        QCoreApplication::processEvents();

        QTest::keyClick(&w.window, Qt::Key_Pause);
        QTRY_COMPARE_WITH_TIMEOUT(readAll.count(), 1, 5000);
        QCOMPARE(NetWrites(sim), std::size_t{0});
    }

    void aWriteThatTimesOutAfterASpeedChangeStillMovesThePort() {
        // Every answer is lost: the write is carried out, its answer never comes.
        CPanelOnSim w({"--faults", "drop=1"});
        QVERIFY2(w.Running(), w.Error().c_str());
        SimProcess& sim = w.Sim();
        QTest::keyClick(w.Child<QComboBox>("speed"), Qt::Key_End);
        QCOMPARE(w.Child<QComboBox>("speed")->currentText(), QString("115200"));
        w.Click("save");
        QCOMPARE(NetWrites(sim), std::size_t{1 + trv::kDirectRetryCount});
        QCOMPARE(trv::GetConfiguration()->port_speed, 9);
        QVERIFY(!trv::GetConfiguration()->NetParamsCopyValid);
        QCOMPARE(PortBaudRate(), 115200u);
        const auto state = sim.State();
        QVERIFY(state);
        QCOMPARE(state->speed, 115200u);
        QVERIFY(trv::ui::HasModifiedMark(*w.Child<QComboBox>("speed")));
    }

    void statisticsStartAtZeroAndHideWhileStopped() {
        CPanelOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        SimProcess& sim = w.Sim();
        auto* statistics = w.Child<QLabel>("statistics");
        QTRY_VERIFY_WITH_TIMEOUT(w.window.IndicatorActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!statistics->text().startsWith("Packets: 0\n"), 5000);
        QVERIFY(trv::test::WaitForFirstReadAll(w.window));
        w.Activate();
        QTest::keyClick(&w.window, Qt::Key_Pause);
        QVERIFY(!statistics->isVisible());
        QVERIFY(!w.Child<QLabel>("currentConnection")->isVisible());
        QTest::keyClick(&w.window, Qt::Key_Pause);
        QVERIFY(statistics->isVisible());
        QCOMPARE(statistics->text(), QString("Packets: 0\nErrors: 0 (0.00%)"));
        QCOMPARE(w.Child<QLabel>("currentConnection")->text(),
                 QString::fromStdString(sim.TerminalPath()) + " (RS-232)  9600-8-1-None");
    }

    void theScanFindsTheDevicesSpeed() {
        // The device understands 115200 bit/s only.
        CPanelOnSim w({"--strict-speed", "--speed", "115200"});
        QVERIFY2(w.Running(), w.Error().c_str());
        w.Click("scan");
        QCOMPARE(trv::GetConfiguration()->port_speed, 9);
        QCOMPARE(w.Child<QComboBox>("speed")->currentText(), QString("115200"));
        QCOMPARE(PortBaudRate(), 115200u);
        QTRY_VERIFY_WITH_TIMEOUT(w.window.IndicatorActive(), 5000);
    }

    void aCancelledSaveEndsItsReadAtOnceAndChangesNothing() {
        // No answer ever: the write waits for its read time-out (over a second with a response
        // delay of 255 ms) and would repeat twice.
        CPanelOnSim w({"--faults", "drop=1"}, "<call_delay>255</call_delay>");
        QVERIFY2(w.Running(), w.Error().c_str());
        SimProcess& sim = w.Sim();
        w.Type("address", "17");
        QTest::keyClick(w.Child<QComboBox>("speed"), Qt::Key_End);
        QElapsedTimer sinceCancel;
        trv::test::WhenModal([&](QWidget& progress) {
            QVERIFY(sim.WaitForLog("rx 10 10 00 00"));
            sinceCancel.start();
            trv::test::ClickButton(progress, "Cancel");
        });
        w.Click("save");
        const qint64 closedAfterMs = sinceCancel.elapsed();
        QVERIFY2(closedAfterMs < 1000, qPrintable(QString::number(closedAfterMs)));
        QCOMPARE(NetWrites(sim), std::size_t{1});
        const trv::CConfigurationData& c = *trv::GetConfiguration();
        QCOMPARE(c.device_address, std::uint16_t{16});
        QCOMPARE(c.port_speed, 3);
        QVERIFY(!c.NetParamsCopyValid);
        QCOMPARE(PortBaudRate(), 9600u);
        QVERIFY(trv::ui::HasModifiedMark(*w.Child<QLineEdit>("address")));
        QVERIFY(w.window.ConnectionStarted());
    }
};

QTEST_MAIN(CommunicationPanelTest)
#include "communication_panel_test.moc"
