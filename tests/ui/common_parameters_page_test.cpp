// The common parameters page in the main window against the simulated device: a read fills the
// page and clears every mark; a changed field is marked, a save writes it once and tells the
// device mode; Save all's checks refuse a field out of bounds with its tip; defaults write
// nothing; the key from its fields (mismatch, generated, written, key files with their mends);
// the schedule's enabling and write; the live clock; the time header's refused characters.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>
#include <sys/stat.h>

#include "archive/signature_key.h"
#include "settings/configuration.h"
#include "tests/fixture/sim_process.h"
#include "ui/configurator/archiving_params_page.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/field_marks.h"
#include "ui_test_support.h"

using trv::ui::CArchivingParamsCtrl;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

constexpr char kCommonWrite[] = "rx 10 10 00 40";
constexpr char kScheduleWrite[] = "rx 10 10 40 00";
constexpr char kAnyWrite[] = "rx 10 10";

// The window on a fresh simulated device, the page shown, the device answering.
class CPageOnSim : public trv::test::CWindowOnSim, public trv::test::CFieldDriver {
public:
    CPageOnSim()
        : CFieldDriver(Window(), *Window().findChild<CArchivingParamsCtrl*>()),
          window(Window()),
          page(window.findChild<CArchivingParamsCtrl*>()) {
        window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kCommonPage);
        window.show();
        Activate();
    }
    // Reads the common parameters and the schedule once the device answers.
    bool ReadDevice() {
        if (!trv::test::WaitUntil([this] { return window.IndicatorActive(); })) return false;
        // The automatic Read all of the first answer runs first, in its modal progress windows.
        if (!trv::test::WaitForFirstReadAll(window)) return false;
        Activate();
        page->Read();
        return trv::GetConfiguration()->GlobalParamsCopyValid && trv::GetConfiguration()->ScheduleCopyValid;
    }

    CTRV340ConfiguratorDlg& window;
    CArchivingParamsCtrl* page;
};

// A click on the box of a check box or radio button (its middle may lie beyond its text).
void Tick(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2)); }

const char* const kCommonFields[] = {"speed",  "stopBits", "parity",   "address",   "delay",         "mode",
                                     "pollingPeriod", "archivingPeriod", "overflow", "clockCorrection",
                                     "errorLog", "masterSpy", "switchTimeout", "timeHeader", "signatures"};

}  // namespace

class CommonParametersPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void aReadFillsThePageAndClearsEveryMark() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        // No device copy yet: every field is marked.
        for (const char* name : kCommonFields) QVERIFY2(w.Marked(name), name);
        QVERIFY(w.Marked("archiveAlways"));
        QVERIFY(w.Marked("range1Start"));

        QVERIFY(w.ReadDevice());
        const std::size_t writes = trv::test::LoggedRequests(w.Sim(), kAnyWrite);  // Read all renames names
        for (const char* name : kCommonFields) QVERIFY2(!w.Marked(name), name);
        for (const char* name : {"archiveAlways", "archiveScheduled", "range1", "range1Start", "range4End"})
            QVERIFY2(!w.Marked(name), name);
        // The device's values (as the simulated device starts).
        QCOMPARE(w.Child<QComboBox>("speed")->currentText(), QStringLiteral("19200"));
        QCOMPARE(w.Child<QComboBox>("mode")->currentText(), QStringLiteral("Master"));
        QCOMPARE(w.Child<QLineEdit>("timeHeader")->text(), QStringLiteral("Time"));
        QVERIFY(w.Child<QCheckBox>("masterSpy")->isChecked());
        QCOMPARE(w.Child<QLineEdit>("switchTimeout")->text(), QStringLiteral("30"));
        QVERIFY(!w.Child<QLineEdit>("errorLogCount")->isEnabled());
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kAnyWrite), writes);
    }

    void aChangedFieldIsMarkedAndSavedOnceWithTheDeviceMode() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadDevice());
        QSignalSpy modes(w.page, &CArchivingParamsCtrl::DeviceModeChanged);
        // "Slave", the second item of the list, is mode 3.
        QComboBox* mode = w.Child<QComboBox>("mode");
        w.Activate();
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        QCOMPARE(mode->currentText(), QStringLiteral("Slave"));
        QVERIFY(w.Marked("mode"));
        QVERIFY(!w.Marked("speed"));
        w.Type("clockCorrection", "-120");
        QVERIFY(w.Marked("clockCorrection"));

        w.Click("save");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kCommonWrite), std::size_t{1});
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0).at(0).toInt(), 3);
        // The clock correction is a one-time adjustment: back to 0, nothing marked.
        QCOMPARE(w.Child<QLineEdit>("clockCorrection")->text(), QStringLiteral("0"));
        for (const char* name : kCommonFields) QVERIFY2(!w.Marked(name), name);
        const auto state = w.Sim().State();
        QVERIFY(state);
        QCOMPARE(state->Register(0x0045), std::optional<std::uint16_t>(3));  // the mode's register

        // Nothing differs any more: a second save writes nothing but still tells the mode.
        w.Click("save");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kCommonWrite), std::size_t{1});
        QCOMPARE(modes.count(), 2);

        // Read back, mode 3 shows as "Slave" without a mark.
        w.page->ReadCommon();
        QCOMPARE(mode->currentText(), QStringLiteral("Slave"));
        QVERIFY(!w.Marked("mode"));
    }

    void saveAllRefusesAFieldOutOfItsBoundsWithItsTip() {
        CPageOnSim w;
        // The automatic Read all after the first answer runs in modal progress windows.
        QVERIFY(trv::test::WaitForFirstReadAll(w.window));
        w.Activate();
        QVERIFY2(w.Running(), w.Error().c_str());
        w.Type("pollingPeriod", "1");
        QVERIFY(!w.page->Validate());
        QTRY_VERIFY(QToolTip::text().contains("Must be a number from 2 to 65535"));
        w.Type("pollingPeriod", "2");
        QVERIFY(w.page->Validate());
        // The number of an unticked box is not checked; ticking one without a number puts 1.
        QCheckBox* errorLog = w.Child<QCheckBox>("errorLog");
        QVERIFY(!errorLog->isChecked());
        QCOMPARE(w.Child<QLineEdit>("errorLogCount")->text(), QString());
        Tick(errorLog);
        QVERIFY(errorLog->isChecked());
        QCOMPARE(w.Child<QLineEdit>("errorLogCount")->text(), QStringLiteral("1"));
        QVERIFY(w.Child<QLineEdit>("errorLogCount")->isEnabled());
        w.Type("errorLogCount", "101");
        QVERIFY(!w.page->Validate());
        // A field that fails its check shows why when it loses the focus.
        w.Type("address", "248");
        w.Child<QLineEdit>("delay")->setFocus();
        QTRY_VERIFY(QToolTip::text().contains("Must be a number from 1 to 247"));
    }

    void defaultsShowTheDefaultsAndWriteNothing() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadDevice());
        const std::size_t writes = trv::test::LoggedRequests(w.Sim(), kAnyWrite);
        w.page->Defaults();
        QCOMPARE(w.Child<QComboBox>("speed")->currentText(), QStringLiteral("9600"));
        QVERIFY(w.Marked("speed"));            // the device runs at 19200
        QVERIFY(w.Marked("masterSpy"));        // and switches after 30 s
        QVERIFY(!w.Marked("stopBits"));        // one stop bit, as the device
        QCOMPARE(w.Child<QLineEdit>("key")->text(), QStringLiteral("7D41C9A2E05B36F8914ACE2703BD586F"));
        QCOMPARE(w.Child<QLineEdit>("keyConfirmation")->text(), w.Child<QLineEdit>("key")->text());
        QVERIFY(w.Child<QRadioButton>("archiveAlways")->isChecked());
        QCOMPARE(w.Child<QTimeEdit>("range2Start")->time(), QTime(6, 0));
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kAnyWrite), writes);
        QVERIFY(!w.Marked("range2Start"));
    }

    void theKeyComesFromBothFieldsAndGoesToTheDeviceAndToFiles() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(trv::test::WaitUntil([&] { return w.window.IndicatorActive(); }));
        // Different texts: the confirmation field says so and nothing is written.
        w.Type("key", "abc");
        w.Type("keyConfirmation", "abd");
        w.Click("saveKeyToDevice");
        QTRY_VERIFY(QToolTip::text().contains("keys do not match"));
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), "rx 10 10 00 c0"), std::size_t{0});

        w.Click("generateKey");
        const QString generated = w.Child<QLineEdit>("key")->text();
        QCOMPARE(generated.size(), 32);
        QCOMPARE(w.Child<QLineEdit>("keyConfirmation")->text(), generated);
        w.Click("saveKeyToDevice");
        const auto state = w.Sim().State();
        QVERIFY(state);
        QCOMPARE(QString::fromStdString(trv::SignatureKeyToText(state->key)), generated);

        // A key file of the key's 16 bytes, read back into both fields.
        const QString file = w.Sim().WorkDir().c_str() + QStringLiteral("/device.key");
        w.page->SaveKeyFile(file);
        QCOMPARE(QFileInfo(file).size(), qint64{16});
        w.Type("key", "x");
        w.Type("keyConfirmation", "x");
        w.page->LoadKeyFile(file);
        QCOMPARE(w.Child<QLineEdit>("key")->text(), generated);
        QCOMPARE(w.Child<QLineEdit>("keyConfirmation")->text(), generated);

        // A file of another size is refused with a message; the fields keep their key.
        const QString text = w.Sim().WorkDir().c_str() + QStringLiteral("/digits.key");
        QFile digits(text);
        QVERIFY(digits.open(QIODevice::WriteOnly));
        digits.write(generated.toLatin1());
        digits.close();
        QString message;
        trv::test::WhenModal([&](QWidget& box) {
            message = box.findChild<QLabel*>("qt_msgbox_label")->text();
            trv::test::ClickButton(box, "OK");
        });
        w.page->LoadKeyFile(text);
        QVERIFY2(message.contains("must hold exactly 16 bytes"), qPrintable(message));
        QCOMPARE(w.Child<QLineEdit>("key")->text(), generated);

        // A folder that cannot be written: "cannot open file".
        message.clear();
        trv::test::WhenModal([&](QWidget& box) {
            message = box.findChild<QLabel*>("qt_msgbox_label")->text();
            trv::test::ClickButton(box, "OK");
        });
        w.page->SaveKeyFile(w.Sim().WorkDir().c_str() + QStringLiteral("/no such folder/k.key"));
        QVERIFY2(message.contains("Cannot open the file"), qPrintable(message));
    }

    void theScheduleEnablesItsRangesAndIsWrittenWhenChanged() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadDevice());
        // The device archives continuously: the ranges wait.
        QCheckBox* range2 = w.Child<QCheckBox>("range2");
        QVERIFY(w.Child<QRadioButton>("archiveAlways")->isChecked());
        QVERIFY(!range2->isEnabled());
        Tick(w.Child<QRadioButton>("archiveScheduled"));
        QVERIFY(w.Marked("archiveScheduled"));
        QVERIFY(w.Marked("archiveAlways"));
        QVERIFY(range2->isEnabled());
        QVERIFY(w.Child<QTimeEdit>("range2Start")->isEnabled());
        Tick(range2);
        QVERIFY(!w.Child<QTimeEdit>("range2Start")->isEnabled());
        QVERIFY(w.Marked("range2"));
        QVERIFY(!w.Marked("range1"));
        w.Click("saveSchedule");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kScheduleWrite), std::size_t{1});
        QVERIFY(!w.Marked("range2"));
        QVERIFY(!w.Marked("archiveScheduled"));
        // Unchanged: nothing more is written.
        w.Click("saveSchedule");
        QCOMPARE(trv::test::LoggedRequests(w.Sim(), kScheduleWrite), std::size_t{1});
        w.Click("readSchedule");
        QVERIFY(w.Child<QRadioButton>("archiveScheduled")->isChecked());
        QVERIFY(!range2->isChecked());
    }

    void theLiveClockShowsTheDevicesTime() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(trv::test::WaitUntil([&] { return w.window.IndicatorActive(); }));
        QDateEdit* date = w.Child<QDateEdit>("date");
        date->setDate(QDate(2001, 2, 3));
        QCheckBox* live = w.Child<QCheckBox>("showClock");
        Tick(live);
        QVERIFY(!date->isEnabled());
        QVERIFY(!w.Child<QPushButton>("writeClock")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(date->date() != QDate(2001, 2, 3), 10000);
        const auto state = w.Sim().State();
        QVERIFY(state);
        QCOMPARE(date->date().toString("yyyy-MM-dd"), QString::fromStdString(state->clock.substr(0, 10)));

        // The clock set from the fields.
        Tick(live);
        date->setDate(QDate(2030, 6, 7));
        w.Child<QTimeEdit>("time")->setTime(QTime(8, 9, 10));
        w.Click("writeClock");
        const auto set = w.Sim().State();
        QVERIFY(set);
        QVERIFY2(set->clock.starts_with("2030-06-07 08:09:1"), set->clock.c_str());
    }

    void theTimeHeaderTakesNoCyrillicLetters() {
        CPageOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        w.Type("timeHeader", QStringLiteral("Zeit"));
        QLineEdit* header = w.Child<QLineEdit>("timeHeader");
        // Typed as a Russian keyboard types them: keys with their texts.
        for (const QChar c : QStringLiteral(" Время"))
            QTest::sendKeyEvent(QTest::Click, header, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(w.Child<QLineEdit>("timeHeader")->text(), QStringLiteral("Zeit "));
    }
};

QTEST_MAIN(CommonParametersPageTest)
#include "common_parameters_page_test.moc"
