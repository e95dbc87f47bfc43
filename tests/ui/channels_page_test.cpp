// The archive channel table against the simulated device: reading fills the rows and clears the
// marks; an edited channel is marked and Save modified writes that channel only; a cancelled
// read changes no row; the colours by protocol, the mode change, defaults, the header checks, the
// panel's paste and the text clipboard.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include "app/application.h"
#include "editing/channel_rules.h"
#include "protocol/channel_codec.h"
#include "settings/configuration.h"
#include "ui/configurator/archiving_params_page.h"
#include "ui/configurator/channel_table_model.h"
#include "ui/configurator/channels_page.h"
#include "ui/widgets/field_marks.h"
#include "ui/widgets/editable_list.h"
#include "ui_test_support.h"

using trv::EChannelColumn;
using trv::GetConfiguration;
using trv::ui::CChannelTableModel;
using trv::ui::CConfiguratorSettingsCtrl;

namespace {

using C = EChannelColumn;

int Col(C column) { return static_cast<int>(column); }

QColor Background(const CChannelTableModel& model, int row, C column) {
    return model.index(row, Col(column)).data(Qt::BackgroundRole).value<QColor>();
}

int MarkedRows(const CChannelTableModel& model) {
    int marked = 0;
    for (int row = 0; row < trv::kChannelCount; ++row) marked += model.Marked(row);
    return marked;
}

// The request log's channel writes (function 16 at a channel block) from the log line given on,
// as "rx 10 10 HH LL".
std::vector<std::string> ChannelWrites(const trv::test::SimProcess& sim, std::size_t from) {
    std::vector<std::string> writes;
    const std::vector<std::string> lines = sim.LogLines();
    for (std::size_t n = from; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const auto at = line.find("rx 10 10 ");
        if (at == std::string::npos) continue;
        const unsigned address = std::stoul(line.substr(at + 9, 2) + line.substr(at + 12, 2), nullptr, 16);
        if (address >= trv::kChannelBlocksFirst && address < trv::kChannelBlocksFirst + 64 * trv::kChannelBlockStride) {
            writes.push_back(line.substr(at, 14));
        }
    }
    return writes;
}

std::string WriteOfChannel(int row) {
    const unsigned address = trv::kChannelBlocksFirst + static_cast<unsigned>(row) * trv::kChannelBlockStride;
    char text[32];
    std::snprintf(text, sizeof text, "rx 10 10 %02x %02x", (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

// Types the text into the cell's editor and commits it with Enter.
void TypeInto(CConfiguratorSettingsCtrl& page, int row, C column, const QString& text) {
    trv::test::TypeIntoCell(page.Table(), row, Col(column), text);
}

}  // namespace

class ChannelsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void readClearsTheMarksAndSaveModifiedWritesTheEditedChannelOnly() {
        trv::test::CWindowOnSim setup;
        QVERIFY2(setup.Running(), setup.Error().c_str());
        setup.Window().show();
        CConfiguratorSettingsCtrl& page = *setup.Window().ChannelsPage();
        CChannelTableModel& model = page.Model();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(MarkedRows(model), trv::kChannelCount);  // nothing known of the device yet

        page.Read();
        QCOMPARE(MarkedRows(model), 0);
        for (int row = 0; row < trv::kChannelCount; ++row) {
            QVERIFY(GetConfiguration()->ChannelCopyValid[static_cast<std::size_t>(row)]);
            QVERIFY(model.Channel(row) == GetConfiguration()->channels[static_cast<std::size_t>(row)]);
        }
        QVERIFY(!Background(model, 0, C::Name).isValid());

        TypeInto(page, 5, C::Timeout, "5");
        QCOMPARE(model.Channel(5).delay, 10);  // corrected on commit
        QCOMPARE(MarkedRows(model), 1);
        QVERIFY(model.Marked(5));
        QCOMPARE(Background(model, 5, C::Archiving), trv::ui::kModifiedColour);

        const std::size_t logged = setup.Sim().LogLines().size();
        page.Save(true);
        QCOMPARE(ChannelWrites(setup.Sim(), logged), std::vector<std::string>{WriteOfChannel(5)});
        QCOMPARE(MarkedRows(model), 0);
        QCOMPARE(GetConfiguration()->channels[5].delay, 10);

        // A channel edited back to the device's value loses its mark.
        const int before = model.Channel(7).delay;
        TypeInto(page, 7, C::Timeout, "1234");
        QVERIFY(model.Marked(7));
        TypeInto(page, 7, C::Timeout, QString::number(before));
        QVERIFY(!model.Marked(7));

        // The common parameters page tells the table the device mode after its save.
        auto* common = setup.Window().findChild<trv::ui::CArchivingParamsCtrl*>();
        QVERIFY(common != nullptr);
        Q_EMIT common->DeviceModeChanged(static_cast<int>(trv::ENetworkMode::SlaveExt));
        for (int row = 0; row < trv::kChannelCount; ++row) {
            const auto protocol = model.Channel(row).protocol;
            QVERIFY(protocol == trv::channel_protocol::kVesk || protocol > trv::channel_protocol::kVesk);
        }
    }

    void aCancelledReadChangesNoRow() {
        trv::test::CWindowOnSim setup({"--faults", "drop=1"});
        QVERIFY2(setup.Running(), setup.Error().c_str());
        setup.Window().show();
        CConfiguratorSettingsCtrl& page = *setup.Window().ChannelsPage();
        TypeInto(page, 2, C::Name, "edited");
        std::vector<trv::CChanelData> before;
        for (int row = 0; row < trv::kChannelCount; ++row) before.push_back(page.Model().Channel(row));

        trv::test::WhenModal([](QWidget& window) { trv::test::ClickButton(window, "Cancel"); });
        page.Read();
        for (int row = 0; row < trv::kChannelCount; ++row) {
            QVERIFY(page.Model().Channel(row) == before[static_cast<std::size_t>(row)]);
            QVERIFY(!GetConfiguration()->ChannelCopyValid[static_cast<std::size_t>(row)]);
        }
        QCOMPARE(page.Model().Channel(2).name, std::string("edited"));
    }

    // Grey where a column does not apply to the protocol (and no editor opens), a new protocol
    // resets the data type, the mode change turns protocols.
    void coloursAndEditorsFollowTheProtocolAndTheMode() {
        trv::test::CWindowTestHome home;
        trv::StartProcessObjects();
        CConfiguratorSettingsCtrl page(nullptr);
        CChannelTableModel& model = page.Model();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.show();
        QCOMPARE(Background(model, 0, C::Number), trv::ui::CEditableListModel::kGrey);
        QCOMPARE(Background(model, 0, C::Hash), trv::ui::CEditableListModel::kGrey);
        QVERIFY(!page.Table().BeginEditing(0, Col(C::Hash)));
        QVERIFY(!page.Table().BeginEditing(0, Col(C::Threshold)));  // archive on failure is off
        QVERIFY(!page.Table().BeginEditing(0, Col(C::Number)));

        QVERIFY(model.setData(model.index(0, Col(C::Protocol)), trv::channel_protocol::kVesk, Qt::EditRole));
        QCOMPARE(model.Channel(0).datatype, trv::kNewProtocolDataType);
        QCOMPARE(Background(model, 0, C::Hash), trv::ui::kModifiedColour);
        QCOMPARE(Background(model, 0, C::RegisterAddress), trv::ui::CEditableListModel::kGrey);
        QVERIFY(page.Table().BeginEditing(0, Col(C::Hash)));
        page.Table().EndEditing(false);

        page.OnDeviceMode(static_cast<int>(trv::ENetworkMode::Spy));
        QCOMPARE(model.Channel(0).protocol, trv::channel_protocol::kModbusRtu);
        page.OnDeviceMode(static_cast<int>(trv::ENetworkMode::SlaveExt));
        for (int row = 0; row < trv::kChannelCount; ++row) QCOMPARE(model.Channel(row).protocol, trv::channel_protocol::kVesk);
        page.OnDeviceMode(static_cast<int>(trv::ENetworkMode::Slave));
        QCOMPARE(model.Channel(1).protocol, trv::channel_protocol::kVesk);
    }

    // A click on a check cell toggles the flag; the header check sets it in every row. The
    // panel's paste keeps the name and does nothing on an identical row; the text clipboard
    // carries rows out and back.
    void checksPasteAndTextClipboard() {
        trv::test::CWindowTestHome home;
        trv::StartProcessObjects();
        CConfiguratorSettingsCtrl page(nullptr);
        CChannelTableModel& model = page.Model();
        page.resize(1100, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QRect cell = page.Table().visualRect(model.index(3, Col(C::Archiving)));
        QTest::mouseClick(page.Table().viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(model.Channel(3).archiving_state, 1);
        QHeaderView* header = page.Table().horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(Col(C::Number)) + 8, header->height() / 2));
        for (int row = 0; row < trv::kChannelCount; ++row) QCOMPARE(model.Channel(row).in_use, 1);

        TypeInto(page, 3, C::Chain, "7");
        page.CopyRow(3);
        const std::string name = model.Channel(9).name;
        page.PasteRow(9);
        QCOMPARE(model.Channel(9).chain, 7);
        QCOMPARE(model.Channel(9).archiving_state, 1);
        QCOMPARE(model.Channel(9).name, name);

        page.CopyRowsAsText({3, 9});
        QVERIFY(QApplication::clipboard()->text().count('\n') == 2);
        page.PasteText(20);
        QCOMPARE(model.Channel(20).chain, 7);
        QCOMPARE(model.Channel(21).chain, 7);
        QCOMPARE(model.Channel(22).chain, 0);
        QVERIFY(model.Channel(20).name != model.Channel(3).name);

        page.Defaults();
        QCOMPARE(model.Channel(20).chain, 0);
        QCOMPARE(model.Channel(3).archiving_state, 0);
    }
};

QTEST_MAIN(ChannelsPageTest)
#include "channels_page_test.moc"
