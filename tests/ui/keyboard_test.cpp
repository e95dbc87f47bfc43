// The window driven by the keyboard alone: Tab and Shift+Tab reach every control of every page and
// of the panel beside them without a trap or a hidden stop, the page keys act from anywhere, the
// menus open by Alt and a letter or F10, a channel cell is edited by typing, and the file manager's
// panels, commands and questions answer to keys.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <set>

#include "editing/channel_rules.h"
#include "ui/configurator/channels_page.h"
#include "ui/configurator/communication_panel.h"
#include "ui/file_manager/card_panel.h"
#include "ui/file_manager/file_manager_page.h"
#include "ui/file_manager/pc_panel.h"
#include "ui/file_manager/signature_key_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sync_page.h"
#include "ui/widgets/editable_list.h"
#include "ui_test_support.h"

using trv::test::CWindowOnSim;
using trv::ui::CTRV340ConfiguratorDlg;

namespace {

QString Describe(const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    QString path;
    for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        path = QStringLiteral("%1(%2)/").arg(at->metaObject()->className(), at->objectName()) + path;
    return path;
}

// The window on the simulated device after its first Read all, shown and active.
struct SActiveWindow {
    CWindowOnSim on;
    CTRV340ConfiguratorDlg& window = on.Window();
    bool ready = false;

    SActiveWindow() {
        window.show();
        ready = on.Running() && trv::test::WaitForFirstReadAll(window);
        window.activateWindow();
        ready = ready && QTest::qWaitForWindowActive(&window);
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    // A key where the focus is. The offscreen platform makes no window active after a dialog
    // closes (a window manager gives the activation back to the window); the window is made active
    // again first, as the window manager would.
    void Activate() const {
        if (QApplication::activeWindow()) return;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        Activate();
        QTest::keyClick(Focus() ? Focus() : &window, key, modifiers);
    }
    // Types as a user does: each key goes where the focus is then.
    void Type(const QString& text) const {
        for (const QChar c : text) QTest::keyClick(Focus(), c.toLatin1());
    }
    template <class T>
    T* Named(QWidget* root, const char* name) const {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

// The stop Tab should find for a control: one radio button stands for the buttons beside it (the
// arrows move among them), and a grid for the editors of its cells.
const QWidget* StopOf(const QWidget* control) {
    if (qobject_cast<const QRadioButton*>(control)) return control->parentWidget();
    for (const QWidget* at = control->parentWidget(); at; at = at->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(at)) return at;
    return control;
}

// The controls a keyboard user must reach on the current page and on the panel beside it.
std::set<const QWidget*> ExpectedStops(const CTRV340ConfiguratorDlg& window) {
    std::set<const QWidget*> stops;
    for (QWidget* root : {window.Pages()->currentWidget(), static_cast<QWidget*>(window.CommunicationPanel())})
        for (const QWidget* control : root->findChildren<QWidget*>()) {
            const QWidget* parent = control->parentWidget();
            const bool partOfAnother = control->focusProxy() || qobject_cast<const QAbstractSpinBox*>(parent) ||
                                       qobject_cast<const QComboBox*>(parent) ||
                                       (parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()));
            if ((control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control->isVisible() &&
                control->isEnabled() && !partOfAnother)
                stops.insert(StopOf(control));
        }
    return stops;
}

// Calls act with the context menu as soon as one is open (a menu runs its own loop).
void WhenMenu(const std::function<void(QMenu&)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll->stop();
        poll->deleteLater();
        act(*menu);
    });
    poll->start();
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    // The window starts with the focus in the first page's grid (on the tab bar it would not
    // show), and keeps it there after the first Read all's progress window.
    void theFocusStartsInTheChannelTable() {
        SActiveWindow w;
        QVERIFY(w.ready);
        QCOMPARE(w.Focus(), w.Named<QWidget>(w.window.ChannelsPage(), "channelTable"));
    }

    // From the tab bar, Tab (and Shift+Tab) goes round every page: every enabled control of the
    // page and of the panel is reached, once (a grid is one stop, whatever the number of its
    // cells), each stop is a shown and enabled control of the window, and the round comes back to
    // the tab bar (no control keeps the focus for itself).
    void tabGoesRoundEveryPageAndReachesEveryControl_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("backwards");
        for (int page = 0; page < CTRV340ConfiguratorDlg::kPageCount; ++page)
            for (const bool backwards : {false, true})
                QTest::addRow("page %d%s", page, backwards ? " Shift+Tab" : "") << page << backwards;
    }
    void tabGoesRoundEveryPageAndReachesEveryControl() {
        QFETCH(int, page);
        QFETCH(bool, backwards);
        SActiveWindow w;
        QVERIFY(w.ready);
        w.window.Pages()->setCurrentIndex(page);
        QTabBar* bar = w.window.Pages()->tabBar();
        bar->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.Focus(), bar);
        const std::set<const QWidget*> expected = ExpectedStops(w.window);
        std::map<const QWidget*, int> reached;
        // A round passes each stop once; a control that keeps the focus runs past the bound.
        const std::size_t bound = 3 * w.window.findChildren<QWidget*>().size();
        for (std::size_t step = 0; step < bound; ++step) {
            if (backwards)
                w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                w.Key(Qt::Key_Tab);
            QWidget* focus = w.Focus();
            QVERIFY2(focus && focus->window() == &w.window, qPrintable(Describe(focus)));
            QVERIFY2(focus->isVisible() && focus->isEnabled(), qPrintable(Describe(focus)));
            if (focus == bar) break;
            // Once each, but for the fields of a date or a time, which Tab passes one by one.
            const QWidget* stop = StopOf(focus);
            QVERIFY2(++reached[stop] == 1 || qobject_cast<const QDateTimeEdit*>(stop), qPrintable("again: " + Describe(stop)));
        }
        QVERIFY2(w.Focus() == bar, qPrintable("the round did not come back: " + Describe(w.Focus())));
        for (const QWidget* stop : expected) QVERIFY2(reached.count(stop), qPrintable("not reached: " + Describe(stop)));
    }

    // One Tab goes on to the control that follows in the layout: from a grid to the page's buttons
    // below it, from the file choice of the synchronization page to its Apply button below it.
    void tabGoesOnInTheOrderOfTheLayout_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("channel table") << int(CTRV340ConfiguratorDlg::kChannelsPage) << "channelTable" << "channelsSave";
        QTest::newRow("current inputs") << int(CTRV340ConfiguratorDlg::kCurrentInputsPage) << "currentInputs" << "read";
        QTest::newRow("synchronization") << int(CTRV340ConfiguratorDlg::kSyncPage) << "files2" << "apply";
    }
    void tabGoesOnInTheOrderOfTheLayout() {
        QFETCH(int, page);
        QFETCH(QString, from);
        QFETCH(QString, to);
        SActiveWindow w;
        QVERIFY(w.ready);
        w.window.Pages()->setCurrentIndex(page);
        QWidget* start = w.window.Pages()->currentWidget()->findChild<QWidget*>(from);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.Focus(), start);
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.Focus()->objectName(), to);
    }

    // Tab into the panel, from above (the last control of a page) or from below (the port list),
    // lands on the connection kind that is chosen, where Space changes nothing; the arrows choose
    // the other kind, which then is the stop.
    void tabLandsOnTheChosenConnectionKind() {
        SActiveWindow w;
        QVERIFY(w.ready);
        auto* direct = w.Named<QRadioButton>(w.window.CommunicationPanel(), "direct");
        auto* modem = w.Named<QRadioButton>(w.window.CommunicationPanel(), "modem");
        QVERIFY(direct->isChecked());
        w.window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kSyncPage);
        QWidget* above = w.Named<QWidget>(w.window.SyncPage(), "apply");
        above->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.Focus(), above);
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.Focus(), direct);
        w.Key(Qt::Key_Space);
        QVERIFY(direct->isChecked());
        auto* port = w.Named<QWidget>(w.window.CommunicationPanel(), "port");
        port->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.Focus(), port);
        w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.Focus(), direct);
        w.Key(Qt::Key_Right);
        QTRY_VERIFY(modem->isChecked());
        QCOMPARE(w.Focus(), modem);
        above->setFocus(Qt::TabFocusReason);
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.Focus(), modem);
    }

    // The page keys act wherever the focus is in the window: in a grid, in an open cell editor, in
    // the panel beside the pages. A focus that was in the page left lands in the new page (the
    // file manager: its PC panel).
    void pageKeysChangeThePageFromAnywhere_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+PageDown in the channel table") << "channelTable" << int(Qt::Key_PageDown) << ctrl << 1 << "pcPanel";
        QTest::newRow("Ctrl+Tab in the channel table") << "channelTable" << int(Qt::Key_Tab) << ctrl << 1 << "pcPanel";
        QTest::newRow("Ctrl+Tab in a cell editor") << "cell editor" << int(Qt::Key_Tab) << ctrl << 1 << "pcPanel";
        QTest::newRow("Ctrl+PageUp wraps round") << "channelTable" << int(Qt::Key_PageUp) << ctrl << 5 << "synchronizationPage";
        QTest::newRow("Ctrl+Shift+Tab wraps round") << "channelTable" << int(Qt::Key_Backtab) << ctrlShift << 5 << "synchronizationPage";
        QTest::newRow("Ctrl+Tab in the panel") << "panel" << int(Qt::Key_Tab) << ctrl << 1 << "communicationPanel";
        QTest::newRow("Alt+4 in the panel") << "panel" << int(Qt::Key_4) << int(Qt::AltModifier) << 3 << "communicationPanel";
        QTest::newRow("Alt+5 in the channel table") << "channelTable" << int(Qt::Key_5) << int(Qt::AltModifier) << 4 << "currentInputsPage";
    }
    void pageKeysChangeThePageFromAnywhere() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(QString, focus);
        SActiveWindow w;
        QVERIFY(w.ready);
        auto* table = w.Named<trv::ui::CListCtrlEx>(w.window.ChannelsPage(), "channelTable");
        if (from == "panel") {
            w.Named<QLineEdit>(w.window.CommunicationPanel(), "address")->setFocus(Qt::TabFocusReason);
        } else {
            table->setFocus(Qt::TabFocusReason);
            if (from == "cell editor") QVERIFY(table->BeginEditing(0, static_cast<int>(trv::EChannelColumn::Name)));
        }
        QTRY_VERIFY(w.Focus() != nullptr);
        w.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(w.window.Pages()->currentIndex(), page);
        QVERIFY2(Describe(w.Focus()).contains("(" + focus + ")"), qPrintable(Describe(w.Focus())));
    }

    // Each menu opens by Alt and a letter of its title, in every language: the letters differ from
    // one another and from the Alt keys of the commands; F10 opens the first menu.
    void menusOpenByAltAndALetterOrF10_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Russian") << 1;
    }
    void menusOpenByAltAndALetterOrF10() {
        QFETCH(int, language);
        SActiveWindow w;
        QVERIFY(w.ready);
        w.window.SwitchLanguage(language);
        QSet<QString> letters{"r", "w", "u", "d"};
        const QList<QAction*> menus = w.window.menuBar()->actions();
        for (QAction* menu : menus) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(menu->text()));
            const QString letter = QKeySequence(mnemonic[0].key()).toString().toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(menu->text()));
            letters.insert(letter);
            if (mnemonic[0].key() > Qt::Key_Z) continue;  // a Cyrillic letter needs its keyboard layout
            QTest::keyClick(&w.window, mnemonic[0].key(), Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), menu->menu());
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }
        w.Key(Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), menus.first()->menu());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }

    // A channel's name is typed over in its cell and Enter keeps it; Escape leaves the cell as it
    // was; the focus stays in the grid, and the next Tab leaves it for the page's buttons.
    void channelCellIsEditedByTyping() {
        SActiveWindow w;
        QVERIFY(w.ready);
        auto* table = w.Named<trv::ui::CListCtrlEx>(w.window.ChannelsPage(), "channelTable");
        const QModelIndex name = table->model()->index(2, static_cast<int>(trv::EChannelColumn::Name));
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(name);
        w.Type("Pump");
        QTRY_VERIFY(table->Editor() != nullptr);
        w.Key(Qt::Key_Return);
        QTRY_VERIFY(table->Editor() == nullptr);
        QCOMPARE(name.data().toString(), QString("Pump"));
        QCOMPARE(w.Focus(), table);
        w.Type("X");
        QTRY_VERIFY(table->Editor() != nullptr);
        w.Key(Qt::Key_Escape);
        QTRY_VERIFY(table->Editor() == nullptr);
        QCOMPARE(name.data().toString(), QString("Pump"));
        QCOMPARE(w.Focus(), table);
        w.Key(Qt::Key_Tab);
        QVERIFY2(qobject_cast<QPushButton*>(w.Focus()) && w.window.ChannelsPage()->isAncestorOf(w.Focus()),
                 qPrintable(Describe(w.Focus())));
    }

    // The PC panel by keys: Enter opens the chosen folder, Backspace goes back up with the folder
    // left chosen; F7 asks for a name with the focus in its field (Escape asks no more, Enter
    // makes the folder); Delete asks first, and Escape deletes nothing; the archive tools are in
    // the panel's context menu (the Menu key), and the focus comes back to the panel after their
    // window.
    void fileManagerAnswersToKeys() {
        SActiveWindow w;
        QVERIFY(w.ready);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath("inner"));
        QFile csv(folder.filePath("day.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Time;Flow 1\r\n");
        csv.close();
        trv::ui::CFileManagerCtrl& page = *w.window.FileManager();
        trv::ui::CListPaneCtrl& pc = *page.PcPanel();
        w.window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kFileManagerPage);
        pc.Open(QDir(folder.path()).absolutePath().toStdString() + "/");
        pc.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w.window.focusWidget(), &pc);
        const QString top = page.PcPathLine();

        pc.SelectRow(pc.Model().RowOfName("inner"));
        w.Key(Qt::Key_Return);
        QTRY_VERIFY(page.PcPathLine().endsWith("/inner/"));
        w.Key(Qt::Key_Backspace);
        QTRY_COMPARE(page.PcPathLine(), top);
        QCOMPARE(pc.SelectedRows(), std::vector<int>{pc.Model().RowOfName("inner")});

        trv::test::WhenModal([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        w.Key(Qt::Key_F7);
        QVERIFY(!QDir(folder.filePath("new")).exists());
        QString typedInto;
        trv::test::WhenModal([&typedInto, &w](QWidget&) {
            typedInto = Describe(w.Focus());
            w.Type("new");
            w.Key(Qt::Key_Return);
        });
        w.Key(Qt::Key_F7);
        QTRY_VERIFY2(QDir(folder.filePath("new")).exists(), qPrintable(typedInto));
        QVERIFY2(typedInto.contains("QLineEdit"), qPrintable(typedInto));
        QTRY_COMPARE(w.window.focusWidget(), &pc);

        pc.SelectRow(pc.Model().RowOfName("inner"));
        trv::test::WhenModalIs<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        w.Key(Qt::Key_Delete);
        QVERIFY(QDir(folder.filePath("inner")).exists());
        QTRY_COMPARE(w.window.focusWidget(), &pc);

        pc.SelectRow(pc.Model().RowOfName("day.csv"));
        QAction* checkSign = page.Command(trv::ui::CFileManagerCtrl::kCheckSign);
        bool asked = false;
        trv::test::WhenModalIs<trv::ui::CDigitalSignatureCheckInputDlg>([&asked](auto& dialog) {
            asked = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QAction* chosen = nullptr;
        WhenMenu([checkSign, &chosen](QMenu& menu) {
            for (int step = 0; step < menu.actions().size() && menu.activeAction() != checkSign; ++step)
                QTest::keyClick(&menu, Qt::Key_Down);
            chosen = menu.activeAction();
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        w.Key(Qt::Key_Menu);
        QCOMPARE(chosen, checkSign);
        QTRY_VERIFY(asked);
        QTRY_COMPARE(w.window.focusWidget(), &pc);
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
