#pragma once
// The error tip of a field: a bubble below the field with a bold title and the text, as the
// balloon tips of entry fields show a refused value.

#include <QString>

class QWidget;

namespace trv::ui {

void ShowFieldTip(QWidget& field, const QString& title, const QString& text);

}  // namespace trv::ui
