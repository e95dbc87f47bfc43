// The whole-device commands of the main window against the simulated device: the automatic
// Read all after the first answer fills every page and leaves no field marked; Save modified
// writes the one edited channel and nothing else that equals the device; Set defaults writes
// nothing and marks what differs; a configuration file saved by the window is what the command
// line's write-config puts on the device (one file format for both front ends).

#include <QAbstractItemView>
#include <QBrush>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/channel_codec.h"
#include "settings/configuration.h"
#include "editing/channel_rules.h"
#include "ui/configurator/channel_table_model.h"
#include "ui/configurator/channels_page.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/editable_list.h"
#include "ui/widgets/field_marks.h"
#include "ui_test_support.h"

using trv::GetConfiguration;
using trv::test::CWindowOnSim;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

QColor BackgroundOf(const QVariant& background) {
    return background.canConvert<QBrush>() ? background.value<QBrush>().color() : background.value<QColor>();
}

// Fields and cells of the window that show the modified colour.
int MarkedFields(QWidget& window) {
    int marked = 0;
    for (QWidget* field : window.findChildren<QWidget*>()) marked += trv::ui::HasModifiedMark(*field);
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model) continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                marked += BackgroundOf(model->data(model->index(row, column), Qt::BackgroundRole)) == trv::ui::kModifiedColour;
    }
    return marked;
}

// The register writes (function 16) the device received from the log line given on, as the
// start address of each.
std::vector<unsigned> Writes(const trv::test::SimProcess& sim, std::size_t from) {
    std::vector<unsigned> writes;
    const std::vector<std::string> lines = sim.LogLines();
    for (std::size_t n = from; n < lines.size(); ++n) {
        const auto at = lines[n].find("rx 10 10 ");
        if (at != std::string::npos)
            writes.push_back(static_cast<unsigned>(std::stoul(lines[n].substr(at + 9, 2) + lines[n].substr(at + 12, 2), nullptr, 16)));
    }
    return writes;
}

bool IsChannelWrite(unsigned address) {
    return address >= trv::kChannelBlocksFirst && address < trv::kChannelBlocksFirst + 64u * trv::kChannelBlockStride;
}

// The window on the simulator, shown, after the automatic Read all of the first answer.
struct SReadWindow : CWindowOnSim {
    SReadWindow() { Window().show(); }
    bool ReadAllDone() { return trv::test::WaitForFirstReadAll(Window()); }
};

}  // namespace

class WholeDeviceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void theFirstAnswerReadsEveryPageAndLeavesNothingMarked() {
        SReadWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(MarkedFields(w.Window()) > 0);  // nothing known of the device at start-up
        QVERIFY(w.ReadAllDone());
        QCOMPARE(MarkedFields(w.Window()), 0);
    }

    void saveModifiedWritesTheEditedChannelAndNothingThatEqualsTheDevice() {
        SReadWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadAllDone());
        trv::test::TypeIntoCell(w.Window().ChannelsPage()->Table(), 5, static_cast<int>(trv::EChannelColumn::Timeout), "1234");
        QVERIFY(MarkedFields(w.Window()) > 0);
        const std::size_t from = w.Sim().LogLines().size();
        QVERIFY(w.Window().Commands().SaveAll(true));
        std::vector<unsigned> channelWrites;
        for (unsigned address : Writes(w.Sim(), from))
            if (IsChannelWrite(address)) channelWrites.push_back(address);
        QCOMPARE(channelWrites, std::vector<unsigned>{trv::kChannelBlocksFirst + 5u * trv::kChannelBlockStride});
        QVERIFY2(Writes(w.Sim(), from).front() != 0, "the network parameters equal the device: not written");
        QCOMPARE(MarkedFields(w.Window()), 0);
    }

    void setDefaultsWritesNothingAndMarksWhatDiffers() {
        SReadWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadAllDone());
        trv::test::TypeIntoCell(w.Window().ChannelsPage()->Table(), 2, static_cast<int>(trv::EChannelColumn::Timeout), "700");
        const std::size_t from = w.Sim().LogLines().size();
        const trv::CChanelData before = GetConfiguration()->channels[2];
        QVERIFY(w.Window().Commands().SetDefaults());
        QVERIFY(Writes(w.Sim(), from).empty());
        QVERIFY(GetConfiguration()->channels[2] == before);  // nothing stored
        QVERIFY(MarkedFields(w.Window()) > 0);
    }

    void aFileSavedByTheWindowIsWhatWriteConfigPutsOnTheDevice() {
        SReadWindow w;
        QVERIFY2(w.Running(), w.Error().c_str());
        QVERIFY(w.ReadAllDone());
        trv::test::TypeIntoCell(w.Window().ChannelsPage()->Table(), 9, static_cast<int>(trv::EChannelColumn::Timeout), "1500");
        QTemporaryDir folder;
        const std::string file = folder.path().toStdString() + "/logger.cfg";
        QVERIFY(w.Window().Commands().SaveToFile(file));
        QVERIFY(w.Window().ChannelsPage()->Model().Marked(9));  // saving a file changes no mark

        // The window lets go of the line; the command line writes the file.
        trv::test::PressKey(w.Window(), Qt::Key_Pause);
        QVERIFY(!w.Window().ConnectionStarted());
        const std::string command = std::string(TRV340_BINARY_DIR) + "/app/trv340 -a write-config -p " +
                                    w.Sim().TerminalPath() + " -A 16 -i " + file + " > /dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);

        // Read back by the window: the channel holds the file's value, and nothing is marked.
        trv::test::PressKey(w.Window(), Qt::Key_Pause);
        QVERIFY(w.Window().ConnectionStarted());
        QTRY_VERIFY_WITH_TIMEOUT(w.Window().IndicatorActive(), 10000);
        QVERIFY(w.Window().Commands().ReadAll());
        QCOMPARE(GetConfiguration()->channels[9].delay, 1500);
        QCOMPARE(MarkedFields(w.Window()), 0);
    }
};

QTEST_MAIN(WholeDeviceTest)
#include "whole_device_test.moc"
