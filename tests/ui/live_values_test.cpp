// The live values page against the simulated device: its own timer brings the values at the
// interval set on the page, each channel shows its state or its value (scaled by the decimal
// point of a valid device copy), the plot follows the ticked channels and the values received
// export as CSV; a changed slave address applies to the next request; with the connection stopped
// no request is posted and the values stay.

#include <QAbstractItemModelTester>
#include <QChart>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "operations/polling_queue.h"
#include "settings/configuration.h"
#include "ui/configurator/live_values_page.h"
#include "ui/shell/main_window.h"
#include "ui_test_support.h"

using trv::ui::CResultCtrl;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

CResultCtrl& LivePage(CTRV340ConfiguratorDlg& window) {
    return *qobject_cast<CResultCtrl*>(window.Pages()->widget(CTRV340ConfiguratorDlg::kLiveValuesPage));
}

// The value text of a channel (1-based) in the 16 x 8 table.
QString ValueOf(const CResultCtrl& page, int channel) {
    const int k = channel - 1;
    return page.Model().index(k / 4, 2 * (k % 4) + 1).data().toString();
}

void SetInterval(CResultCtrl& page, const QString& ms) {
    page.IntervalField().selectAll();
    QTest::keyClicks(&page.IntervalField(), ms);
    QTest::keyClick(&page.IntervalField(), Qt::Key_Return);
}

}  // namespace

class LiveValuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void valuesArriveAtThePagesIntervalAndShowByState() {
        trv::test::CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        window.SwitchLanguage(0);
        window.show();
        CResultCtrl& page = LivePage(window);
        QAbstractItemModelTester tester(&page.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page.IntervalField().text(), QString("10000"));
        QCOMPARE(page.Model().index(15, 6).data().toInt(), 64);
        QVERIFY(ValueOf(page, 6).isEmpty());  // nothing received yet

        QVERIFY(trv::test::WaitForFirstReadAll(window));
        // Channel 1's device copy as if never read: its value has no known decimal point.
        trv::GetConfiguration()->ChannelCopyValid[0] = false;
        SetInterval(page, "200");
        QCOMPARE(page.TimerInterval(), 200);
        QCOMPARE(trv::GetConfiguration()->operational_data_read_interval, 200);
        // The simulated device: channel 6 times out, 10 has network error 15, 14 is overloaded,
        // 21 broken, 26 not in use; channel 1 has a value, but no valid device copy.
        QTRY_COMPARE_WITH_TIMEOUT(ValueOf(page, 6), QString("Time-out"), 10000);
        QCOMPARE(ValueOf(page, 10), QString("Network error: 15"));
        QCOMPARE(ValueOf(page, 14), QString("Overload"));
        QCOMPARE(ValueOf(page, 21), QString("Open circuit"));
        QCOMPARE(ValueOf(page, 26), QString("Channel off"));
        QCOMPARE(ValueOf(page, 1), QString("Multiplier unknown"));

        // With a valid device copy the value shows, as a number.
        trv::GetConfiguration()->ChannelCopyValid[0] = true;
        trv::GetConfiguration()->channels[0].format_float_digits = -3;
        QTRY_VERIFY_WITH_TIMEOUT(page.History().Samples().back().values[0].has_value(), 5000);
        bool number = false;
        ValueOf(page, 1).toDouble(&number);
        QVERIFY2(number, qPrintable(ValueOf(page, 1)));

        // Ticking channel 1 plots it from the values received so far.
        page.PlotChannels().item(0)->setCheckState(Qt::Checked);
        QCOMPARE(page.Chart().series().size(), 1);
        auto* series = qobject_cast<QLineSeries*>(page.Chart().series().first());
        QVERIFY(series->count() >= 1);
        const int before = series->count();
        QTRY_VERIFY_WITH_TIMEOUT(series->count() > before, 5000);

        QTemporaryDir folder;
        const QString csv = folder.filePath("live.csv");
        QVERIFY(page.ExportCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.first().startsWith("Time,Channel 1,Channel 2,"));
        QVERIFY(lines.size() >= 3);
    }

    void theRequestTakesAChangedSlaveAddress() {
        trv::test::CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        window.show();
        CResultCtrl& page = LivePage(window);
        SetInterval(page, "200");
        QTRY_VERIFY_WITH_TIMEOUT(!ValueOf(page, 6).isEmpty(), 10000);
        // As a save of the communication panel leaves it before it tells the main window.
        trv::GetConfiguration()->device_address = 17;
        // The event loop runs while the log is watched: the page's timer posts the requests.
        const auto asked = [&setup] {
            for (const std::string& line : setup.Sim().LogLines())
                if (line.find("other-address 11 03 20 00") != std::string::npos) return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
    }

    void withTheConnectionStoppedNoRequestIsPosted() {
        trv::test::CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        window.SwitchLanguage(0);
        window.show();
        CResultCtrl& page = LivePage(window);
        SetInterval(page, "200");
        QTRY_COMPARE_WITH_TIMEOUT(ValueOf(page, 6), QString("Time-out"), 10000);
        QVERIFY(trv::test::WaitForFirstReadAll(window));

        trv::test::PressKey(window, Qt::Key_Pause);
        QVERIFY(!trv::GetConfiguration()->PollingEnabled);
        auto* timer = page.findChild<QTimer*>("liveValuesTimer");
        QVERIFY(timer != nullptr);
        QSignalSpy ticks(timer, &QTimer::timeout);
        QVERIFY(ticks.wait(2000));
        // A reply on its way when the connection stopped has come by now.
        const std::size_t received = page.History().Samples().size();
        QVERIFY(ticks.wait(2000));
        QVERIFY(ticks.wait(2000));
        // A posted request would wait in the queue, since the port is closed.
        QCOMPARE(trv::GetPollingQueue()->Pending(), std::size_t{0});
        QCOMPARE(ValueOf(page, 6), QString("Time-out"));
        QCOMPARE(page.History().Samples().size(), received);
    }
};

QTEST_MAIN(LiveValuesTest)
#include "live_values_test.moc"
