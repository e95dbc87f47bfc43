#pragma once
// CFilePanelCtrl: one panel of the file manager, a list of rows with several selectable at once,
// whole rows selected. A click on a column header sorts by that column (again on the same
// column: the other direction); a double click on a folder or ".." row, or Enter with exactly one
// such row selected, opens it; Backspace opens the ".." row (the folder above); the Menu key and
// Shift+F10 open the panel's context menu at the current row. The PC panel and
// the card panel say what opening means.

#include <QTableView>
#include <cstdint>
#include <string>
#include <vector>

#include "operations/file_panel_rules.h"
#include "ui/file_manager/file_list_model.h"

namespace trv::ui {

class CFilePanelCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CFilePanelCtrl(QWidget* parent = nullptr);

    CFileListModel& Model() const { return *model_; }
    std::uint32_t SortMode() const { return sortMode_; }
    // Puts the rows in the panel's order; the selection follows them.
    void SortRows();
    // The selected rows, in list order.
    std::vector<int> SelectedRows() const;
    // Selects this row alone and makes it the current one.
    void SelectRow(int row);
    void ApplyTexts();

Q_SIGNALS:
    void FocusEntered();
    // The rows or their selection changed.
    void RowsChanged();

protected:
    // Opens the folder of a folder or ".." row.
    virtual void OpenFolderRow(int row) = 0;

    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenRow(int row);
    void OnHeaderClicked(int column);
    void FitColumns();

    CFileListModel* model_;
    std::uint32_t sortMode_ = kSortName;
};

}  // namespace trv::ui
