#pragma once
// CFileListModel: the rows of one file manager panel (PC or card) in five columns: the image,
// name, extension, size and date. The texts and the order are the core's panel rules
// (operations/file_panel_rules.h); the model keeps the rows and shows them.

#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <vector>

#include "operations/file_panel_rules.h"

namespace trv::ui {

class CFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum EColumn { kImage = 0, kName, kExtension, kSize, kDate, kColumnCount };

    explicit CFileListModel(QObject* parent = nullptr);

    // Replaces every row (a new listing).
    void SetRows(std::vector<SPanelEntry> rows);
    void Clear() { SetRows({}); }
    const SPanelEntry& Entry(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The first row with the name, or -1.
    int RowOfName(const std::string& name) const;

    // Puts the rows in the order of the sort mode; selections and the current row follow them.
    void Sort(std::uint32_t mode);
    // The header texts are read again (a language change).
    void ApplyTexts();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SPanelEntry> rows_;
    std::vector<SPanelRowTexts> texts_;  // made once per listing: 10,000 rows repaint often
    QIcon fileIcon_;
    QIcon folderIcon_;
};

}  // namespace trv::ui
