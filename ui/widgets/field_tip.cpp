#include "ui/widgets/field_tip.h"

#include <QToolTip>
#include <QWidget>

namespace trv::ui {

void ShowFieldTip(QWidget& field, const QString& title, const QString& text) {
    // Unbroken lines: a rich-text tip otherwise wraps its text into a narrow column.
    const QString tip = QStringLiteral("<p style='white-space:pre'><b>%1</b><br>%2</p>")
                            .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), tip, &field);
}

}  // namespace trv::ui
