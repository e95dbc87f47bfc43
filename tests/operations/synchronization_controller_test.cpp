/*
 * Tests the synchronization controller against a fake card whose reads can be held until the test
 * releases them. Each test marks the connection as started and sets a target folder under a
 * per-process temporary directory. It places two files on the card and routes the controller's
 * end-of-run callback to an event. A run begins with Start or Tick and is waited on through that
 * event, then closed with Finish, which returns whether the run succeeded. Pause, Resume and
 * Cancel are exercised while a read is held at the gate.
 */
#include "operations/synchronization_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fake_card.h"
#include "settings/configuration.h"

namespace trv {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A card whose reads wait until the test lets them go, so a run can be caught mid-way.
class GatedCard : public test::CFakeCard {
public:
    SCardCopyResult ReadFileInto(const std::string& path, std::uint64_t offset, const SFileInfo& e,
                                 int fd, bool holdSession,
                                 const std::function<void(std::uint64_t)>& onChunk,
                                 CEvent& stop) override {
        // Tells the test that a read has begun, so it can pause or cancel at a known point before
        // any file is finished.
        reading.Set();
        const CEvent* events[] = {&release, &stop};
        // The wait has no time limit and ends when either release or the copy's own stop event is
        // set, so a pause or cancel frees the read even if the test never releases it.
        WaitForAnyEvent(events, -1ms);
        return CFakeCard::ReadFileInto(path, offset, e, fd, holdSession, onChunk, stop);
    }
    CEvent reading, release;
};

class SynchronizationControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the folder is cleared first so
        // nothing left from before affects the run.
        dir_ = fs::temp_directory_path() / ("trv-sync-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        config_.ConnectionStarted = true;
        config_.synchronization.folder = (dir_ / "sync").string();
        card_.PutFile("\\a.csv", "alpha");
        card_.PutFile("\\D\\b.csv", "beta");
        // finished_ may be set from the thread that ends the run; WaitAndFinish resets it so a
        // later run in the same test can be waited on again.
        controller_.onFinished = [this](bool) { finished_.Set(); };
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Waits for the end of the run and takes it as the owner does.
    bool WaitAndFinish() {
        // Finish is called only after the end callback, and its result is the run's success, false
        // after a pause or cancel.
        EXPECT_TRUE(finished_.Wait(20s));
        finished_.Reset();
        return controller_.Finish();
    }

    fs::path dir_;
    CConfigurationData config_;
    GatedCard card_;
    // Declared after config_ and card_ because members are built in declaration order, and the
    // controller is constructed from both.
    CSynchronizationController controller_{config_, card_};
    CEvent finished_;
};

TEST_F(SynchronizationControllerTest, RefusesWhileTheCommunicationIsStopped) {
    config_.ConnectionStarted = false;
    EXPECT_FALSE(controller_.Start(config_.synchronization.folder, 0, true, false));
    EXPECT_FALSE(controller_.IsRunning());
}

TEST_F(SynchronizationControllerTest, RunMirrorsTheCardAndEndsOnce) {
    card_.release.Set();
    ASSERT_TRUE(controller_.Start(config_.synchronization.folder, 0, true, false));
    // A second Start while the first run is still going is refused.
    EXPECT_FALSE(controller_.Start(config_.synchronization.folder, 0, true, false)) << "one at a time";
    EXPECT_TRUE(WaitAndFinish());
    EXPECT_TRUE(fs::exists(dir_ / "sync" / "D" / "b.csv"));
    EXPECT_TRUE(controller_.Operation()->Summary().AllComplete());
    EXPECT_FALSE(controller_.IsRunning());
    // One entry per read, and SetUp put two files on the card, so the vector has two elements.
    EXPECT_EQ(card_.heldReads, std::vector<bool>(2, false))
        << "the synchronization leaves the device free between the chunks of a file";
}

// A path below a regular file can never become a folder, so Start fails, calls onFolderError and
// clears the periodical flag in the configuration.
TEST_F(SynchronizationControllerTest, FolderThatCannotBeMadeSwitchesThePeriodicRunOff) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    config_.synchronization.periodical = true;
    bool told = false;
    controller_.onFolderError = [&] { told = true; };
    EXPECT_FALSE(controller_.Start((dir_ / "file" / "sub").string(), 0, true, false));
    EXPECT_TRUE(told);
    EXPECT_FALSE(config_.synchronization.periodical);
    EXPECT_TRUE(controller_.OnStartDone());
    // An empty folder text is refused as well.
    EXPECT_FALSE(controller_.Start("", 0, true, false));
}

TEST_F(SynchronizationControllerTest, SchedulerRunsOnStartOnceThenEveryPeriod) {
    card_.release.Set();
    config_.synchronization.on_start = true;
    config_.synchronization.periodical = true;
    config_.synchronization.period = 0.001f;  // 3.6 s: the fourth tick after the on-start run
    controller_.Tick();
    ASSERT_TRUE(controller_.IsRunning()) << "the run on start";
    WaitAndFinish();
    // The three ticks after the on-start run must leave the controller idle, and the one after
    // them must start the periodic run.
    for (int i = 0; i < 3; ++i) {
        controller_.Tick();
        EXPECT_FALSE(controller_.IsRunning()) << "tick " << i;
    }
    controller_.Tick();
    EXPECT_TRUE(controller_.IsRunning()) << "the periodic run";
    WaitAndFinish();
}

TEST_F(SynchronizationControllerTest, ListingPauseSparesACopyButACopyPauseInterruptsAndResumes) {
    ASSERT_TRUE(controller_.Start(config_.synchronization.folder, 0, true, false));
    ASSERT_TRUE(card_.reading.Wait(20s));
    // Pause(1) during a held copy leaves the run going, while Pause(0) interrupts it.
    controller_.Pause(1);
    EXPECT_FALSE(controller_.Interrupted()) << "a card listing does not stop a copy";
    controller_.Pause(0);
    EXPECT_TRUE(controller_.Interrupted());
    // The interrupted run still ends through onFinished, and Finish reports it as not successful.
    EXPECT_FALSE(WaitAndFinish());
    // Release is set before Resume so that the resumed run's reads pass the gate and the run can
    // complete.
    card_.release.Set();
    controller_.Resume();
    EXPECT_FALSE(controller_.Interrupted());
    ASSERT_TRUE(controller_.IsRunning());
    EXPECT_TRUE(WaitAndFinish());
    EXPECT_TRUE(controller_.Operation()->Summary().AllComplete());
}

TEST_F(SynchronizationControllerTest, CancelEndsTheRunWithoutAResume) {
    ASSERT_TRUE(controller_.Start(config_.synchronization.folder, 0, true, false));
    ASSERT_TRUE(card_.reading.Wait(20s));
    // Cancel comes while a read is held, and the stop event frees that read.
    controller_.Cancel();
    EXPECT_FALSE(WaitAndFinish());
    // After a cancel, Resume starts no new run.
    controller_.Resume();
    EXPECT_FALSE(controller_.IsRunning());
}

}  // namespace
}  // namespace trv
