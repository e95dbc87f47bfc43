// The current inputs page in the main window against the simulated device: its model under
// Qt's model tester; a read fills the rows and clears every mark; a committed cell follows the
// commit rules and marks its row; a save writes the four inputs; defaults write nothing; the
// adjustment's confirmation enables OK only while ticked, a cancel adjusts nothing, a confirmed
// adjustment shows its result and hides it again.

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "settings/configuration.h"
#include "tests/fixture/sim_process.h"
#include "ui/configurator/adjust_warning_dialog.h"
#include "ui/configurator/current_inputs_model.h"
#include "ui/configurator/current_inputs_page.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/editable_list.h"
#include "ui_test_support.h"

using trv::ui::CAdjustWarningDlg;
using trv::ui::CCSPanelTopCtrl;
using trv::ui::CCurrentInputsModel;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

constexpr char kInputsWrite[] = "rx 10 10 11 00";
constexpr char kAdjustment[] = "rx 10 03 30 10";  // reading the block adjusts

class CInputsOnSim : public trv::test::CWindowOnSim, public trv::test::CFieldDriver {
public:
    CInputsOnSim()
        : CFieldDriver(Window(), *Window().findChild<CCSPanelTopCtrl*>()),
          window(Window()),
          page(*window.findChild<CCSPanelTopCtrl*>()),
          model(page.Model()),
          tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest) {
        window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kCurrentInputsPage);
        window.show();
        Activate();
    }
    bool ReadDevice() {
        if (!trv::test::WaitUntil([this] { return window.IndicatorActive(); })) return false;
        // The automatic Read all of the first answer runs first, in its modal progress windows.
        if (!trv::test::WaitForFirstReadAll(window)) return false;
        Activate();
        page.Read();
        return trv::GetConfiguration()->CurrentParamsCopyValid;
    }
    QString Cell(int row, int column) const { return model.index(row, column).data().toString(); }
    // Opens a cell's editor with a double click, types the text over its content and commits it
    // with Enter.
    void Commit(int row, int column, const QString& text) {
        Activate();
        trv::ui::CListCtrlEx& table = page.Table();
        const QPoint centre = table.visualRect(model.index(row, column)).center();
        // A double click as a mouse makes one: a click, then the second press.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(table.Editor() != nullptr);
        QWidget* editor = table.Editor();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(table.Editor() == nullptr);
    }

    CTRV340ConfiguratorDlg& window;
    CCSPanelTopCtrl& page;
    CCurrentInputsModel& model;
    QAbstractItemModelTester tester;
};

}  // namespace

class CurrentInputsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void aReadFillsTheRowsAndClearsEveryMark() {
        CInputsOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        for (int row = 0; row < 4; ++row) QVERIFY(w.model.RowMarked(row));
        QVERIFY(w.ReadDevice());
        for (int row = 0; row < 4; ++row) QVERIFY(!w.model.RowMarked(row));
        // The simulated device's inputs.
        QCOMPARE(w.Cell(1, CCurrentInputsModel::Range), QStringLiteral("0–20 mA"));
        QCOMPARE(w.Cell(1, CCurrentInputsModel::Filter), QStringLiteral("150"));
        QCOMPARE(w.Cell(3, CCurrentInputsModel::MinPhysical), QStringLiteral("-40.000000"));
        QCOMPARE(w.Cell(0, CCurrentInputsModel::Number), QStringLiteral("1"));
        QVERIFY(w.model.ReadOnly(0, CCurrentInputsModel::Number));
    }

    void aCommittedCellFollowsTheRulesAndMarksItsRowAndASaveWritesAll() {
        CInputsOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadDevice());
        w.Commit(1, CCurrentInputsModel::Filter, "50");
        QCOMPARE(w.Cell(1, CCurrentInputsModel::Filter), QStringLiteral("100"));
        QVERIFY(w.model.RowMarked(1));
        QVERIFY(!w.model.RowMarked(0));
        w.Commit(2, CCurrentInputsModel::Filter, "70000");
        QCOMPARE(w.Cell(2, CCurrentInputsModel::Filter), QStringLiteral("65535"));
        w.Commit(3, CCurrentInputsModel::MaxPhysical, "12.5");
        QCOMPARE(w.Cell(3, CCurrentInputsModel::MaxPhysical), QStringLiteral("12.500000"));
        w.Commit(3, CCurrentInputsModel::MinPhysical, "none");
        QCOMPARE(w.Cell(3, CCurrentInputsModel::MinPhysical), QStringLiteral("-40.000000"));
        // Back to the device's value: the mark goes.
        w.Commit(1, CCurrentInputsModel::Filter, "150");
        QVERIFY(!w.model.RowMarked(1));

        w.Click("save");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kInputsWrite), std::size_t{1});
        for (int row = 0; row < 4; ++row) QVERIFY(!w.model.RowMarked(row));
        // A write does not compare: a second one writes again.
        w.Click("save");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kInputsWrite), std::size_t{2});
        w.page.Read();
        QCOMPARE(w.Cell(2, CCurrentInputsModel::Filter), QStringLiteral("65535"));
        QCOMPARE(w.Cell(3, CCurrentInputsModel::MaxPhysical), QStringLiteral("12.500000"));
    }

    void defaultsShowTheDefaultInputsAndWriteNothing() {
        CInputsOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadDevice());
        const std::size_t writes = trv::test::LoggedRequests(w.Sim(), "rx 10 10");  // Read all renames names
        w.Click("defaults");
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(w.Cell(row, CCurrentInputsModel::Filter), QStringLiteral("100"));
            QCOMPARE(w.Cell(row, CCurrentInputsModel::MaxPhysical), QStringLiteral("100.000000"));
        }
        QVERIFY(!w.model.RowMarked(0));  // the device's first input is the default one
        QVERIFY(w.model.RowMarked(1));
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), "rx 10 10"), writes);
    }

    void theAdjustmentRunsOnlyWhenConfirmedAndItsResultGoesAgain() {
        CInputsOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(trv::test::WaitUntil([&] { return w.window.IndicatorActive(); }));
        QVERIFY(trv::test::WaitForFirstReadAll(w.window));  // its progress windows are modal too
        w.Activate();
        // OK follows the box; Cancel adjusts nothing.
        bool okFollowed = false;
        trv::test::WhenModalIs<CAdjustWarningDlg>([&](CAdjustWarningDlg& warning) {
            const bool before = warning.OkButton().isEnabled();
            QTest::mouseClick(&warning.ConfirmBox(), Qt::LeftButton, {}, QPoint(5, warning.ConfirmBox().height() / 2));
            const bool ticked = warning.OkButton().isEnabled();
            QTest::mouseClick(&warning.ConfirmBox(), Qt::LeftButton, {}, QPoint(5, warning.ConfirmBox().height() / 2));
            okFollowed = !before && ticked && !warning.OkButton().isEnabled();
            trv::test::ClickButton(warning, "Cancel");
        });
        w.Click("adjust");
        QVERIFY(okFollowed);
        QVERIFY(w.page.ResultLine().isHidden());
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kAdjustment), std::size_t{0});

        w.page.SetResultShownMs(300);
        trv::test::WhenModalIs<CAdjustWarningDlg>([](CAdjustWarningDlg& warning) {
            QTest::mouseClick(&warning.ConfirmBox(), Qt::LeftButton, {}, QPoint(5, warning.ConfirmBox().height() / 2));
            QTest::mouseClick(&warning.OkButton(), Qt::LeftButton);
        });
        w.Click("adjust");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kAdjustment), std::size_t{1});
        QVERIFY(w.page.ResultLine().isVisible());
        QCOMPARE(w.page.ResultLine().text(), QStringLiteral("Adjustment result: OK; RMS=0.013 Value=12.004"));
        QTRY_VERIFY(w.page.ResultLine().isHidden());
    }
};

QTEST_MAIN(CurrentInputsPageTest)
#include "current_inputs_page_test.moc"
