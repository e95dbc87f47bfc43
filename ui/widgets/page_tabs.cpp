#include "ui/widgets/page_tabs.h"

#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <cstdlib>

namespace trv::ui {
namespace {

// A tab bar whose tabs are as tall as their titles' lines (the stock bar allows one line).
class CLinesTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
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
}

void CPageTabs::SetTitles(const QStringList& titles, int room) {
    const int space = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabBar());
    int needed = 0;
    for (const QString& title : titles) needed += tabBar()->fontMetrics().horizontalAdvance(title) + space;
    for (int tab = 0; tab < std::min<int>(count(), titles.size()); ++tab) {
        setTabText(tab, needed <= room ? titles[tab] : TwoLineTitle(titles[tab]));
        setTabToolTip(tab, titles[tab]);
    }
}

}  // namespace trv::ui
