// The synchronization settings page: loading the configuration's values with the dependent
// fields enabled or not, the period field's normalisation and steps by keys, and Apply storing
// (the passes within a run among the fields).

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "settings/configuration.h"
#include "settings/localization.h"
#include "ui/shell/sync_page.h"
#include "ui_test_support.h"

using trv::test::CWindowTestHome;
using trv::ui::CSynchronizationDlg;

namespace {

// A missing widget stops the whole test program through qFatal rather than handing back null.
template <class T>
T* Child(QWidget& page, const char* name) {
    T* child = page.findChild<T*>(name);
    if (!child) qFatal("no %s", name);
    return child;
}

// A click on the box itself: a check box takes clicks only on its box and its text.
void Click(QAbstractButton* button) {
    // The point is 8 px from the left edge at half the height: for a box 20 px high, (8, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The period is a spin box; its shown text is read from its inner line editor.
QLineEdit* PeriodText(CSynchronizationDlg& page) {
    return Child<QAbstractSpinBox>(page, "period")->findChild<QLineEdit*>();
}

}  // namespace

class SyncPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void loadsTheSettingsWithTheirDependentFields() {
        CWindowTestHome home;
        trv::SSynchronizationSettings& s = trv::GetConfiguration()->synchronization;
        // The settings are set before the page is built, so the constructor shows them: on start
        // is off, so background is disabled; periodical is on, so the period is enabled.
        s = {.on_start = false, .background = true, .periodical = true, .period = 0.5f, .folder = "/srv/card/", .files = 2, .passes = 3};
        CSynchronizationDlg page;
        QVERIFY(!Child<QCheckBox>(page, "onStart")->isChecked());
        QVERIFY2(!Child<QCheckBox>(page, "background")->isEnabled(), "only with on start");
        QVERIFY(Child<QCheckBox>(page, "background")->isChecked());
        QVERIFY(Child<QAbstractSpinBox>(page, "period")->isEnabled());
        QCOMPARE(PeriodText(page)->text(), QString("0.5"));
        QCOMPARE(Child<QLineEdit>(page, "folder")->text(), QString("/srv/card/"));
        QVERIFY(Child<QRadioButton>(page, "files2")->isChecked());
        QCOMPARE(Child<QSpinBox>(page, "passes")->value(), 3);

        // A click changes the dependent field's state at once, with no Apply.
        Click(Child<QCheckBox>(page, "onStart"));
        QVERIFY(Child<QCheckBox>(page, "background")->isEnabled());
        Click(Child<QCheckBox>(page, "periodical"));
        QVERIFY(!Child<QAbstractSpinBox>(page, "period")->isEnabled());

        s.files = 7;  // no such choice: none is checked
        // A whole period is shown with no decimals: 12.0 as "12".
        s.period = 12.0f;
        // Load fills the existing page again from the changed configuration.
        page.Load();
        for (const char* choice : {"files0", "files1", "files2"}) QVERIFY(!Child<QRadioButton>(page, choice)->isChecked());
        QCOMPARE(PeriodText(page)->text(), QString("12"));
    }

    // Each row gives the typed text and the text shown after Return. A comma counts as the decimal
    // point, values are kept between 0.1 and 24, from 1 upwards only whole hours stay (2.7 becomes
    // 2), and text that is no number becomes the lowest value.
    void thePeriodIsNormalisedWhenTheFieldIsLeftAndSteppedByKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("comma") << "0,5" << "0.5";
        QTest::newRow("above 24") << "30" << "24";
        QTest::newRow("below 0.1") << "0" << "0.1";
        QTest::newRow("whole hours") << "2.7" << "2";
        QTest::newRow("letters") << "ab" << "0.1";
    }
    void thePeriodIsNormalisedWhenTheFieldIsLeftAndSteppedByKeys() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CWindowTestHome home;
        // Periodic runs are switched on so the period field is enabled and takes typing.
        trv::GetConfiguration()->synchronization.periodical = true;
        CSynchronizationDlg page;
        page.show();
        QLineEdit* field = PeriodText(page);
        // Selecting all first makes the typing replace the field's text.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), shown);
    }

    // Below one hour a step is a tenth and from one hour upwards a whole hour: from 1, Down gives
    // 0.9, Up gives 1, and Up again gives 2.
    void arrowKeysStepByHoursAndTenths() {
        CWindowTestHome home;
        trv::GetConfiguration()->synchronization.periodical = true;
        trv::GetConfiguration()->synchronization.period = 1.0f;
        CSynchronizationDlg page;
        page.show();
        auto* period = Child<QAbstractSpinBox>(page, "period");
        QTest::keyClick(period, Qt::Key_Down);
        QCOMPARE(PeriodText(page)->text(), QString("0.9"));
        QTest::keyClick(period, Qt::Key_Up);
        QTest::keyClick(period, Qt::Key_Up);
        QCOMPARE(PeriodText(page)->text(), QString("2"));
    }

    void applyStoresEveryFieldAndPeriodicOffStoresAtOnce() {
        CWindowTestHome home;
        CSynchronizationDlg page;
        page.show();
        Click(Child<QCheckBox>(page, "onStart"));
        Click(Child<QCheckBox>(page, "periodical"));
        QLineEdit* field = PeriodText(page);
        field->selectAll();
        QTest::keyClicks(field, "3");
        auto* folder = Child<QLineEdit>(page, "folder");
        folder->clear();
        QTest::keyClicks(folder, "/tmp/logger");
        Click(Child<QRadioButton>(page, "files1"));
        auto* passes = Child<QSpinBox>(page, "passes");
        QCOMPARE(passes->value(), 1);  // one pass, unless chosen
        passes->findChild<QLineEdit*>()->selectAll();
        // The inner text was selected first, so "5" replaces the default 1.
        QTest::keyClicks(passes, "5");
        // Apply stores every field of the page in the configuration at once.
        QTest::mouseClick(Child<QPushButton>(page, "apply"), Qt::LeftButton);
        const trv::SSynchronizationSettings& s = trv::GetConfiguration()->synchronization;
        QVERIFY(s.on_start);
        QVERIFY(s.periodical);
        QCOMPARE(s.period, 3.0f);
        QCOMPARE(s.folder, std::string("/tmp/logger"));
        QCOMPARE(s.files, 1u);
        QCOMPARE(s.passes, 5u);

        // Switching off stores straight into the configuration with no Apply and disables the
        // period field.
        page.SwitchPeriodicOff();
        QVERIFY(!trv::GetConfiguration()->synchronization.periodical);
        QVERIFY(!Child<QAbstractSpinBox>(page, "period")->isEnabled());
    }
};

QTEST_MAIN(SyncPageTest)
#include "sync_page_test.moc"
