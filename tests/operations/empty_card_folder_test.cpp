// An empty card folder against the simulated device, through every way the program lists one:
// the session's listing, the window's device request, and the card copy of the synchronization.
// Each must take an empty folder for what it is, not for a listing cut short. (The command line's
// `ls` is run as a process in tests/app.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "operations/copy_files_folders_operation.h"
#include "operations/device_card_files.h"
#include "operations/device_operation.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/session_operations.h"
#include "tests/protocol/sim_session.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using test::kSimSlave;

// The names a listing gives, without the folder's own "..".
std::vector<std::string> Names(const std::vector<SFileInfo>& entries) {
    std::vector<std::string> names;
    for (const SFileInfo& entry : entries)
        if (entry.name != "..") names.push_back(entry.name);
    return names;
}

struct SEmptyFolder {
    const char* what;
    const char* cardFolder;  // made on the card when not the root
};

// The root of an empty card answers "no files"; an empty subfolder lists its "." and "..". In
// this order: the card stays empty until the second case makes its folder.
const SEmptyFolder kEmptyFolders[] = {
    {"the root of an empty card", "\\"},
    {"an empty subfolder", "\\EMPTY"},
};

class EmptyCardFolder : public test::SessionOnSim {
protected:
    void SetUp() override {
        Start();
        local_ = fs::path(Sim().WorkDir()) / "local";
        fs::create_directories(local_);
    }

    void MakeOnCard(const SEmptyFolder& folder) {
        if (std::string(folder.cardFolder) != "\\")
            fs::create_directories(fs::path(Sim().CardDir()) / (folder.cardFolder + 1));
    }

    fs::path local_;
};

TEST_F(EmptyCardFolder, ListsAsEmptyThroughTheSession) {
    for (const SEmptyFolder& folder : kEmptyFolders) {
        MakeOnCard(folder);
        const auto entries = GetDirectoryListing(Session(), kSimSlave,
                                                 CardListingMask(folder.cardFolder), true, nullptr);
        EXPECT_TRUE(Names(entries).empty()) << folder.what;
        EXPECT_TRUE(ListingEndedNormally(Session().LastBusError()))
            << folder.what << ": " << ToCode(Session().LastBusError());
    }
}

TEST_F(EmptyCardFolder, ListsAsEmptyThroughTheDeviceRequest) {
    for (const SEmptyFolder& folder : kEmptyFolders) {
        MakeOnCard(folder);
        CDeviceOperation op(Session(), MakeDeviceRequest<EDeviceRequestType::GetDirectoryListing>(
                                           kSimSlave, CardListingMask(folder.cardFolder)));
        EXPECT_TRUE(op.Run(nullptr)) << folder.what;
        const SDeviceRequest& r = op.Request();
        EXPECT_FALSE(r.failed) << folder.what << ": " << ToCode(r.busError);
        const auto* entries = ResultOf<EDeviceRequestType::GetDirectoryListing>(r);
        ASSERT_NE(entries, nullptr) << folder.what;
        EXPECT_TRUE(Names(*entries).empty()) << folder.what;
    }
}

TEST_F(EmptyCardFolder, IsCopiedAsCompleteByTheSynchronization) {
    for (const SEmptyFolder& folder : kEmptyFolders) {
        MakeOnCard(folder);
        CDeviceCardFiles card(Session(), kSimSlave);
        SFileFolderList source;
        source.localFolder = local_.string();
        source.cardFolder = folder.cardFolder;
        CCopyFilesFoldersOperation op(card, source, &Session());
        op.appendAll = true;
        op.skipOnLocalError = true;
        op.unlockedRead = true;
        op.filter = ECopyFilter::All;
        EXPECT_TRUE(op.Run(nullptr)) << folder.what;
        EXPECT_EQ(op.Summary().cutListings, 0u) << folder.what;
        EXPECT_TRUE(op.Summary().AllComplete()) << folder.what;
        EXPECT_EQ(op.Summary().filesFound, 0u) << folder.what;
    }
}

}  // namespace
}  // namespace trv
