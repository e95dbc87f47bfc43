// The window over a dial-up modem (the simulator's modem in front of the device): the dial in
// the background at start-up, the dial in the modem window on Start, a cancelled dial stopping
// the connection, and the modem's delay and repeat count taking effect while they are typed.

#include <QLineEdit>
#include <QTest>

#include "settings/configuration.h"
#include "tests/fixture/sim_process.h"
#include "ui/configurator/communication_panel.h"
#include "ui/shell/main_window.h"
#include "ui/shell/texts.h"
#include "ui/widgets/field_marks.h"
#include "ui/widgets/modem_connect_dialog.h"
#include "ui_test_support.h"

using trv::test::CWindowOnSim;
using trv::test::SimProcess;
using trv::ui::CCSPanelRightCtrl;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

const std::string kModemSettings = "<connection_type>0</connection_type><phone_number>5551234</phone_number>";

// Calls the modem has taken (it logs its answers).
std::size_t Dials(const SimProcess& sim) {
    std::size_t n = 0;
    for (const std::string& line : sim.LogLines()) n += line.find("modem CONNECT") != std::string::npos;
    return n;
}

// The window over the modem, shown, with the device answering after the dial of start-up.
struct SModemWindow : CWindowOnSim {
    SModemWindow() : CWindowOnSim({"--modem"}, kModemSettings) { Window().show(); }
    // The device answers, and the automatic Read all its first answer made due has run.
    bool Answering() {
        return QTest::qWaitFor([this] { return Window().IndicatorActive(); }, 15000) &&
               trv::test::WaitForFirstReadAll(Window());
    }
    QLineEdit* Field(const char* name) { return Window().CommunicationPanel()->findChild<QLineEdit*>(name); }
    void PressPause() { trv::test::PressKey(Window(), Qt::Key_Pause); }
};

}  // namespace

class ModemConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void startUpDialsInTheBackgroundAndTheDeviceAnswersThroughTheCall() {
        SModemWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.Answering());
        QCOMPARE(Dials(w.Sim()), std::size_t{1});
        QTRY_VERIFY_WITH_TIMEOUT(!w.Window().DeviceText().isEmpty(), 10000);
    }

    void startDialsInTheModemWindowAndACancelledDialStopsTheConnection() {
        SModemWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.Answering());
        CTRV340ConfiguratorDlg& window = w.Window();

        w.PressPause();  // stop
        QVERIFY(!window.ConnectionStarted());
        bool dialWindow = false;
        trv::test::WhenModal([&](QWidget& modal) { dialWindow = qobject_cast<trv::ui::CModemConnectDlg*>(&modal); });
        w.PressPause();  // start: the dial runs in its window
        QVERIFY(dialWindow);
        QVERIFY(w.Answering());
        QCOMPARE(Dials(w.Sim()), std::size_t{2});

        w.PressPause();
        trv::test::WhenModal([](QWidget& modal) { trv::test::ClickButton(modal, trv::ui::Text("IDS_CANCEL")); });
        w.PressPause();
        QTRY_VERIFY_WITH_TIMEOUT(!window.ConnectionStarted(), 5000);
        QVERIFY(!window.IndicatorActive());
        QCOMPARE(Dials(w.Sim()), std::size_t{2});  // cancelled in the second of quiet
    }

    void theModemsDelayAndRepeatCountTakeEffectWhileTyped_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        // Each keystroke that leaves a valid value applies it: "20000" was 2000 one key before.
        QTest::newRow("delay within 0..10000") << "modemDelay" << "2500" << 2500;
        QTest::newRow("delay above 10000") << "modemDelay" << "20000" << 2000;
        QTest::newRow("repeat count within 4..99") << "repeatCount" << "17" << 17;
        QTest::newRow("repeat count below 4") << "repeatCount" << "3" << 4;
    }
    void theModemsDelayAndRepeatCountTakeEffectWhileTyped() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, taken);
        SModemWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.Answering());
        const trv::CConfigurationData& c = *trv::GetConfiguration();
        QLineEdit* edit = w.Field(qPrintable(field));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        const int now = field == "modemDelay" ? c.modem_delay : c.modem_repeat_count;
        QCOMPARE(now, taken);
        QCOMPARE(trv::ui::HasModifiedMark(*edit), taken != typed.toInt());
    }
};

QTEST_MAIN(ModemConnectionTest)
#include "modem_connection_test.moc"
