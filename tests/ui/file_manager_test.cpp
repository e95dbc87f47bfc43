// The file manager page: the PC panel (rows, order, tool buttons, new folders, deletion and what
// it left), the card panel against the simulated device (browsing up and down, copying a folder
// to the PC with its questions, a locked local file, deleting on the card), the question windows'
// answers, and a listing while a synchronization runs.

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/application.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/file_manager/card_panel.h"
#include "ui/file_manager/file_manager_questions.h"
#include "ui/file_manager/file_manager_page.h"
#include "ui/file_manager/pc_panel.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sync_group.h"
#include "ui/shell/texts.h"
#include "ui_test_support.h"

using trv::CFileFolderInfo;
using trv::test::CWindowOnSim;
using trv::ui::CFileManagerCtrl;
using trv::ui::CFilePanelCtrl;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the missing parent folders first, so one call can write a nested card file such as
// LOG/DAY/D1.CSV; an existing file is overwritten.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The fixed seed gives the same bytes on every run, and different seeds give each card file its
// own content, so a copy that lands under the wrong name fails the byte comparison. The cast keeps
// the low 8 bits of each 32-bit draw.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Calls the handler once for every modal window that comes up (busy windows included) while it
// lives; the handler tells the windows apart by their object names and classes.
class CModalWatch {
public:
    // Polls every 10 ms rather than waiting for an event, because a modal window runs its own loop
    // and the test code stays blocked inside the call that opened it.
    explicit CModalWatch(std::function<void(QWidget&)> handler) : handler_(std::move(handler)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A window gone is forgotten: the next one may take its address.
            std::erase_if(seen_, [](const QPointer<QWidget>& w) { return w.isNull(); });
            // Each window reaches the handler once, however many polls see it open.
            if (!modal || std::find(seen_.begin(), seen_.end(), modal) != seen_.end()) return;
            seen_.push_back(modal);
            // Not from the poll itself: a window the handler opens in turn must still be seen.
            QTimer::singleShot(0, modal, [this, modal] { handler_(*modal); });
        });
        poll_.start(10);
    }

private:
    // Declared before poll_, so it is destroyed after poll_. The timer therefore stops before the
    // handler it calls goes away.
    std::function<void(QWidget&)> handler_;
    // QPointer entries turn null when their window is destroyed, which lets the poll drop them.
    std::vector<QPointer<QWidget>> seen_;
    QTimer poll_;
};

// A key as the user types it in the panel: the window is active again after a modal window
// closed, as a desktop makes it (the offscreen platform does not), so that shortcuts reach it.
void Type(QWidget& panel, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Without this, a key typed after a question window closed would go to no active window on the
    // offscreen platform.
    panel.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.window()));
    panel.setFocus();
    QTest::keyClick(&panel, key, modifiers);
}

// Clicks the button with the mouse, so the box closes through its own button handling and reports
// that button as its result.
void Click(QMessageBox& box, QMessageBox::StandardButton button) { QTest::mouseClick(box.button(button), Qt::LeftButton); }

// The window on a simulated device whose card holds a small tree, with the file manager shown.
class CPageOnSim {
public:
    // The model testers are attached before anything is listed, so every row change in both panels
    // during the test is checked, and any inconsistency shows up as a QtTest failure.
    CPageOnSim() {
        window_ = &setup_.Window();
        page_ = window_->FileManager();
        pcTester_ = std::make_unique<QAbstractItemModelTester>(&page_->PcPanel()->Model(),
                                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        cardTester_ = std::make_unique<QAbstractItemModelTester>(
            &page_->CardPanel()->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window_->show();
        window_->Pages()->setCurrentIndex(trv::ui::CTRV340ConfiguratorDlg::kFileManagerPage);
        window_->activateWindow();
        // Kept in a flag because a constructor cannot use QVERIFY. Each test checks it through
        // Running().
        active_ = QTest::qWaitForWindowActive(window_);
    }
    bool Running() const { return setup_.Running() && active_; }
    fs::path Card() { return setup_.Sim().CardDir(); }
    CFileManagerCtrl& Page() { return *page_; }
    trv::ui::CListPaneCtrl& Pc() { return *page_->PcPanel(); }
    trv::ui::CDeviceFilesListCtrl& CardPanel() { return *page_->CardPanel(); }
    trv::ui::CTRV340ConfiguratorDlg& Window() { return *window_; }

    // Selects the rows of these names in the panel alone, which gets the focus.
    static void Select(CFilePanelCtrl& panel, std::initializer_list<const char*> names) {
        // The focus goes to this panel, so the keys typed next act on it and not on the other
        // panel.
        panel.setFocus();
        // Only the named rows end up selected; nothing stays from an earlier call.
        panel.clearSelection();
        for (const char* name : names) {
            const int row = panel.Model().RowOfName(name);
            // A missing name fails the test but only returns from this helper.
            QVERIFY2(row >= 0, name);
            // Column 1 is used with the Rows flag, so the whole row is selected.
            panel.selectionModel()->select(panel.Model().index(row, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Lists the names in the model's row order, which is the order the panel shows after sorting.
    static std::vector<std::string> Names(const CFilePanelCtrl& panel) {
        std::vector<std::string> names;
        for (int row = 0; row < panel.Model().rowCount(); ++row) names.push_back(panel.Model().Entry(row).name);
        return names;
    }

private:
    // Declared first, so it is destroyed last, after the model testers have let go of the panels'
    // models.
    CWindowOnSim setup_;
    trv::ui::CTRV340ConfiguratorDlg* window_;
    CFileManagerCtrl* page_;
    std::unique_ptr<QAbstractItemModelTester> pcTester_;
    std::unique_ptr<QAbstractItemModelTester> cardTester_;
    bool active_ = false;
};

// One file at the root, a folder with a file, a nested folder with a file, and an empty folder.
// The sizes and seeds differ, so each file can be told apart by its bytes.
void FillCard(const fs::path& card) {
    WriteFile(card / "A.CSV", RandomBytes(500, 1));
    WriteFile(card / "LOG" / "L1.CSV", RandomBytes(2000, 2));
    WriteFile(card / "LOG" / "DAY" / "D1.CSV", RandomBytes(3000, 3));
    fs::create_directories(card / "LOG" / "EMPTY");
}

}  // namespace

class FileManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    // Each test builds its own window and simulator, so no state carries over from one test to the
    // next.
    void thePcPanelShowsRowsInItsOrderAndTheToolsFollowTheSelection() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        QTemporaryDir local;
        const fs::path folder = local.path().toStdString();
        // The sizes sit on either side of 1 KB: 1024 bytes shows as "1024 B", 1025 as "1 KB", and
        // 1536 as "1.50 KB" (1536 / 1024 = 1.5).
        WriteFile(folder / "report", std::string(1024, 'r'));
        WriteFile(folder / ".hidden", std::string(1025, 'h'));
        WriteFile(folder / "a.b.csv", std::string(1536, 'a'));
        WriteFile(folder / "B.CSV", std::string(10, 'b'));
        fs::create_directories(folder / "sub");
        s.Pc().Open(folder.string());
        QCOMPARE(s.Page().PcPathLine(), QString::fromStdString(folder.string() + "/"));
        QVERIFY(s.Page().PcSpaceLine().contains(trv::ui::Text("IDS_KBYTES_FREE")));

        const auto& model = s.Pc().Model();
        // The name splits at its last dot: "a.b.csv" gives "a.b" in column 1 and "csv" in column
        // 2. A leading dot, as in ".hidden", does not start an extension.
        const int abc = model.RowOfName("a.b.csv");
        QCOMPARE(model.index(abc, 1).data().toString(), QStringLiteral("a.b"));
        QCOMPARE(model.index(abc, 2).data().toString(), QStringLiteral("csv"));
        QCOMPARE(model.index(abc, 3).data().toString(), QStringLiteral("1.50 KB"));
        QCOMPARE(model.index(model.RowOfName(".hidden"), 1).data().toString(), QStringLiteral(".hidden"));
        QCOMPARE(model.index(model.RowOfName(".hidden"), 3).data().toString(), QStringLiteral("1 KB"));
        QCOMPARE(model.index(model.RowOfName("report"), 3).data().toString(), QStringLiteral("1024 B"));

        // Size, then size again: descending, the folders still first in name order.
        QHeaderView* header = s.Pc().horizontalHeader();
        // The first click sorts by the size column and the second reverses it. Each click lands 5
        // pixels inside section 3.
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        QCOMPARE(s.Pc().SortMode(), trv::kSortSize | trv::kSortDescending);
        // ".." comes first and the folder next; then the files by size, descending: 1536, 1025,
        // 1024, 10 bytes.
        QCOMPARE(CPageOnSim::Names(s.Pc()),
                 (std::vector<std::string>{"..", "sub", "a.b.csv", ".hidden", "report", "B.CSV"}));

        // Builds one digit per command, in the fixed order sign check, sign removal, merge,
        // extremes, range, so one comparison checks all five buttons.
        const auto tools = [&s] {
            QString states;
            for (auto command : {CFileManagerCtrl::kCheckSign, CFileManagerCtrl::kRemoveSign, CFileManagerCtrl::kMerge,
                                 CFileManagerCtrl::kExtremes, CFileManagerCtrl::kRange})
                states += s.Page().Command(command)->isEnabled() ? u'1' : u'0';
            return states;
        };
        CPageOnSim::Select(s.Pc(), {"a.b.csv", "B.CSV", "sub"});
        // A folder in the selection turns every tool off, even beside CSV files.
        QCOMPARE(tools(), QStringLiteral("00000"));
        CPageOnSim::Select(s.Pc(), {"a.b.csv", "B.CSV"});
        QCOMPARE(tools(), QStringLiteral("11111"));
        CPageOnSim::Select(s.Pc(), {"B.CSV"});
        // With a single CSV file, everything but the third tool (merge) is on.
        QCOMPARE(tools(), QStringLiteral("11011"));
        // The page hands out full paths of the selected CSV files, built from the panel's folder.
        QCOMPARE(s.Page().SelectedCsvFiles(), std::vector<std::string>{folder.string() + "/B.CSV"});
        QVERIFY(!s.Page().Command(CFileManagerCtrl::kCopy)->isEnabled());
        QVERIFY(s.Page().Command(CFileManagerCtrl::kCreateFolder)->isEnabled());

        // Opening a folder and going up selects the folder left.
        CPageOnSim::Select(s.Pc(), {"sub"});
        Type(s.Pc(), Qt::Key_Return);
        QCOMPARE(s.Pc().Folder(), folder.string() + "/sub/");
        CPageOnSim::Select(s.Pc(), {".."});
        Type(s.Pc(), Qt::Key_Return);
        QCOMPARE(s.Pc().Folder(), folder.string() + "/");
        // After going up, the row of the folder just left is the only selected one.
        QCOMPARE(s.Pc().SelectedRows(), std::vector<int>{s.Pc().Model().RowOfName("sub")});
    }

    void newFoldersTakeOnlyAcceptedNamesThatDoNotExist() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        QTemporaryDir local;
        const fs::path folder = local.path().toStdString();
        WriteFile(folder / "Taken", "x");
        s.Pc().Open(folder.string());
        s.Pc().setFocus();
        QStringList messages;
        // Counts the name dialogs, so the first gets the refused name and a later one gets the
        // taken name.
        int nameTries = 0;
        // The dialog refuses "New folder" and stays; then takes the name typed next.
        const auto typeAndOk = [](QWidget& dialog, const QString& name) {
            auto* field = dialog.findChild<QLineEdit*>();
            field->setText(name);
            QTest::keyClick(field, Qt::Key_Return);
        };
        QPointer<QWidget> createDialog;
        CModalWatch watch([&](QWidget& modal) {
            if (modal.objectName() == "createFolder") {
                createDialog = &modal;
                // Keeping the dialog's address lets the refused first name be followed by a new
                // name in the same, still open dialog.
                typeAndOk(modal, nameTries++ == 0 ? QStringLiteral("New folder") : QStringLiteral("Taken"));
            } else if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                messages << box->text();
                box->accept();
                // After the first message only: the retype is deferred, so it runs once the
                // message box's loop has ended and the name dialog is again the modal window.
                if (messages.size() == 1)
                    QTimer::singleShot(0, [&] { if (createDialog) typeAndOk(*createDialog, QStringLiteral("Archive_2016")); });
            }
        });
        // Returns only after the dialog's loop has ended, so the folder already exists when the
        // next line checks it.
        Type(s.Pc(), Qt::Key_F7);
        QVERIFY(fs::is_directory(folder / "Archive_2016"));
        QVERIFY(s.Pc().Model().RowOfName("Archive_2016") >= 0);
        s.Pc().setFocus();
        // The second dialog answers "Taken", which names an existing file, not a folder.
        Type(s.Pc(), Qt::Key_F7);  // "Taken" is a file's name
        // The refused name produces the first message; the existing name produces the second.
        QCOMPARE(messages, (QStringList{trv::ui::Text("IDS_INCORRECT_FOLDER_NAME"), trv::ui::Text("IDS_FOLDER_EXISTS")}));
        QVERIFY(fs::is_regular_file(folder / "Taken"));
    }

    void deletingOnThePcRemovesTheSelectionAndCountsWhatStayed() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        QTemporaryDir local, outside;
        const fs::path folder = local.path().toStdString();
        WriteFile(folder / "tree" / "deep" / "f.csv", "1");
        WriteFile(folder / "keep.csv", "2");
        WriteFile(fs::path(outside.path().toStdString()) / "target.csv", "3");
        // The link points outside the listed folder, to show that deleting it leaves what it
        // points to.
        fs::create_directory_symlink(outside.path().toStdString(), folder / "link");
        s.Pc().Open(folder.string());
        int confirmations = 0;
        CModalWatch watch([&confirmations](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal); box && box->objectName() == "confirmation") {
                ++confirmations;
                Click(*box, QMessageBox::Yes);
            }
        });
        // ".." is part of the selection but must survive. The real folder and the link must go.
        CPageOnSim::Select(s.Pc(), {"..", "tree", "link"});
        Type(s.Pc(), Qt::Key_Delete);
        QCOMPARE(CPageOnSim::Names(s.Pc()), (std::vector<std::string>{"..", "keep.csv"}));
        // The link was removed, not followed: the file in the folder it pointed to is still there.
        QVERIFY(fs::exists(fs::path(outside.path().toStdString()) / "target.csv"));
        // When everything selected was removed, the status line stays empty.
        QVERIFY(s.Page().StatusLine().isEmpty());

        // A file of /proc stays, even for root: the line counts it.
        s.Pc().Open("/proc/self/");
        CPageOnSim::Select(s.Pc(), {"status"});
        Type(s.Pc(), Qt::Key_F8);
        // One confirmation for Delete and one for F8; both keys ask before deleting.
        QCOMPARE(confirmations, 2);
        // The status line reports how many selected items stayed: here 1.
        QCOMPARE(s.Page().StatusLine(), QString::fromStdString(trv::FormatText(trv::Tr("IDS_DELETE_FAILED_COUNT"), 1u)));
    }

    void theShortcutsActOnlyWhileThePageIsShownAndTheDrivesOpenTheirFolders() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        QTemporaryDir local;
        s.Pc().Open(local.path().toStdString());
        int dialogs = 0;
        CModalWatch watch([&dialogs](QWidget& modal) {
            if (modal.objectName() != "createFolder") return;
            ++dialogs;
            static_cast<QDialog&>(modal).reject();
        });
        // Page 0 is not the file manager, so F7 typed there must open no name dialog.
        s.Window().Pages()->setCurrentIndex(0);
        s.Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.Window()));
        QTest::keyClick(&s.Window(), Qt::Key_F7);
        QCOMPARE(dialogs, 0);
        s.Window().Pages()->setCurrentIndex(trv::ui::CTRV340ConfiguratorDlg::kFileManagerPage);
        Type(s.Pc(), Qt::Key_F7);
        QCOMPARE(dialogs, 1);
        // Enabled by hand so the card panel can take the focus even before any device listing.
        s.CardPanel().setEnabled(true);
        Type(s.CardPanel(), Qt::Key_F7);  // only the PC side takes new folders
        QCOMPARE(dialogs, 1);

        // The first drive is the root. The second opens the home folder, shown with a trailing
        // slash.
        QList<QAction*> drives = s.Page().DriveBar()->actions();
        QVERIFY(drives.size() >= 2);
        QCOMPARE(drives.at(0)->text(), QStringLiteral("/"));
        drives.at(1)->trigger();
        QCOMPARE(QString::fromStdString(s.Pc().Folder()), QDir::homePath() + "/");
        drives.at(0)->trigger();
        QCOMPARE(s.Pc().Folder(), std::string("/"));

        // After a language switch, the command texts, the column titles and the free-space line
        // are read anew from the texts.
        s.Window().SwitchLanguage(1);
        QCOMPARE(s.Page().Command(CFileManagerCtrl::kRefresh)->text(), trv::ui::Text("IDS_TOOLBAR_REFRESH"));
        QCOMPARE(s.Pc().model()->headerData(1, Qt::Horizontal).toString(), trv::ui::Text("IDS_COLUMN_FILENAME"));
        QVERIFY(s.Page().PcSpaceLine().contains(trv::ui::Text("IDS_KBYTES_FROM")));
        s.Window().SwitchLanguage(0);
    }

    // Needs no device: the question windows are asked directly, with a plain widget as owner.
    void theQuestionWindowsGiveTheAnswerOfTheirButtons() {
        using trv::EExistingFileAnswer;
        using trv::ELocalErrorAnswer;
        trv::test::CWindowTestHome home;
        trv::StartProcessObjects();
        QWidget owner;
        trv::ui::CFileManagerQuestions questions(&owner);
        // Each button, found by its translated text, must give its own answer.
        const std::pair<const char*, EExistingFileAnswer> answers[] = {
            {"IDS_APPEND", EExistingFileAnswer::Append},   {"IDS_APPEND_ALL", EExistingFileAnswer::AppendAll},
            {"IDS_REWRITE", EExistingFileAnswer::Rewrite}, {"IDS_REWRITE_ALL", EExistingFileAnswer::RewriteAll},
            {"IDS_SKIP", EExistingFileAnswer::Skip},       {"IDS_SKIP_ALL", EExistingFileAnswer::SkipAll},
            {"IDS_CANCEL", EExistingFileAnswer::Cancel},
        };
        for (const auto& [key, answer] : answers) {
            QString text;
            trv::test::WhenModal([&text, key](QWidget& dialog) {
                text = dialog.findChild<QLabel*>()->text();
                trv::test::ClickButton(dialog, trv::ui::Text(key));
            });
            // The question names only the file, "DAY_13.CSV", without its folder.
            QCOMPARE(questions.AskExistingFile({"/tmp/folder/DAY_13.CSV", true}), answer);
            QCOMPARE(text, QString::fromStdString(trv::FormatText(trv::Tr("IDS_COPY_QUESTION"), "DAY_13.CSV")));
        }
        // Closing the window without a button counts as Cancel.
        trv::test::WhenModal([](QWidget& dialog) { dialog.close(); });
        QCOMPARE(questions.AskExistingFile({"/tmp/A.CSV", true}), EExistingFileAnswer::Cancel);

        // Each local-error answer comes from the matching standard button of the message box.
        const std::pair<QMessageBox::StandardButton, ELocalErrorAnswer> errors[] = {
            {QMessageBox::Abort, ELocalErrorAnswer::Abort},
            {QMessageBox::Retry, ELocalErrorAnswer::Retry},
            {QMessageBox::Ignore, ELocalErrorAnswer::Ignore},
        };
        for (const auto& [button, answer] : errors) {
            QString text;
            trv::test::WhenModal([&text, button](QWidget& modal) {
                auto& box = static_cast<QMessageBox&>(modal);
                text = box.text();
                Click(box, button);
            });
            QCOMPARE(questions.AskLocalError({"/tmp/A.CSV", trv::ELocalError::AccessDenied}), answer);
            // The access-denied text names the full path of the file.
            QCOMPARE(text, QString::fromStdString(trv::FormatText(trv::Tr("IDS_FILE_ACCESS_DENIED"), "/tmp/A.CSV")));
        }
    }

    void theCardIsBrowsedDownAndUp() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        FillCard(s.Card());
        // Before any listing, the path line shows only the device's root.
        QCOMPARE(s.Page().CardPathLine(), QStringLiteral("\\\\TRV-340\\"));
        // Waits up to 10 s for the card panel to be enabled before listing it.
        QTRY_VERIFY_WITH_TIMEOUT(s.CardPanel().isEnabled(), 10000);
        // Ctrl+R is typed in the PC panel yet lists the card too.
        Type(s.Pc(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(s.CardPanel().Model().RowOfName("LOG") >= 0);
        QVERIFY(s.CardPanel().Model().RowOfName("A.CSV") >= 0);
        QVERIFY(s.Page().CardSpaceShown());
        QVERIFY(s.Page().CardSpaceLine().contains(trv::ui::Text("IDS_KBYTES_FROM")));

        for (const char* folder : {"LOG", "DAY"}) {
            CPageOnSim::Select(s.CardPanel(), {folder});
            Type(s.CardPanel(), Qt::Key_Return);
        }
        // Card folders use backslashes and both start and end with one.
        QCOMPARE(s.CardPanel().Folder(), std::string("\\LOG\\DAY\\"));
        // The path line is the device prefix followed by the panel's folder.
        QCOMPARE(s.Page().CardPathLine(), QStringLiteral("\\\\TRV-340\\LOG\\DAY\\"));
        QVERIFY(s.CardPanel().Model().RowOfName("D1.CSV") >= 0);
        CPageOnSim::Select(s.CardPanel(), {".."});
        Type(s.CardPanel(), Qt::Key_Return);
        QCOMPARE(s.CardPanel().Folder(), std::string("\\LOG\\"));
        // Going up selects the row of the folder just left, as in the PC panel.
        QCOMPARE(s.CardPanel().SelectedRows(), std::vector<int>{s.CardPanel().Model().RowOfName("DAY")});
        CPageOnSim::Select(s.CardPanel(), {".."});
        Type(s.CardPanel(), Qt::Key_Return);
        QCOMPARE(s.CardPanel().Folder(), std::string("\\"));
        QCOMPARE(s.CardPanel().SelectedRows(), std::vector<int>{s.CardPanel().Model().RowOfName("LOG")});
    }

    void aCardFolderIsCopiedToThePcAndTheNextCopiesAsk() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        FillCard(s.Card());
        QTemporaryDir local;
        const fs::path folder = local.path().toStdString();
        s.Pc().Open(folder.string());
        QTRY_VERIFY_WITH_TIMEOUT(s.CardPanel().isEnabled(), 10000);
        // Lists the card now that the panel is enabled; the selection below needs its rows.
        s.Page().Refresh();

        int questions = 0;
        // The handler reads this through a reference, so changing it later changes the next
        // answers.
        const char* reply = "IDS_APPEND_ALL";
        CModalWatch watch([&](QWidget& modal) {
            if (!qobject_cast<trv::ui::CCopyFilesQuestionsDlg*>(&modal)) return;
            ++questions;
            trv::test::ClickButton(modal, trv::ui::Text(reply));
        });
        CPageOnSim::Select(s.CardPanel(), {"LOG"});
        // The PC folder is empty, so nothing is asked. The whole tree is copied, the empty folder
        // included.
        Type(s.CardPanel(), Qt::Key_F5);
        QCOMPARE(ReadAll(folder / "LOG" / "L1.CSV"), ReadAll(s.Card() / "LOG" / "L1.CSV"));
        QCOMPARE(ReadAll(folder / "LOG" / "DAY" / "D1.CSV"), ReadAll(s.Card() / "LOG" / "DAY" / "D1.CSV"));
        QVERIFY(fs::is_directory(folder / "LOG" / "EMPTY"));
        QVERIFY(s.Pc().Model().RowOfName("LOG") >= 0);
        QCOMPARE(questions, 0);

        // Both files now exist. The first question gets Append all, which covers the second file
        // too: 1 question.
        Type(s.CardPanel(), Qt::Key_F5);
        QCOMPARE(questions, 1);  // Append all answered the second file too
        reply = "IDS_SKIP";
        Type(s.CardPanel(), Qt::Key_F5);
        // Skip covers only the file it answers, so each of the two files asks: 1 + 2 = 3.
        QCOMPARE(questions, 3);  // a new copy asks again, for each file
    }

    void aLockedLocalFileIsRetriedAndIgnored() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        FillCard(s.Card());
        QTemporaryDir local;
        const fs::path folder = local.path().toStdString();
        WriteFile(folder / "A.CSV", "x");
        // An exclusive flock on the local A.CSV makes writing it fail until the descriptor is
        // closed.
        const int holder = open((folder / "A.CSV").c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0 && flock(holder, LOCK_EX) == 0);
        s.Pc().Open(folder.string());
        QTRY_VERIFY_WITH_TIMEOUT(s.CardPanel().isEnabled(), 10000);
        s.Page().Refresh();
        QStringList errors;
        CModalWatch watch([&](QWidget& modal) {
            // The existing-file question gets Rewrite, so the copy goes on to write into the
            // locked file.
            if (qobject_cast<trv::ui::CCopyFilesQuestionsDlg*>(&modal))
                trv::test::ClickButton(modal, trv::ui::Text("IDS_REWRITE"));
            if (modal.objectName() != "localFileError") return;
            auto& box = static_cast<QMessageBox&>(modal);
            errors << box.text();
            // Retry the first time; the lock still holds, so a second error comes, which is
            // ignored.
            Click(box, errors.size() == 1 ? QMessageBox::Retry : QMessageBox::Ignore);
        });
        CPageOnSim::Select(s.CardPanel(), {"A.CSV"});
        Type(s.CardPanel(), Qt::Key_F5);
        const QString sharing = QString::fromStdString(
            trv::FormatText(trv::Tr("IDS_FILE_SHARING_ERROR"), (folder / "A.CSV").string()));
        // Two identical sharing errors: the first attempt and the retry.
        QCOMPARE(errors, (QStringList{sharing, sharing}));
        // Ignore left the local file as it was.
        QCOMPARE(ReadAll(folder / "A.CSV"), std::string("x"));
        close(holder);
    }

    void deletingOnTheCardRemovesTheTreeAndListsTheRoot() {
        CPageOnSim s;
        QVERIFY2(s.Running(), "simulator");
        FillCard(s.Card());
        QTRY_VERIFY_WITH_TIMEOUT(s.CardPanel().isEnabled(), 10000);
        s.Page().Refresh();
        CPageOnSim::Select(s.CardPanel(), {"LOG"});
        // Going into LOG first shows that deleting from inside a folder lists the root afterwards.
        Type(s.CardPanel(), Qt::Key_Return);
        QCOMPARE(s.CardPanel().Folder(), std::string("\\LOG\\"));
        CModalWatch watch([](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal); box && box->objectName() == "confirmation")
                Click(*box, QMessageBox::Yes);
        });
        CPageOnSim::Select(s.CardPanel(), {"DAY", "L1.CSV"});
        Type(s.CardPanel(), Qt::Key_Delete);
        // The selected folder is removed with its contents; the unselected empty folder stays.
        QVERIFY(!fs::exists(s.Card() / "LOG" / "DAY"));
        QVERIFY(!fs::exists(s.Card() / "LOG" / "L1.CSV"));
        QVERIFY(fs::exists(s.Card() / "LOG" / "EMPTY"));
        // After deleting on the card, the panel lists the root, where LOG still appears.
        QCOMPARE(s.CardPanel().Folder(), std::string("\\"));
        QVERIFY(s.CardPanel().Model().RowOfName("LOG") >= 0);
    }

    void aCardListingDuringASynchronizationPausesAndResumesIt() {
        QTemporaryDir card, local;
        // A 12000-byte file in a folder gives the synchronization something to copy while the card
        // is listed.
        WriteFile(fs::path(card.path().toStdString()) / "ARCH" / "B.CSV", RandomBytes(12000, 4));
        trv::test::SimProcess sim({.card = card.path().toStdString(), .args = {"--pace", "--speed", "9600"}});
        QVERIFY2(sim.Running(), sim.Error().c_str());
        // The configuration points the port at the simulator's terminal and starts a
        // synchronization in the background at startup, into the temporary local folder.
        trv::test::CWindowTestHome home("<config><com_port>" + sim.TerminalPath() +
                                        "</com_port><synchronization><on_start>1</on_start><background>1</background>"
                                        "<folder>" + local.path().toStdString() + "</folder><files>0</files>"
                                        "</synchronization></config>");
        trv::StartProcessObjects();
        trv::ui::CTRV340ConfiguratorDlg window;
        // The synchronization alone: the automatic Read all would hold the waits below in its
        // progress windows while the run goes on.
        QObject::disconnect(&window, &trv::ui::CTRV340ConfiguratorDlg::ReadAllDue, nullptr, nullptr);
        // A 50 ms tick lets the synchronization group react quickly within the waits below.
        window.SyncGroup()->SetTickInterval(50);
        window.show();
        CFileManagerCtrl& page = *window.FileManager();
        // The listing must begin while the synchronization runs; otherwise there would be nothing
        // to pause.
        QTRY_VERIFY_WITH_TIMEOUT(window.SyncGroup()->Running(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(page.CardPanel()->isEnabled(), 10000);
        QSignalSpy paused(&page, &CFileManagerCtrl::SyncPauseRequested);
        QSignalSpy resumed(&page, &CFileManagerCtrl::SyncResumeRequested);
        // The listing finishes inside this call, so the signals are counted without waiting.
        page.CardPanel()->Open("\\");
        // One pause request, carrying 1 as its argument, and one resume request surround the
        // listing.
        QCOMPARE(paused.size(), 1);
        QCOMPARE(paused.front().front().toInt(), 1);
        QCOMPARE(resumed.size(), 1);
        QVERIFY(page.CardPanel()->Model().RowOfName("ARCH") >= 0);
        // Waits up to 60 s for the resumed synchronization to end.
        QTRY_VERIFY_WITH_TIMEOUT(!window.SyncGroup()->Running(), 60000);
        // The paused and resumed run still copies the file byte for byte.
        QCOMPARE(ReadAll(fs::path(local.path().toStdString()) / "ARCH" / "B.CSV"),
                 ReadAll(fs::path(card.path().toStdString()) / "ARCH" / "B.CSV"));
    }
};

QTEST_MAIN(FileManagerTest)
#include "file_manager_test.moc"
