// The status area: the device state once a second, the error line's hold after a failed exchange,
// both lines emptied by a stop, and the card state passed on.

#include <QSignalSpy>
#include <QTest>

#include "app/application.h"
#include "link/bus_error.h"
#include "protocol/bus_report_text.h"
#include "tests/fixture/sim_process.h"
#include "ui/shell/main_window.h"
#include "ui/shell/status_area.h"
#include "ui_test_support.h"

using trv::test::CWindowTestHome;
using trv::ui::CStatusCtrl;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

void Report(CStatusCtrl& area, trv::BusError bus) {
    trv::PostNotify(area.NotifyTarget(), trv::WM_APP, static_cast<std::uintptr_t>(bus), 0);
}

}  // namespace

class StatusAreaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void showsTheStateAndClearsBothLinesOnStop() {
        trv::test::CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        CTRV340ConfiguratorDlg& window = setup.Window();
        CStatusCtrl* area = window.StatusArea();
        QSignalSpy card(area, &CStatusCtrl::CardStateChanged);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!area->StateLine().isEmpty(), 5000);
        QVERIFY2(area->StateLine().contains("Last start cause"), qPrintable(area->StateLine()));
        QVERIFY(card.count() >= 1);
        QCOMPARE(card.last().at(0).toBool(), true);

        QVERIFY(trv::test::WaitForFirstReadAll(window));
        Report(*area, trv::BusError::Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!area->ErrorLine().isEmpty(), 2000);
        trv::test::PressKey(window, Qt::Key_Pause);
        QVERIFY(area->StateLine().isEmpty());
        QVERIFY(area->ErrorLine().isEmpty());
    }

    // Scaled down: a hold of 750 ms stands for 7.5 s. Errors at 0 and 300 ms; a good exchange 500
    // ms after the second keeps the error, one 800 ms after it clears it.
    void anErrorStaysForTheHoldAndGoesWithTheFirstGoodExchangeAfterIt() {
        CWindowTestHome home;
        trv::StartProcessObjects();
        CStatusCtrl area;
        area.SetErrorHold(750);
        const QString timeout = QString::fromStdString(trv::BusReportText(trv::BusError::Timeout, trv::ModemError::None));
        Report(area, trv::BusError::Timeout);
        QTRY_COMPARE(area.ErrorLine(), timeout);
        QTest::qWait(300);
        Report(area, trv::BusError::ChecksumError);
        QTRY_COMPARE(area.ErrorLine(), QString::fromStdString(trv::BusReportText(trv::BusError::ChecksumError, trv::ModemError::None)));
        QTest::qWait(500);
        Report(area, trv::BusError::None);
        QTest::qWait(50);
        QVERIFY2(!area.ErrorLine().isEmpty(), "still within the hold");
        QTest::qWait(300);
        Report(area, trv::BusError::None);
        QTRY_VERIFY(area.ErrorLine().isEmpty());
    }

    // A listing ends with the card's "no more files" (or "no files" in an empty folder): that
    // counts as a good exchange, not as an error.
    void theNormalEndOfACardListingShowsNoError() {
        CWindowTestHome home;
        trv::StartProcessObjects();
        CStatusCtrl area;
        area.SetErrorHold(50);
        for (const trv::BusError end : {trv::BusError::NoMoreFiles, trv::BusError::NoFiles}) {
            Report(area, end);
            QTest::qWait(20);
            QVERIFY(area.ErrorLine().isEmpty());
        }
        Report(area, trv::BusError::Timeout);
        QTRY_VERIFY(!area.ErrorLine().isEmpty());
        QTest::qWait(100);
        Report(area, trv::BusError::NoMoreFiles);
        QTRY_VERIFY(area.ErrorLine().isEmpty());
    }
};

QTEST_MAIN(StatusAreaTest)
#include "status_area_test.moc"
