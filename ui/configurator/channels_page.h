#pragma once
// CConfiguratorSettingsCtrl: the archive channel table (tab 0). Each row is one of the device's
// 64 channels, each cell edited in place; rows that differ from the device copy are marked.
// Channels are read and written in the channel progress window (the polling paused meanwhile):
// all of them (the buttons, Read all, Save all), the selected rows (the row menu), or the marked
// ones (Save modified). The row menu also copies a row into the table's own clipboard and pastes
// it (every value but the name), and copies the selected rows to the system clipboard as
// tab-separated text, which a spreadsheet takes, and pastes such lines back from the clicked
// row on.
//
// The device mode (from the common parameters page, after its Save and at start-up) comes in
// through OnDeviceMode.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "protocol/records/table_records.h"
#include "ui/configurator/configurator_page.h"

class QAction;

namespace trv {
class CModBusHelper;
class CProcessArciveChannelsOperation;
}  // namespace trv

class QMenu;
class QPushButton;

namespace trv::ui {

class CChannelTableModel;
class CListCtrlEx;

class CConfiguratorSettingsCtrl : public CConfiguratorPage {
    Q_OBJECT
public:
    explicit CConfiguratorSettingsCtrl(QWidget* parent);

    void Read() override;
    void Save(bool modifiedOnly) override;
    void Defaults() override;
    void ShowConfiguration() override;
    void StoreConfiguration() override;
    void Remark() override;
    void ApplyTexts() override;

    // Reads or writes the channels of the rows given (0-63).
    void ReadChannels(const std::vector<int>& rows);
    void WriteChannels(const std::vector<int>& rows);

    // The row menu's commands on a row.
    void CopyRow(int row);
    void PasteRow(int row);
    void CopyRowsAsText(const std::vector<int>& rows);
    void PasteText(int row);

    CListCtrlEx& Table() const { return *table_; }
    CChannelTableModel& Model() const { return *model_; }

public Q_SLOTS:
    // The device mode (a "mode" value of the common parameters) changed.
    void OnDeviceMode(int mode);

private:
    using MakeOperation =
        std::function<std::unique_ptr<CProcessArciveChannelsOperation>(CModBusHelper& session, std::uint8_t slave)>;

    void Build();
    // Runs the operation on the rows' channels in its progress window; the channels that succeeded
    // become the device copies and the rows show them.
    void RunChannels(const std::vector<int>& rows, const MakeOperation& make);
    void ShowMenu(const QPoint& at);
    std::vector<int> SelectedRows() const;

    CChannelTableModel* model_;
    CListCtrlEx* table_;
    QPushButton* save_;
    QPushButton* read_;
    QPushButton* defaults_;
    QMenu* menu_;
    QAction* readAction_;
    QAction* saveAction_;
    QAction* copyAction_;
    QAction* pasteAction_;
    QAction* copyTextAction_;
    QAction* pasteTextAction_;
    std::optional<CChanelData> clipboard_;
};

}  // namespace trv::ui
