/*
 * Builds the About window: an icon on the left, the name, version and notice stacked beside it,
 * and an OK button below that accepts the dialog. The layout fixes the window at the size of its
 * contents.
 */
#include "ui/shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/shell/texts.h"

namespace trv::ui {

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(Text("IDS_ABOUTBOX"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/trv340.svg")).pixmap(64, 64));
    // The name is HTML-escaped because the label shows the bold markup as rich text, and a '<' or
    // '&' in a translation would otherwise be taken as markup.
    auto* name = new QLabel(QStringLiteral("<b>%1</b>").arg(Text("IDS_APPLICATION_NAME").toHtmlEscaped()), this);
    // The version text comes from the TRV340_VERSION macro, which is fixed at build time.
    auto* version = new QLabel(QStringLiteral("%1: %2").arg(Text("IDS_VERSION"), QStringLiteral(TRV340_VERSION)), this);
    auto* notice = new QLabel(QStringLiteral("© 2026 Norvix"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(notice);
    auto* top = new QHBoxLayout;
    // The icon is aligned to the top so it stays level with the name when the text column is
    // taller.
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace trv::ui
