// Deleting files and folders on the simulated device's card: whole trees, a folder that keeps a
// child the card cannot show, entries that must never be sent, a missing port, and cancellation.

#include "operations/delete_files_folders_device_operation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using test::kSimSlave;

// Tests deleting files and folders on the simulated device's card through
// CDeleteFilesFoldersDeviceOperation. Entry builds one listing row, with its card name taken from
// the text after the last backslash. The CardDeletion fixture puts the same tree on the card
// before each test. Its Delete helper runs one operation and checks that the reported progress
// agrees with the per-entry outcomes, which the tests then compare entry by entry. The last test
// builds its own session with no port and counts the status messages that session posts.
CFileFolderInfo Entry(const std::string& path, bool folder) {
    CFileFolderInfo e;
    e.kind = folder ? CFileFolderInfo::kFolder : CFileFolderInfo::kFile;
    e.fullPath = path;
    // rfind gives npos when there is no backslash, and npos + 1 wraps to 0, so "F.CSV" keeps its
    // whole text as its name.
    e.card.name = path.substr(path.rfind('\\') + 1);
    e.card.attributes = folder ? kFatDirectory : 0x20;
    return e;
}

class CardDeletion : public test::SessionOnSim {
protected:
    void SetUp() override {
        Start();
        card_ = Sim().CardDir();
        // Below A this makes the folders B, B/C and EMPTY; with the files added next, that is 3
        // files and 3 folders, the count the first test's request total rests on.
        for (const char* folder : {"A/B/C", "A/EMPTY", "K", "ARCH"})
            fs::create_directories(card_ / folder);
        for (const char* file :
             {"A/B/C/DEEP.CSV", "A/B/B.CSV", "A/A.CSV", "F.CSV", "G.CSV", "K/K.CSV", "ARCH/1.CSV"})
            std::ofstream(card_ / file) << file;
    }

    // cancelFirst calls Cancel before Run, as a window would before its worker starts. The total
    // must always match the number of outcomes, but done is checked only when Run returned true,
    // because a cancelled run may stop part way.
    std::vector<EDeleteOutcome> Delete(std::vector<CFileFolderInfo> entries,
                                       bool* returned = nullptr, bool cancelFirst = false) {
        CDeleteFilesFoldersDeviceOperation op(Session(), kSimSlave, std::move(entries));
        if (cancelFirst) op.Cancel();
        const bool result = op.Run(nullptr);
        if (returned) *returned = result;
        const SOperationProgress progress = op.Progress();
        EXPECT_EQ(progress.total, op.Outcomes().size());
        if (result) {
            EXPECT_EQ(progress.done, progress.total);
            EXPECT_EQ(progress.outcomes.size(), progress.total);
        }
        return op.Outcomes();
    }

    bool OnCard(const char* relative) const { return fs::exists(card_ / relative); }

    fs::path card_;
};

using Outcome = EDeleteOutcome;

TEST_F(CardDeletion, AFolderGoesWithItsWholeTreeAndFilesOneByOne) {
    bool returned = false;
    const auto outcomes = Delete({Entry("\\A", true), Entry("\\F.CSV", false)}, &returned);
    EXPECT_TRUE(returned);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Deleted, Outcome::Deleted}));
    EXPECT_FALSE(OnCard("A"));
    EXPECT_FALSE(OnCard("F.CSV"));
    // G.CSV and K stay, so only the listed entries are deleted.
    EXPECT_TRUE(OnCard("G.CSV"));
    EXPECT_TRUE(OnCard("K/K.CSV"));
    // One delete request each: 3 files and 3 folders below A, A itself, F.CSV.
    EXPECT_EQ(LogCount(" rx 10 47 05"), 8u);
}

TEST_F(CardDeletion, AFolderThatKeepsAChildStaysAndTheNextEntriesStillGo) {
    // The card cannot show a symbolic link: the folder cannot be emptied.
    fs::create_symlink("K.CSV", card_ / "K" / "LINK");
    // K keeps a child and fails, and the missing NONE.CSV fails too. ARCH and G.CSV, which come
    // after them, are still deleted, so one failure does not stop the rest.
    const auto outcomes = Delete({Entry("\\K", true), Entry("\\NONE.CSV", false),
                                  Entry("\\ARCH", true), Entry("\\G.CSV", false)});
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Failed, Outcome::Failed, Outcome::Deleted,
                                              Outcome::Deleted}));
    EXPECT_TRUE(OnCard("K"));
    EXPECT_FALSE(OnCard("K/K.CSV"));  // what could go, went
    EXPECT_FALSE(OnCard("ARCH"));
    EXPECT_FALSE(OnCard("G.CSV"));
}

TEST_F(CardDeletion, ParentRowsAndOddNamesAreNeverSent) {
    CFileFolderInfo parent = Entry("\\A\\..", true);
    parent.kind = CFileFolderInfo::kParent;
    // A parent row, "..", ".", the root, an empty path, a path without a leading backslash, and a
    // name holding a NUL are all refused. The length of 8 keeps the NUL and the X in the string.
    // The " rx " count of zero shows that none of them reached the device.
    const auto outcomes = Delete({parent, Entry("\\A\\..", true), Entry("\\A\\.", true),
                                  Entry("\\", true), Entry("", false), Entry("F.CSV", false),
                                  Entry(std::string("\\F.CSV\0X", 8), false)});
    for (Outcome o : outcomes) EXPECT_EQ(o, Outcome::Refused);
    EXPECT_EQ(LogCount(" rx "), 0u);
    EXPECT_TRUE(OnCard("A/A.CSV"));
    EXPECT_TRUE(OnCard("F.CSV"));
}

TEST_F(CardDeletion, ACancelBeforeTheRunDeletesNothing) {
    bool returned = true;
    // Run returns false and neither entry is tried, so the whole tree under A is still there.
    const auto outcomes = Delete({Entry("\\A", true), Entry("\\F.CSV", false)}, &returned, true);
    EXPECT_FALSE(returned);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::NotTried, Outcome::NotTried}));
    EXPECT_TRUE(OnCard("A/B/C/DEEP.CSV"));
    EXPECT_TRUE(OnCard("F.CSV"));
}

TEST(CardDeletionWithoutPort, NothingIsTriedAndTheMissingLinkIsReported) {
    CModBusHelper session;
    CNotifyReceiver status;
    session.SetNotifyWindows(status.Handle(), 0);
    CDeleteFilesFoldersDeviceOperation op(session, kSimSlave,
                                          {Entry("\\A", true), Entry("\\F.CSV", false)});
    // Run still returns true, but both entries are NotTried.
    EXPECT_TRUE(op.Run(nullptr));
    EXPECT_EQ(op.Outcomes(), (std::vector<Outcome>{Outcome::NotTried, Outcome::NotTried}));
    unsigned reports34 = 0;
    // Take drains the receiver's queue; each entry posts one WM_APP carrying the Uninitialized
    // code, so 2 entries give 2 reports.
    while (auto m = status.Take())
        if (m->message == WM_APP && m->wParam == ToCode(BusError::Uninitialized)) ++reports34;
    EXPECT_EQ(reports34, 2u);
}

}  // namespace
}  // namespace trv
