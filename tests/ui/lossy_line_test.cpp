// The window on a line that fails: a whole-device command (Read all, Apply modified) on a pulled
// cable tells one message box, with the reason and what to do, instead of one box per page and
// block; what was not written stays marked, so that Apply modified tries it again; a Cancel in
// one step's progress window ends the command.

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "editing/channel_rules.h"
#include "ui/configurator/channel_table_model.h"
#include "ui/configurator/channels_page.h"
#include "ui/shell/device_commands.h"
#include "ui/shell/main_window.h"
#include "ui/shell/texts.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui_test_support.h"

using trv::test::CWindowOnSim;

namespace {

// Every message box the window shows while the object lives, answered with OK, its text kept.
class CMessageBoxes {
public:
    CMessageBoxes() {
        watch_.setInterval(10);
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts_ << box->text();
                box->accept();
            }
        });
        watch_.start();
    }
    const QStringList& Texts() const { return texts_; }

private:
    QTimer watch_;
    QStringList texts_;
};

enum class ECommand { ReadAll, SaveAll, SaveModified };

constexpr int kEditedChannel = 5;

}  // namespace

Q_DECLARE_METATYPE(ECommand)

class LossyLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void aCommandOnAPulledCableTellsOneMessageWithWhatToDo_data() {
        QTest::addColumn<ECommand>("command");
        QTest::addColumn<QString>("hintKey");
        QTest::newRow("read all") << ECommand::ReadAll << "IDS_READ_ALL_INCOMPLETE";
        QTest::newRow("apply modified") << ECommand::SaveModified << "IDS_SAVE_ALL_INCOMPLETE";
    }

    void aCommandOnAPulledCableTellsOneMessageWithWhatToDo() {
        QFETCH(ECommand, command);
        QFETCH(QString, hintKey);
        CWindowOnSim w;
        QVERIFY2(w.Running(), w.Error().c_str());
        w.Window().show();
        QVERIFY(trv::test::WaitForFirstReadAll(w.Window()));
        trv::ui::CConfiguratorSettingsCtrl& channels = *w.Window().ChannelsPage();
        trv::test::TypeIntoCell(channels.Table(), kEditedChannel, static_cast<int>(trv::EChannelColumn::Timeout), "1234");
        QVERIFY(channels.Model().Marked(kEditedChannel));

        w.Sim().Stop();  // the cable is pulled
        const CMessageBoxes boxes;
        QVERIFY(command == ECommand::ReadAll ? w.Window().Commands().ReadAll() : w.Window().Commands().SaveAll(true));
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().front().endsWith(trv::ui::Text(hintKey.toStdString())),
                 qPrintable(boxes.Texts().front()));
        QVERIFY(channels.Model().Marked(kEditedChannel));  // neither read over nor written
    }

    // On a silent device every page waits out its own time-outs; a Cancel in the first progress
    // window ends the whole command, instead of the next page's window opening.
    void cancellingOneStepEndsTheCommand_data() {
        QTest::addColumn<ECommand>("command");
        QTest::newRow("read all") << ECommand::ReadAll;
        QTest::newRow("apply all") << ECommand::SaveAll;
    }

    void cancellingOneStepEndsTheCommand() {
        QFETCH(ECommand, command);
        CWindowOnSim w({"--faults", "drop=1"});
        QVERIFY2(w.Running(), w.Error().c_str());
        w.Window().show();
        QSet<QWidget*> progressWindows;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) box->accept();
            auto* progress = qobject_cast<trv::ui::CLongRunDlgBase*>(modal);
            if (progress && !progressWindows.contains(progress)) {
                progressWindows.insert(progress);
                QTest::keyClick(progress, Qt::Key_Escape);
            }
        });
        watch.start();
        QVERIFY(command == ECommand::ReadAll ? w.Window().Commands().ReadAll() : w.Window().Commands().SaveAll(false));
        QCOMPARE(progressWindows.size(), 1);
    }
};

QTEST_MAIN(LossyLineTest)
#include "lossy_line_test.moc"
