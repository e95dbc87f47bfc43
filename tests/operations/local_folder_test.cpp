// The PC side of the file manager: listing a folder as rows, the drive bar's choice of mounted
// file systems, and deleting entries (links as links, failures counted).

#include "operations/local_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "operations/delete_files_folders_operation.h"

namespace trv {
namespace {
namespace fs = std::filesystem;

// SetUp builds, under the temporary folder, a base with an outside folder holding keep.csv and a
// root holding sub/deeper/f.csv, a 1536-byte a.csv, a link to the outside folder and a link to a
// target that never exists. TearDown removes the whole base.
class LocalFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time apart.
        base_ = fs::temp_directory_path() / ("trv-local-" + std::to_string(getpid()));
        fs::create_directories(base_ / "outside");
        std::ofstream(base_ / "outside" / "keep.csv") << "x";
        root_ = base_ / "root";
        fs::create_directories(root_ / "sub" / "deeper");
        std::ofstream(root_ / "sub" / "deeper" / "f.csv") << "12345";
        std::ofstream(root_ / "a.csv") << std::string(1536, 'x');
        fs::create_directory_symlink(base_ / "outside", root_ / "link");
        fs::create_symlink(base_ / "gone", root_ / "broken");
    }
    void TearDown() override { fs::remove_all(base_); }
    std::string Path(const char* name) const { return (root_ / name).string(); }

    fs::path base_, root_;
};

TEST_F(LocalFolder, FoldersComeFirstThenFilesWithParentAndLinksAsTheirTargets) {
    int error = 0;
    // The rows come back empty with the error set when the folder cannot be read.
    const auto rows = ListLocalFolder(root_.string() + "/", error);
    ASSERT_TRUE(rows);
    const auto find = [&rows](const std::string& name) {
        return std::find_if(rows->begin(), rows->end(), [&name](const SPanelEntry& e) { return e.name == name; });
    };
    // The five rows are the parent, sub, link, broken and a.csv; the contents of deeper are not
    // listed, so the listing goes one level down only.
    ASSERT_EQ(rows->size(), 5u);
    EXPECT_EQ(find("..")->kind, CFileFolderInfo::kParent);
    EXPECT_EQ(find("sub")->kind, CFileFolderInfo::kFolder);
    EXPECT_EQ(find("link")->kind, CFileFolderInfo::kFolder) << "a link to a folder opens it";
    // A link whose target is missing has nothing to open, so it is listed as a file.
    EXPECT_EQ(find("broken")->kind, CFileFolderInfo::kFile);
    EXPECT_EQ(find("a.csv")->size, 1536u);
    // From the first file row on only files follow, which proves that no folder row comes after a
    // file.
    const auto firstFile = std::find_if(rows->begin(), rows->end(),
                                        [](const SPanelEntry& e) { return e.kind == CFileFolderInfo::kFile; });
    EXPECT_TRUE(std::all_of(firstFile, rows->end(), [](const SPanelEntry& e) { return e.kind == CFileFolderInfo::kFile; }));
}

TEST_F(LocalFolder, TheRootHasNoParentRowAndAMissingFolderGivesItsError) {
    int error = 0;
    const auto rootRows = ListLocalFolder("/", error);
    ASSERT_TRUE(rootRows);
    EXPECT_TRUE(std::none_of(rootRows->begin(), rootRows->end(), [](const SPanelEntry& e) { return e.name == ".."; }));
    // A missing folder gives no rows, and the error holds the errno value ENOENT.
    EXPECT_FALSE(ListLocalFolder(Path("missing") + "/", error));
    EXPECT_EQ(error, ENOENT);
    // The space is that of the file system holding the root folder, so any test machine has some
    // total.
    const auto space = VolumeSpaceOf(root_.string());
    ASSERT_TRUE(space);
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->availableBytes, space->totalBytes);
}

// Disks under /media, /run/media and /mnt and network shares are shown. The system's own /boot and
// / are not, and neither are tmpfs and proc even under those roots. /mediaX does not count as
// /media.
TEST(DriveBar, OffersMountedDisksAndNetworkSharesButNoPseudoFileSystems) {
    struct Case {
        const char* root;
        const char* type;
        const char* device;
        bool shown;
    };
    const Case cases[] = {
        {"/media/eng/STICK", "vfat", "/dev/sdb1", true},
        {"/run/media/eng/DATA", "ext4", "/dev/sdc1", true},
        {"/mnt", "ext4", "/dev/sda3", true},
        {"/mnt/share", "cifs", "//server/share", true},
        {"/mnt/nfs", "nfs4", "server:/export", true},
        {"/boot", "ext4", "/dev/sda1", false},
        {"/", "ext4", "/dev/sda2", false},
        {"/media/eng/iso", "tmpfs", "tmpfs", false},
        {"/mnt/proc", "proc", "proc", false},
        {"/mediaX/disk", "ext4", "/dev/sdd1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUserVolume(c.root, c.type, c.device), c.shown) << c.root;
    EXPECT_EQ(VolumeImageOf("iso9660"), EVolumeImage::Optical);
    EXPECT_EQ(VolumeImageOf("udf"), EVolumeImage::Optical);
    EXPECT_EQ(VolumeImageOf("cifs"), EVolumeImage::Network);
    EXPECT_EQ(VolumeImageOf("ext4"), EVolumeImage::Disk);
    EXPECT_TRUE(CanListFolder("/"));
    EXPECT_FALSE(CanListFolder("/no/such/drive/"));
}

// Only kind and fullPath are filled in, which the deletion reads.
std::vector<CFileFolderInfo> Entries(std::initializer_list<std::pair<CFileFolderInfo::Kind, std::string>> list) {
    std::vector<CFileFolderInfo> entries;
    for (const auto& [kind, path] : list) {
        CFileFolderInfo entry;
        entry.kind = kind;
        entry.fullPath = path;
        entries.push_back(entry);
    }
    return entries;
}

TEST_F(LocalFolder, DeletionRemovesTreesAndLinksButNeverTheParentOrALinksTarget) {
    // The parent row must be skipped, not deleted, and the folder link must go as a link without
    // entering the outside folder.
    CDeleteFilesFoldersOperation deletion(Entries({{CFileFolderInfo::kParent, Path("..")},
                                                   {CFileFolderInfo::kFolder, Path("sub")},
                                                   {CFileFolderInfo::kFolder, Path("link")},
                                                   {CFileFolderInfo::kFile, Path("broken")},
                                                   {CFileFolderInfo::kFile, Path("a.csv")}}));
    EXPECT_TRUE(deletion.Run(nullptr));
    EXPECT_EQ(deletion.FailedCount(), 0u);
    // The root is empty: sub went with its tree, and both links were removed as links.
    EXPECT_TRUE(fs::is_empty(root_));
    EXPECT_TRUE(fs::exists(base_ / "outside" / "keep.csv")) << "a link's target stays";
    const SOperationProgress progress = deletion.Progress();
    // Done counts all five entries, the skipped parent row included, whose outcome comes first.
    EXPECT_EQ(progress.done, 5u);
    EXPECT_EQ(progress.outcomes.front().outcome, EItemOutcome::Skipped);
}

TEST_F(LocalFolder, EntriesThatStayAreCountedAndTheRestStillGoes) {
    // A file of /proc cannot be deleted even by root, where permissions would not stop it.
    CDeleteFilesFoldersOperation deletion(Entries({{CFileFolderInfo::kFile, "/proc/self/status"},
                                                   {CFileFolderInfo::kFolder, Path("sub")}}));
    // Run still succeeds when an entry stays: the failure is counted, sub is still deleted, and
    // a.csv, which is not in the list, stays.
    EXPECT_TRUE(deletion.Run(nullptr));
    EXPECT_EQ(deletion.FailedCount(), 1u);
    EXPECT_FALSE(fs::exists(root_ / "sub"));
    EXPECT_TRUE(fs::exists(root_ / "a.csv"));
}

TEST_F(LocalFolder, ACancelledDeletionDeletesNothing) {
    CDeleteFilesFoldersOperation deletion(Entries({{CFileFolderInfo::kFolder, Path("sub")}}));
    // A cancel before the run makes Run return false without removing anything.
    deletion.Cancel();
    EXPECT_FALSE(deletion.Run(nullptr));
    EXPECT_TRUE(fs::exists(root_ / "sub"));
}

}  // namespace
}  // namespace trv
