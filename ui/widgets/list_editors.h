#pragma once
// The in-place editors of CListCtrlEx (editable_list.h), as item delegates a page sets per column,
// row or cell. Each hands the model what the editor holds through setData(Qt::EditRole): the text
// of a line edit, the value of the combo entry chosen. The model's commit rules decide what is
// stored.
//
//   CLineEditor    — a line edit; optional maximum length, a pattern the typed text must match
//                    (characters outside it cannot be typed) and an input mask (the masked hex field
//                    of register addresses: kHexFieldMask).
//   CComboEditor   — a drop-down list of (text, value) entries, given per cell when it opens (the
//                    protocols offered depend on the device mode); the model's Qt::EditRole value
//                    chooses the entry shown.
//
// CListCellDelegate, their base and the grid's default delegate, toggles a check cell by a click
// anywhere in the cell, not only on the check box.

#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace trv::ui {

class CListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

struct SLineEditorKind {
    int maxLength = 0;     // 0: the line edit's own limit
    QString pattern;       // regular expression the whole text must match; empty: any text
    QString inputMask;     // QLineEdit input mask; empty: none
};

// "0x" and four upper-case hexadecimal digits; the text of a partly filled field is shorter.
inline const QString kHexFieldMask = QStringLiteral("\\0\\x>HHHH");

class CLineEditor : public CListCellDelegate {
    Q_OBJECT
public:
    CLineEditor(SLineEditorKind kind, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    SLineEditorKind kind_;
};

struct SComboItem {
    QString text;
    int value = 0;
};

class CComboEditor : public CListCellDelegate {
    Q_OBJECT
public:
    using Items = std::function<std::vector<SComboItem>(const QModelIndex&)>;

    CComboEditor(Items items, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Items items_;
};

}  // namespace trv::ui
