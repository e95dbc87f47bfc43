#pragma once
// CPageTabs: the main window's tab pages, with every title whole and in sight. Titles that would
// not fit in one row within the width given (Russian titles beside the panel at the window's
// smallest width) are broken into two lines each, at the space nearest the middle, and the tabs
// grow to two lines of text; the whole title is also the tab's tooltip. No scroll buttons, no
// shortened titles.
//
// Keys that change the page from anywhere in the window (also from the panel beside the pages and
// from an open cell editor): Ctrl+Tab and Ctrl+PageDown the next page, Ctrl+Shift+Tab and
// Ctrl+PageUp the previous one (both wrap around), Alt+1 to Alt+9 the page of that number.

#include <QStringList>
#include <QTabWidget>

namespace trv::ui {

class CPageTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit CPageTabs(QWidget* parent);

    // Sets the titles of the tabs in order, in one row if they fit within room pixels, else in two
    // lines each.
    void SetTitles(const QStringList& titles, int room);

private:
    void AddPageKeys();
};

// A title on two lines, broken at the space nearest its middle; a single word stays as it is.
QString TwoLineTitle(const QString& title);

}  // namespace trv::ui
