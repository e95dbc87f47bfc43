#pragma once
// How a configurator field shows that it differs from the device: the modified colour.

#include <QColor>

class QWidget;

namespace trv::ui {

// The background of a field that differs from its device copy.
inline constexpr QColor kModifiedColour{255, 225, 225};

// Gives the field the modified colour (dark text on it, whatever the desktop's palette), or the
// normal colours back.
void SetModifiedMark(QWidget& field, bool marked);
bool HasModifiedMark(const QWidget& field);

}  // namespace trv::ui
