// The archive tools of the file manager: the channel and range windows' checks, the signature
// check of the sample archives with their key, the result tables of the extremes and the range
// selection from the samples, the removal's question without its append answers, and a merge
// into one of its own inputs.

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QToolTip>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>

#include "app/application.h"
#include "settings/localization.h"
#include "ui/file_manager/archive_tools.h"
#include "ui/file_manager/channel_select_dialog.h"
#include "ui/file_manager/range_select_dialog.h"
#include "ui/file_manager/result_dialogs.h"
#include "ui/file_manager/result_grid_model.h"
#include "ui/file_manager/signature_key_dialog.h"
#include "ui/widgets/copy_files_questions_dialog.h"
#include "ui_test_support.h"

using trv::test::CWindowTestHome;
using trv::test::WhenModalIs;

namespace {

// The build passes the source tree's path as a string literal, and it is joined to the sample
// folder at compile time, so the samples are read in place and never copied.
const QString kSamples = QStringLiteral(TRV340_SOURCE_DIR "/tests/archive/samples");
// The key text as typed into the key window; the key file sample must load to these same digits,
// and the signed sample must match under this key.
const QString kKeyText = QStringLiteral("3F9A1C0E7B2D4F6A8C1E3B5D7F9A2C4E");

// The name is joined with a slash and nothing more; a missing sample shows up later as an empty
// read or a failed comparison.
QString Sample(const char* name) { return kSamples + "/" + name; }

// Calls act with the modal window of type T as soon as one is open (a progress window may come
// first); gives up after the time-out.
// The cells of a result table, row by row.
QList<QStringList> Cells(const trv::ui::CResultTableDlg& dialog) {
    // Reads the display text from the model rather than the view, so column widths and layout do
    // not matter; title rows that the model holds as rows come back as ordinary rows.
    const QAbstractItemModel& model = dialog.Model();
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) row.push_back(model.index(r, c).data().toString());
        rows.push_back(row);
    }
    return rows;
}

// Ticks the channels (1-based) in the channel window with the keyboard and confirms it.
void PickChannels(trv::ui::CSelectChanelsDlg& dialog, std::initializer_list<int> channels) {
    QListWidget& list = dialog.List();
    for (int channel : channels) {
        // Rows are 0-based, so channel 1 is row 0; each Space toggles the current row, so a
        // channel named twice ends up unticked.
        list.setCurrentRow(channel - 1);
        QTest::keyClick(&list, Qt::Key_Space);
    }
    // Confirming closes the modal window, and the tool that opened it then goes on to its next
    // window.
    trv::test::ClickButton(dialog, "OK");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing output fails the comparison
    // instead of aborting the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ArchiveToolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }
    void init() {
        home_ = std::make_unique<CWindowTestHome>();
        trv::StartProcessObjects();
        // The labels, headers and messages compared below are the English texts, so each test
        // picks English after the process objects are started.
        trv::GetLocalization()->SelectLanguage("English");
    }
    void cleanup() { home_.reset(); }

    void theChannelWindowReturnsTheTickedChannelsAscending_data() {
        QTest::addColumn<QList<int>>("ticked");   // 1-based, in the order ticked
        QTest::addColumn<QString>("button");      // pressed after ticking, or empty
        QTest::addColumn<QList<int>>("picked");   // channel indices
        QTest::newRow("none") << QList<int>{} << QString() << QList<int>{};
        // Picked is read from index 0 upwards, so ticking 64 and then 1 still gives 0 and 63, in
        // ascending order.
        QTest::newRow("first and last, ticked backwards") << QList<int>{64, 1} << QString() << QList<int>{0, 63};
        // The second Space on row 4 unticks channel 5 again, which leaves only index 6.
        QTest::newRow("ticked twice is not ticked") << QList<int>{5, 7, 5} << QString() << QList<int>{6};
        QList<int> all;
        for (int k = 0; k < 64; ++k) all.push_back(k);
        // The button acts after the ticking: whatever was ticked, Select all gives all 64 indices
        // and Clear all gives none.
        QTest::newRow("select all") << QList<int>{3} << QString("Select all") << all;
        QTest::newRow("clear all") << QList<int>{3, 9} << QString("Clear all") << QList<int>{};
    }
    void theChannelWindowReturnsTheTickedChannelsAscending() {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, button);
        QFETCH(QList<int>, picked);
        trv::ui::CSelectChanelsDlg dialog(nullptr);
        dialog.show();
        // The list size and the last label are checked before ticking, so a short list fails here
        // and not through a bad row index.
        QCOMPARE(dialog.List().count(), 64);
        QCOMPARE(dialog.List().item(63)->text(), QString("Channel 64"));
        for (int channel : ticked) {
            dialog.List().setCurrentRow(channel - 1);
            QTest::keyClick(&dialog.List(), Qt::Key_Space);
        }
        if (!button.isEmpty()) trv::test::ClickButton(dialog, button);
        QList<int> got;
        for (int k = 0; k < 64; ++k)
            if (dialog.Picked().test(static_cast<std::size_t>(k))) got.push_back(k);
        QCOMPARE(got, picked);
    }

    void theRangeWindowRefusesAnUpperLimitBelowTheLowerOne_data() {
        QTest::addColumn<QStringList>("fields");  // warning upper, lower, failure upper, lower
        QTest::addColumn<QString>("refused");     // the field the tip points at, or empty
        QTest::newRow("ordered") << QStringList{"20", "10", "30", "15"} << QString();
        // A comma and a point are both taken as the decimal separator, so 15,5 and 15.5 are equal
        // limits and are accepted.
        QTest::newRow("equal limits accepted") << QStringList{"10", "10", "15,5", "15.5"} << QString();
        // An empty field counts as zero, so four empty fields make the ranges 0 to 0, which pass.
        QTest::newRow("all empty: zero to zero") << QStringList{"", "", "", ""} << QString();
        QTest::newRow("warning upper below lower") << QStringList{"9", "10", "30", "15"} << QString("warningUpper");
        QTest::newRow("failure upper below lower") << QStringList{"20", "10", "14,9", "15"} << QString("failureUpper");
        // When both pairs are wrong, the warning upper field is the one reported, so the warning
        // pair is checked first.
        QTest::newRow("both wrong: warning first") << QStringList{"9", "10", "14", "15"} << QString("warningUpper");
        // The empty upper field is 0, which is below the lower 1, so it is refused even though
        // nothing was typed there.
        QTest::newRow("empty upper below a positive lower") << QStringList{"", "1", "", ""} << QString("warningUpper");
    }
    void theRangeWindowRefusesAnUpperLimitBelowTheLowerOne() {
        QFETCH(QStringList, fields);
        QFETCH(QString, refused);
        trv::ui::CRangeSelectDlg dialog(nullptr);
        dialog.show();
        QLineEdit* edits[] = {&dialog.WarningUpper(), &dialog.WarningLower(), &dialog.FailureUpper(),
                              &dialog.FailureLower()};
        // The fields are typed in the order warning upper, warning lower, failure upper, failure
        // lower, which is the order of the data column.
        for (int i = 0; i < 4; ++i) QTest::keyClicks(edits[i], fields[i]);
        trv::test::ClickButton(dialog, "OK");
        const QMap<QString, QLineEdit*> byName{{"warningUpper", edits[0]}, {"failureUpper", edits[2]}};
        if (refused.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.Refused(), nullptr);
        } else {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.Refused(), byName[refused]);
            // The tip shows up through the event loop, so the check retries; hiding it afterwards
            // keeps it from carrying into the next data row.
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY(QToolTip::text().contains("The lower limit must not exceed the upper limit"));
            QToolTip::hideText();
        }
    }

    void aRangeFieldTakesOnlyANumber() {
        trv::ui::CRangeSelectDlg dialog(nullptr);
        // The letters, the semicolon and the second separator are dropped as they are typed, which
        // leaves "-12,53"; Limits reads the comma as a decimal point, giving -12.53. The dialog is
        // never shown for this.
        QTest::keyClicks(&dialog.WarningUpper(), "-1a2,5;3.");
        QCOMPARE(dialog.WarningUpper().text(), QString("-12,53"));
        QCOMPARE(dialog.Limits().warningUpper, -12.53);
    }

    void theSignaturesOfTheSamplesAreCheckedWithTheirKey() {
        QTemporaryDir folder;  // a folder among the selection is passed over
        // Three rows come back for five entries, so the folder and the non-csv file are passed
        // over, and the rows keep the order of the selection.
        const QStringList selected{Sample("2026-11-03.csv"), folder.path(), Sample("2026-11-02.csv"),
                                   Sample("README.md"), Sample("2026-11-04.csv")};
        QList<QStringList> rows;
        QStringList headers;
        WhenModalIs<trv::ui::CDigitalSignatureCheckInputDlg>([&](trv::ui::CDigitalSignatureCheckInputDlg& keys) {
            // The output handler is armed inside the key handler, before OK, because the output
            // window opens only once the key is confirmed.
            WhenModalIs<trv::ui::CDigitalSignatureCheckOutputDlg>([&](trv::ui::CDigitalSignatureCheckOutputDlg& output) {
                // The tester checks the model for consistency while the window is open, before the
                // cells are read.
                QAbstractItemModelTester tester(&output.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
                rows = Cells(output);
                headers = {output.Model().headerData(0, Qt::Horizontal).toString(),
                           output.Model().headerData(1, Qt::Horizontal).toString()};
                trv::test::ClickButton(output, "OK");
            });
            QTest::keyClicks(&keys.Field(), kKeyText);
            trv::test::ClickButton(keys, "OK");
        });
        // Returns only after both modal windows have been closed by the handlers above.
        trv::ui::CheckSignTool(nullptr, selected);
        QCOMPARE(headers, (QStringList{"File", "Archiving"}));
        QCOMPARE(rows, (QList<QStringList>{{Sample("2026-11-03.csv"), "Digital signature matches"},
                                           {Sample("2026-11-02.csv"), "Digital signature does not match"},
                                           {Sample("2026-11-04.csv"), "No digital signature"}}));
    }

    void theKeyComesFromAKeyFileAsHexadecimalDigits() {
        trv::ui::CDigitalSignatureCheckInputDlg dialog(nullptr);
        // Loading the key file fills the field with the same digits as kKeyText, and Key() having
        // a value shows that the text parses as a key.
        dialog.LoadKeyFile(Sample("signature.key"));
        QCOMPARE(dialog.Field().text(), kKeyText);
        QVERIFY(dialog.Key().has_value());
        // A file that cannot be opened is told and leaves the field.
        WhenModalIs<QMessageBox>([](QMessageBox& box) {
            QCOMPARE(box.text(), QString("Cannot open the file"));
            box.accept();
        });
        dialog.LoadKeyFile(Sample("no-such.key"));
        QCOMPARE(dialog.Field().text(), kKeyText);
    }

    void theExtremesOfASampleDayShowRankByRank() {
        QList<QStringList> rows;
        QString header;
        bool fixed = false;
        WhenModalIs<trv::ui::CSelectChanelsDlg>([&](trv::ui::CSelectChanelsDlg& channels) {
            WhenModalIs<trv::ui::C3ExtrenumResultDlg>([&](trv::ui::C3ExtrenumResultDlg& result) {
                QAbstractItemModelTester tester(&result.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
                rows = Cells(result);
                header = result.Model().headerData(0, Qt::Horizontal).toString();
                fixed = result.Table().horizontalHeader()->sectionResizeMode(0) == QHeaderView::Fixed;
                trv::test::ClickButton(result, "OK");
            });
            PickChannels(channels, {1});
        });
        trv::ui::ThreeExtremesTool(nullptr, {Sample("2026-11-03.csv")});
        QCOMPARE(header, QString("Channel 1"));
        QVERIFY(fixed);
        // Row 0 holds the titles; rows 1 to 3 are ranks one to three, with maxima falling (800.2,
        // 799.9, 799.2) and minima rising, each given with six decimals and its moment.
        QCOMPARE(rows, (QList<QStringList>{{"Maximum value", "Minimum value"},
                                           {"800.200000 (03.11.2026 01:36:00)", "757.600000 (03.11.2026 13:24:00)"},
                                           {"799.900000 (03.11.2026 02:00:00)", "757.900000 (03.11.2026 14:36:00)"},
                                           {"799.200000 (03.11.2026 01:48:00)", "758.500000 (03.11.2026 13:48:00)"}}));
    }

    void theRangeSelectionOfASampleDayShowsTheMomentsInRange() {
        QList<QStringList> rows;
        bool fixed = false;
        WhenModalIs<trv::ui::CSelectChanelsDlg>([&](trv::ui::CSelectChanelsDlg& channels) {
            WhenModalIs<trv::ui::CRangeSelectDlg>([&](trv::ui::CRangeSelectDlg& ranges) {
                WhenModalIs<trv::ui::CSelectByRangeResultDlg>([&](trv::ui::CSelectByRangeResultDlg& result) {
                    QAbstractItemModelTester tester(&result.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
                    rows = Cells(result);
                    fixed = result.Table().horizontalHeader()->sectionResizeMode(1) == QHeaderView::Fixed;
                    trv::test::ClickButton(result, "OK");
                });
                // Warning is 799 to 800 and failure is 800 to 801: 800.2 lies only in the failure
                // range, so it shows as Alarm, while 799.2 and 799.9 show as Warning.
                QTest::keyClicks(&ranges.WarningUpper(), "800");
                QTest::keyClicks(&ranges.WarningLower(), "799");
                QTest::keyClicks(&ranges.FailureUpper(), "801");
                QTest::keyClicks(&ranges.FailureLower(), "800");
                trv::test::ClickButton(ranges, "OK");
            });
            PickChannels(channels, {1, 2});
        });
        trv::ui::SelectByRangeTool(nullptr, {Sample("2026-11-03.csv")});
        QVERIFY(fixed);
        // Channel 2 is never in a range and is not shown.
        QCOMPARE(rows, (QList<QStringList>{{"", "Value", "Result"},
                                           {"03.11.2026 01:36:00", "800.200000", "Alarm"},
                                           {"03.11.2026 01:48:00", "799.200000", "Warning"},
                                           {"03.11.2026 02:00:00", "799.900000", "Warning"}}));
    }

    void aRangeWithoutValuesSaysSoInsteadOfATable() {
        QString message;
        WhenModalIs<trv::ui::CSelectChanelsDlg>([&](trv::ui::CSelectChanelsDlg& channels) {
            WhenModalIs<trv::ui::CRangeSelectDlg>([&](trv::ui::CRangeSelectDlg& ranges) {
                WhenModalIs<QMessageBox>([&](QMessageBox& box) {
                    message = box.text();
                    box.accept();
                });
                // The lower field is typed before the upper one here, so the order of typing does
                // not matter. The empty failure fields leave 0 to 0, and no value of channel 1
                // falls in either range.
                QTest::keyClicks(&ranges.WarningLower(), "-2");
                QTest::keyClicks(&ranges.WarningUpper(), "-1");
                trv::test::ClickButton(ranges, "OK");
            });
            PickChannels(channels, {1});
        });
        trv::ui::SelectByRangeTool(nullptr, {Sample("2026-11-03.csv")});
        QCOMPARE(message, QString("No values within the given ranges"));
    }

    void theRemovalAsksAboutAnExistingTargetWithoutAppend() {
        QTemporaryDir out;
        const QString target = out.filePath("2026-11-03.csv");
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept\r\n");
        existing.close();
        QStringList buttons;
        WhenModalIs<trv::ui::CCopyFilesQuestionsDlg>([&](trv::ui::CCopyFilesQuestionsDlg& question) {
            // Only visible buttons are collected, so the append answers, if the window has them at
            // all, must be hidden for this question.
            for (QAbstractButton* button : question.findChildren<QAbstractButton*>())
                if (button->isVisible()) buttons.push_back(button->text());
            // Skip answers only the existing target, so the second file is still written.
            trv::test::ClickButton(question, "Skip");
        });
        trv::ui::RemoveSignInto(nullptr, {Sample("2026-11-03.csv"), Sample("2026-11-02.csv")}, out.path());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Overwrite", "Overwrite all", "Skip", "Skip all"}));
        QCOMPARE(ReadAll(target), QByteArray("kept\r\n"));
        // The file without a target was written, without its blocks: as the unsigned sample.
        QCOMPARE(ReadAll(out.filePath("2026-11-02.csv")).count('#'), 0);
        QVERIFY(!ReadAll(out.filePath("2026-11-02.csv")).isEmpty());
    }

    void aMergeIntoOneOfItsInputsKeepsThatInputsLines() {
        QTemporaryDir work;
        const QString first = work.filePath("2026-11-03.csv");
        const QString second = work.filePath("2026-11-04.csv");
        QVERIFY(QFile::copy(Sample("2026-11-03.csv"), first));
        QVERIFY(QFile::copy(Sample("2026-11-04.csv"), second));
        // The unsigned sample is the signed one without blocks: the merge of both is it twice.
        const QByteArray unsigned_ = ReadAll(second);
        trv::ui::MergeInto(nullptr, {first, second}, first);
        // The output is the first input itself, yet its unsigned lines come first and are not
        // lost; the second input is appended once and is left unchanged.
        QCOMPARE(ReadAll(first), unsigned_ + unsigned_);
        QCOMPARE(ReadAll(second), unsigned_);
    }

private:
    // Recreated by init and dropped by cleanup, so each test gets a fresh test home.
    std::unique_ptr<CWindowTestHome> home_;
};

QTEST_MAIN(ArchiveToolsTest)
#include "archive_tools_test.moc"
