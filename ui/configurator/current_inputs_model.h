#pragma once
// CCurrentChannelsList's model: the four current inputs in the editable grid, one row each
// (number, measuring range, filter, minimum and maximum of the physical value). The commit rules
// are the core's (editing/current_input_fields.h); a committed row is announced so that the page
// re-marks it.

#include <array>

#include "protocol/records/device_records.h"
#include "protocol/records/table_records.h"
#include "ui/widgets/editable_list.h"

namespace trv::ui {

class CCurrentInputsModel : public CEditableListModel {
    Q_OBJECT
public:
    enum EColumn { Number, Range, Filter, MinPhysical, MaxPhysical, ColumnCount };
    using Inputs = std::array<CCurrentChannelData, kCurrentInputCount>;

    explicit CCurrentInputsModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant CellData(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Inputs& Rows() const { return rows_; }
    void SetRows(const Inputs& rows);
    // The headers, their tooltips and the range texts in the current language.
    void ApplyTexts();
    // Gives the editable cells of the row the modified colour, or the view's own.
    void MarkRow(int row, bool marked);
    bool RowMarked(int row) const;

Q_SIGNALS:
    // The user committed a cell of the row.
    void RowCommitted(int row);

private:
    Inputs rows_{};
};

}  // namespace trv::ui
