/*
 * Holds a panel's rows together with their display texts, which are made once per SetRows in a
 * vector of the same order, so data() only looks texts up. Sort moves both vectors by the same
 * permutation from PanelOrder and remaps the persistent indexes, so selections follow their rows.
 * Header texts come from one text key per column.
 */
#include "ui/file_manager/file_list_model.h"

#include <array>
#include <string_view>

#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

// Indexed by EColumn; the image column's empty key is never looked up, because headerData returns
// nothing for that column.
constexpr std::array<std::string_view, CFileListModel::kColumnCount> kHeaderKeys = {
    "", "IDS_COLUMN_FILENAME", "IDS_COLUMN_EXTENSION", "IDS_COLUMN_SIZE", "IDS_COLUMN_CREATEDATE"};

}  // namespace

CFileListModel::CFileListModel(QObject* parent)
    : QAbstractTableModel(parent),
      fileIcon_(QStringLiteral(":/icons/file.svg")),
      folderIcon_(QStringLiteral(":/icons/folder.svg")) {}

void CFileListModel::SetRows(std::vector<SPanelEntry> rows) {
    // The reset tells views that every index, the selection included, is gone.
    beginResetModel();
    rows_ = std::move(rows);
    texts_.clear();
    texts_.reserve(rows_.size());
    for (const SPanelEntry& entry : rows_) texts_.push_back(RowTexts(entry));
    endResetModel();
}

int CFileListModel::RowOfName(const std::string& name) const {
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].name == name) return static_cast<int>(row);
    return -1;
}

void CFileListModel::Sort(std::uint32_t mode) {
    // order[i] is the old row that goes to position i.
    const std::vector<std::size_t> order = PanelOrder(rows_, mode);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each old row goes, for the persistent indexes (selection, current row).
    std::vector<int> newRowOf(rows_.size());
    std::vector<SPanelEntry> rows;
    std::vector<SPanelRowTexts> texts;
    rows.reserve(rows_.size());
    texts.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Inverts the permutation: with order {2, 0, 1}, newRowOf becomes {1, 2, 0}, so an item
        // selected on old row 0 ends up on row 1.
        newRowOf[order[i]] = static_cast<int>(i);
        rows.push_back(std::move(rows_[order[i]]));
        texts.push_back(std::move(texts_[order[i]]));
    }
    rows_ = std::move(rows);
    texts_ = std::move(texts);
    // Read after the swap, the persistent indexes still carry the old row numbers, which newRowOf
    // maps to the new ones.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(index.isValid() ? createIndex(newRowOf[static_cast<std::size_t>(index.row())], index.column())
                                        : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// kName to kDate covers every column that has a header text.
void CFileListModel::ApplyTexts() { Q_EMIT headerDataChanged(Qt::Horizontal, kName, kDate); }

int CFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CFileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // Any kind other than kFile gets the folder icon.
    if (role == Qt::DecorationRole && index.column() == kImage)
        return rows_[row].kind == CFileFolderInfo::kFile ? fileIcon_ : folderIcon_;
    if (role != Qt::DisplayRole) return {};
    const SPanelRowTexts& texts = texts_[row];
    switch (index.column()) {
        case kName: return ToQString(texts.name);
        case kExtension: return ToQString(texts.extension);
        case kSize: return ToQString(texts.size);
        case kDate: return ToQString(texts.date);
        default: return {};
    }
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section <= kImage || section >= kColumnCount)
        return {};
    return Text(kHeaderKeys[static_cast<std::size_t>(section)]);
}

}  // namespace trv::ui
