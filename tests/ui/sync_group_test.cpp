// The window's synchronization: the run on start in the background, shown and ended; a folder
// that cannot be made reported once with the periodic runs switched off; the file manager's pause
// and resume; and closing the window in the middle of a copy.

#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/application.h"
#include "settings/configuration.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sync_group.h"
#include "ui/shell/sync_window.h"
#include "ui/widgets/copy_progress_view.h"
#include "ui_test_support.h"

using trv::test::CWindowTestHome;
using trv::test::SimProcess;
using trv::ui::CSynchronizationGroup;
using trv::ui::CTRV340ConfiguratorDlg;
namespace fs = std::filesystem;

namespace {

// Reads the file whole as bytes; a file that cannot be opened gives an empty string, so a missing
// copy compares unequal and has size zero.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are made first. The fixed seed gives the same bytes on every run, and each 32-bit
// draw is cut to one char, so seeds 1 and 2 give the two card files different content.
void WriteRandom(const fs::path& path, std::size_t size, unsigned seed) {
    fs::create_directories(path.parent_path());
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A card, a device serving it, a local folder and settings that synchronize on start.
struct SyncSetup {
    // Members are built in declaration order: card, then sim, then home, then the window. The
    // lambda writes the card files into the temporary folder before the simulator starts on it,
    // and the settings take the simulator's terminal path. The start run is always on (on_start 1,
    // files 0); only background and periodical come from the arguments, as "1" or "0".
    explicit SyncSetup(std::vector<std::string> simArgs, const std::string& folder, bool periodical = false,
                       bool background = true)
        : sim([&] {
              // A 3000-byte file at the top and a 12000-byte one in a subfolder: the paced tests
              // stop the run inside the larger one.
              WriteRandom(card.path().toStdString() + "/A.CSV", 3000, 1);
              WriteRandom(card.path().toStdString() + "/ARCH/B.CSV", 12000, 2);
              return trv::test::SimOptions{.card = card.path().toStdString(), .args = std::move(simArgs)};
          }()),
          home("<config><com_port>" + sim.TerminalPath() + "</com_port><synchronization><on_start>1</on_start>"
               "<background>" + std::string(background ? "1" : "0") + "</background><periodical>" +
               std::string(periodical ? "1" : "0") +
               "</periodical><folder>" + folder + "</folder><files>0</files></synchronization></config>") {
        // Process objects start only once the settings file exists in the test's home.
        trv::StartProcessObjects();
        window = std::make_unique<CTRV340ConfiguratorDlg>();
        // The synchronization alone: the automatic Read all after the first answer (tested on
        // its own) would hold the test's waits in its progress windows while the run goes on.
        QObject::disconnect(window.get(), &CTRV340ConfiguratorDlg::ReadAllDue, nullptr, nullptr);
        // Ticks every 50 ms, so the 300 ms wait in the folder test spans about six ticks.
        Group().SetTickInterval(50);
    }
    CSynchronizationGroup& Group() { return *window->SyncGroup(); }
    fs::path Card() const { return card.path().toStdString(); }

    // Destruction runs in reverse order: the window goes first, then the home shuts the process
    // objects down, then the simulator, then the card folder.
    QTemporaryDir card;
    SimProcess sim;
    CWindowTestHome home;
    std::unique_ptr<CTRV340ConfiguratorDlg> window;
};

}  // namespace

class SyncGroupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { trv::test::PrepareWindowTests(); }

    void theRunOnStartCopiesTheCardInTheBackground() {
        QTemporaryDir local;
        SyncSetup s({}, local.path().toStdString());
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        // The group shows while the background run goes, and the test waits for the run to end and
        // the group to hide.
        QTRY_VERIFY_WITH_TIMEOUT(s.Group().isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.Group().Running(), 20000);
        QVERIFY(!s.Group().isVisible());
        const fs::path copy = local.path().toStdString();
        QCOMPARE(ReadAll(copy / "A.CSV"), ReadAll(s.Card() / "A.CSV"));
        QCOMPARE(ReadAll(copy / "ARCH" / "B.CSV"), ReadAll(s.Card() / "ARCH" / "B.CSV"));
        QVERIFY(s.Group().Controller().OnStartDone());
    }

    // With background off, the run goes in a modal copy window and the group itself stays hidden.
    void aRunNotInTheBackgroundShowsInACopyWindowThatClosesAtItsEnd() {
        QTemporaryDir local;
        SyncSetup s({}, local.path().toStdString(), false, false);
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.Group().Window() != nullptr, 5000);
        QVERIFY(s.Group().Window()->isModal());
        QVERIFY(!s.Group().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!s.Group().Running() && !s.Group().Window(), 20000);
        QVERIFY(!s.Group().isVisible());
        const fs::path copy = local.path().toStdString();
        QCOMPARE(ReadAll(copy / "ARCH" / "B.CSV"), ReadAll(s.Card() / "ARCH" / "B.CSV"));
    }

    void escapeInTheCopyWindowCancelsTheRunAndTheWindowWaitsForItsEnd() {
        QTemporaryDir local;
        // These simulator arguments slow the exchanges, so copying B.CSV takes long enough to be
        // cut off part way.
        SyncSetup s({"--pace", "--speed", "9600"}, local.path().toStdString(), false, false);
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.Group().Window() != nullptr, 5000);
        // A QPointer becomes null when the window is deleted, so the test can wait for the
        // deletion without keeping a dangling pointer.
        QPointer<trv::ui::CSynchronizationWindow> window = s.Group().Window();
        // Waiting for B.CSV in the status puts the cancel inside the larger file, after A.CSV is
        // done.
        QTRY_VERIFY_WITH_TIMEOUT(window->View().StatusText().contains("B.CSV"), 15000);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!s.Group().Running(), 5000);
        QTRY_VERIFY(window.isNull());
        QVERIFY(!s.Group().Controller().Interrupted());  // cancelled: no resume follows
        const fs::path partial = fs::path(local.path().toStdString()) / "ARCH" / "B.CSV";
        QVERIFY(ReadAll(partial).size() < ReadAll(s.Card() / "ARCH" / "B.CSV").size());
    }

    void aFolderThatCannotBeMadeIsReportedOnceAndStopsThePeriodicRuns() {
        // No folder can be created under /proc, so every attempt to make the local folder fails;
        // periodic runs are switched on.
        SyncSetup s({}, "/proc/no-such-folder/card", true);
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        // The report is found by its object name among the window's children.
        QTRY_VERIFY_WITH_TIMEOUT(s.window->findChild<QMessageBox*>("synchronizationFolderError"), 5000);
        QTest::qWait(300);  // more ticks: still one window
        QCOMPARE(s.window->findChildren<QMessageBox*>("synchronizationFolderError").size(), 1);
        // The failure switched the periodic runs off in the configuration itself.
        QVERIFY(!trv::GetConfiguration()->synchronization.periodical);
        QVERIFY(!s.Group().Running());
    }

    void aCopyOnTheCardPausesTheRunAndTheResumeFinishesIt() {
        QTemporaryDir local;
        SyncSetup s({"--pace", "--speed", "9600"}, local.path().toStdString());
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(s.Group().Running(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(fs::path(local.path().toStdString()) / "ARCH" / "B.CSV"), 15000);
        s.window->PauseSynchronization(1);  // a listing does not stop a copy
        QVERIFY(!s.Group().Controller().Interrupted());
        // With 0 the copy is interrupted and the controller records that a resume is due.
        s.window->PauseSynchronization(0);
        QVERIFY(s.Group().Controller().Interrupted());
        QTRY_VERIFY_WITH_TIMEOUT(!s.Group().Running(), 5000);
        const std::string card = ReadAll(s.Card() / "ARCH" / "B.CSV");
        const std::string partial = ReadAll(fs::path(local.path().toStdString()) / "ARCH" / "B.CSV");
        QVERIFY(partial.size() < card.size());
        // The interrupted copy holds the card file's first bytes in order, which is what lets the
        // resume finish it.
        QCOMPARE(card.substr(0, partial.size()), partial);

        s.window->ResumeSynchronization();
        // The resume starts the run at once, before the event loop turns.
        QVERIFY(s.Group().Running());
        // The long time-out allows for the paced line copying the rest of the 12000 bytes.
        QTRY_VERIFY_WITH_TIMEOUT(!s.Group().Running(), 60000);
        QCOMPARE(ReadAll(fs::path(local.path().toStdString()) / "ARCH" / "B.CSV"), card);
    }

    void closingDuringACopyJoinsTheRunAndKeepsAResumablePrefix() {
        QTemporaryDir local;
        SyncSetup s({"--pace", "--speed", "9600"}, local.path().toStdString());
        QVERIFY2(s.sim.Running(), s.sim.Error().c_str());
        s.window->show();
        const fs::path partialPath = fs::path(local.path().toStdString()) / "ARCH" / "B.CSV";
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(partialPath) && fs::file_size(partialPath) > 0, 15000);
        s.window->close();
        s.window.reset();  // cancels the run and waits for its thread
        // The run's thread has ended by now, so the local file no longer grows while it is
        // compared.
        const std::string card = ReadAll(s.Card() / "ARCH" / "B.CSV");
        const std::string partial = ReadAll(partialPath);
        QVERIFY(partial.size() < card.size());
        QCOMPARE(card.substr(0, partial.size()), partial);
    }
};

QTEST_MAIN(SyncGroupTest)
#include "sync_group_test.moc"
