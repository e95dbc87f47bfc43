/*
 * Adapts an IResultGrid to Qt's table model. Every count, cell and header text is read from the
 * grid on each call, and title rows are drawn in bold.
 */
#include "ui/file_manager/result_grid_model.h"

#include <QFont>

#include "ui/shell/texts.h"

namespace trv::ui {

CResultGridModel::CResultGridModel(std::unique_ptr<IResultGrid> grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

int CResultGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent index has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(grid_->Rows());
}

int CResultGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_->Columns());
}

QVariant CResultGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // The first TitleRows() rows are bold; the other rows use the view's font.
    if (role == Qt::FontRole && static_cast<std::size_t>(index.row()) < grid_->TitleRows()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole) return {};
    return ToQString(grid_->Cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column())));
}

QVariant CResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections fall back to the base class
    // defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return ToQString(grid_->Header(static_cast<std::size_t>(section)));
}

}  // namespace trv::ui
