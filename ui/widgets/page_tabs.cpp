/*
 * Builds the main window's tab widget so that each title stays whole. SetTitles measures all the
 * given titles on one row against the room passed in and, if they don't fit, breaks every tab's
 * title with TwoLineTitle. The private tab bar then makes those tabs wide enough for the longest
 * line and tall enough for every line. The constructor installs that bar and adds window-wide
 * shortcuts that switch pages.
 */
#include "ui/widgets/page_tabs.h"

#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace trv::ui {
namespace {

// A tab bar whose tabs are as tall as their titles' lines (the stock bar allows one line).
class CLinesTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Single-line titles keep the stock size. Otherwise the width becomes the widest line plus the
    // style's horizontal tab spacing, and the height grows by one line spacing for each extra
    // line.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        const QStringList lines = tabText(index).split(QLatin1Char('\n'));
        if (lines.size() < 2) return size;
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        size.setWidth(widest + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this));
        size.setHeight(size.height() + (lines.size() - 1) * fontMetrics().lineSpacing());
        return size;
    }
};

}  // namespace

QString TwoLineTitle(const QString& title) {
    const auto middle = title.size() / 2;
    qsizetype best = -1;
    // Checks every space and keeps the one nearest the middle; on a tie the earlier space wins.
    // Example: "Archive of channels" has size 19 and middle 9, with spaces at 7 and 10; the
    // distances are 2 and 1, so the break goes at 10.
    for (qsizetype at = title.indexOf(QLatin1Char(' ')); at >= 0; at = title.indexOf(QLatin1Char(' '), at + 1))
        if (best < 0 || std::abs(at - middle) < std::abs(best - middle)) best = at;
    if (best < 0) return title;
    QString lines = title;
    lines[best] = QLatin1Char('\n');
    return lines;
}

CPageTabs::CPageTabs(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new CLinesTabBar(this));
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    AddPageKeys();
}

void CPageTabs::AddPageKeys() {
    const auto add = [this](QKeyCombination key, const std::function<int()>& page) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            // The guard against zero tabs runs before page() is called, so the modulo below never
            // divides by zero.
            if (count() > 0) setCurrentIndex(page());
        });
    };
    const auto next = [this] { return (currentIndex() + 1) % count(); };
    // Adding count() before subtracting keeps the result non-negative: with 3 tabs at index 0,
    // this gives (0+3-1)%3 = 2.
    const auto previous = [this] { return (currentIndex() + count() - 1) % count(); };
    add(Qt::CTRL | Qt::Key_Tab, next);
    add(Qt::CTRL | Qt::Key_PageDown, next);
    // Shift+Tab arrives as Backtab, with or without the Shift modifier.
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, previous);
    add(Qt::CTRL | Qt::Key_Backtab, previous);
    add(Qt::CTRL | Qt::Key_PageUp, previous);
    for (int n = 0; n < 9; ++n)
        add(Qt::ALT | Qt::Key(Qt::Key_1 + n), [this, n] { return n < count() ? n : currentIndex(); });
}

void CPageTabs::SetTitles(const QStringList& titles, int room) {
    const int space = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabBar());
    int needed = 0;
    // The sum covers every given title, so all tabs are set to one row or all to two lines
    // together. Only the first min(count, titles) tabs are updated.
    for (const QString& title : titles) needed += tabBar()->fontMetrics().horizontalAdvance(title) + space;
    for (int tab = 0; tab < std::min<int>(count(), titles.size()); ++tab) {
        setTabText(tab, needed <= room ? titles[tab] : TwoLineTitle(titles[tab]));
        setTabToolTip(tab, titles[tab]);
    }
}

}  // namespace trv::ui
