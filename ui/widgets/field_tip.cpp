#include "ui/widgets/field_tip.h"

#include <QToolTip>
#include <QWidget>

namespace trv::ui {

void ShowFieldTip(QWidget& field, const QString& title, const QString& text) {
    const QString tip = QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), tip, &field);
}

}  // namespace trv::ui
