/*
 * Implements the grid's cell delegates. The base turns a left click or Space on a checkable,
 * enabled cell into a check-state toggle. The two editors build a line edit or a combo box, load
 * it from the model's edit value and write what it holds back through setData with Qt::EditRole.
 * The combo's entries are asked for again from the Items function each time an editor opens, per
 * index.
 */
#include "ui/widgets/list_editors.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

namespace trv::ui {

bool CListCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Cells that are not both checkable and enabled keep the default handling, including the
    // opening of editors.
    const bool checkable = (model->flags(index) & Qt::ItemIsUserCheckable) && (model->flags(index) & Qt::ItemIsEnabled);
    if (!checkable) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    bool toggle = false;
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            toggle = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Taken here so that a double click toggles twice instead of opening an editor.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
            break;
        }
        default:
            break;
    }
    // Returning false leaves other events, such as right-button releases and other keys, to the
    // view.
    if (!toggle) {
        return false;
    }
    // Anything but Qt::Checked toggles to Checked, so a partly checked cell becomes Checked and a
    // Checked one becomes Unchecked.
    const bool checked = model->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// ----- CLineEditor -----

CLineEditor::CLineEditor(SLineEditorKind kind, QObject* parent) : CListCellDelegate(parent), kind_(std::move(kind)) {}

QWidget* CLineEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Zero or a negative length keeps QLineEdit's default limit.
    if (kind_.maxLength > 0) {
        edit->setMaxLength(kind_.maxLength);
    }
    if (!kind_.pattern.isEmpty()) {
        // The validator is parented to the edit, so it is deleted together with the editor.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(kind_.pattern), edit));
    }
    if (!kind_.inputMask.isEmpty()) {
        edit->setInputMask(kind_.inputMask);
    }
    return edit;
}

void CLineEditor::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    edit->setText(index.data(Qt::EditRole).toString());
    // With the whole text selected, the first character typed replaces it instead of adding to it.
    edit->selectAll();
}

void CLineEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

// ----- CComboEditor -----

CComboEditor::CComboEditor(Items items, QObject* parent) : CListCellDelegate(parent), items_(std::move(items)) {}

QWidget* CComboEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* combo = new QComboBox(parent);
    for (const SComboItem& item : items_(index)) {
        combo->addItem(item.text, item.value);
    }
    return combo;
}

void CComboEditor::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // An edit value missing from the entries makes findData return -1, which leaves the combo with
    // no current entry.
    combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toInt()));
}

void CComboEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto* combo = static_cast<QComboBox*>(editor);
    // With no entry chosen nothing is written, so the cell keeps its value.
    if (combo->currentIndex() >= 0) {
        model->setData(index, combo->currentData(), Qt::EditRole);
    }
}

}  // namespace trv::ui
