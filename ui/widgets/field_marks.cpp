/*
 * Paints a field in the modified colour with black text, or gives it back a default palette;
 * HasModifiedMark recognises a marked field by its base colour alone.
 */
#include "ui/widgets/field_marks.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

namespace trv::ui {

void SetModifiedMark(QWidget& field, bool marked) {
    // Check boxes and radio buttons show the colour behind their text as well.
    const bool button = qobject_cast<QAbstractButton*>(&field) != nullptr;
    if (button) field.setAutoFillBackground(marked);
    // A default-constructed QPalette holds the application's colours, so every marked role is
    // dropped at once.
    if (!marked) {
        field.setPalette(QPalette());
        return;
    }
    QPalette palette = field.palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, kModifiedColour);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(role, Qt::black);
    field.setPalette(palette);
}

// Only the Base role is compared; SetModifiedMark sets it together with the other roles.
bool HasModifiedMark(const QWidget& field) { return field.palette().color(QPalette::Base) == kModifiedColour; }

}  // namespace trv::ui
