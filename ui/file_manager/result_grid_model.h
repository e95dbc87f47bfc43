#pragma once
// CResultGridModel: a result table of an archive tool (operations/archive_result_texts.h) as a
// read-only table model; the texts are made when a view asks for them.

#include <QAbstractTableModel>
#include <memory>

#include "operations/archive_result_texts.h"

namespace trv::ui {

class CResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CResultGridModel(std::unique_ptr<IResultGrid> grid, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<IResultGrid> grid_;
};

}  // namespace trv::ui
