#pragma once
// The model of the archive channel table: 64 rows, one per channel, each holding the channel's
// values as the user edits them, and whether the row is marked as differing from its device copy
// (the channel's entry in the process-wide configuration). The rules are the core's
// (editing/channel_rules.h): commits correct the values, the columns that do not apply to the
// protocol are grey and read-only, a marked row shows the modified colour in its other cells.
// Column 0 (number and in-use mark) is grey and only its check mark changes.

#include <array>

#include "editing/channel_rules.h"
#include "protocol/records/device_records.h"
#include "ui/widgets/editable_list.h"

namespace trv::ui {

class CChannelTableModel : public CEditableListModel {
    Q_OBJECT
public:
    explicit CChannelTableModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant CellData(const QModelIndex& index, int role) const override;
    Qt::ItemFlags CellFlags(const QModelIndex& index) const override;
    // Text columns take the edited text, list columns the chosen value, the check columns a
    // check state; the row is re-marked against its device copy.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const CChanelData& Channel(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The row takes the channel; its colours follow its protocol; re-marked.
    void SetChannel(int row, const CChanelData& channel);
    // Every row's in-use (column 0) or archiving (column 1) flag; every row re-marked.
    void SetAllChecks(EChannelColumn column, bool checked);

    bool Marked(int row) const { return marked_[static_cast<std::size_t>(row)]; }
    // The row's mark against the configuration's device copy (a copy never read keeps the mark).
    void Remark(int row);
    void RemarkAll();

    // The device mode the protocol list offers its entries by.
    ENetworkMode Mode() const { return mode_; }
    void SetMode(ENetworkMode mode) { mode_ = mode; }
    // The device mode: protocols of every row changed by its rule, every row re-marked.
    void ApplyMode(ENetworkMode mode);

    // Headers and tooltips in the current language, and every cell text again.
    void ApplyTexts();

private:
    void ShowRowRules(int row);
    void RowChanged(int row);

    std::array<CChanelData, kChannelCount> rows_{};
    std::array<bool, kChannelCount> marked_{};
    ENetworkMode mode_ = ENetworkMode::Master;
};

}  // namespace trv::ui
