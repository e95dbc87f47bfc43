/*
 * Tests writing through a temporary file in the target's folder that replaces the target only on
 * Commit. The writes go either through CReplacingFile (Open, Write, Commit) or through the
 * one-call WriteFileReplacing. Each test has its own folder, and the number of entries in it shows
 * whether a temporary was left behind. The cases cover an uncommitted object being destroyed,
 * large content in uneven pieces, one object reused for two targets, errno on failure and the
 * permissions of a new file.
 */
#include "platform/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace trv {
namespace {
namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("trv-replacing-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        target_ = (dir_ / "settings.cfg").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t FilesInFolder() const {
        // Every entry is counted, so a leftover temporary next to the target shows up as an extra
        // file.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
    std::string target_;
};

TEST_F(ReplacingFileTest, CommitReplacesTheTargetWhole) {
    std::ofstream(target_) << "old";
    ASSERT_TRUE(WriteFileReplacing(target_, "new content"));
    EXPECT_EQ(Read(target_), "new content");
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file may stay behind";
}

TEST_F(ReplacingFileTest, UncommittedWriteLeavesTheOldFileAndNoTemporary) {
    std::ofstream(target_) << "old";
    {
        CReplacingFile file;
        ASSERT_TRUE(file.Open(target_));
        ASSERT_TRUE(file.Write(std::string_view("half")));
        EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), dir_) << "same folder as the target";
    }  // destroyed as by an interrupted run
    EXPECT_EQ(Read(target_), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ReplacingFileTest, LargeFilesWrittenInUnevenPiecesArriveWhole) {
    // Large enough that the disk is asked to start writing several times during the writes, and
    // the same object used twice, as one output after another.
    std::string content(21 * 1024 * 1024 + 7, '\0');
    // Byte i is i*131 mod 251, for example 11 at i = 2. The period of 251 is no power of two, so a
    // piece written at a wrong offset shows as a mismatch.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
    CReplacingFile file;
    for (const std::string& target : {target_, (dir_ / "second.csv").string()}) {
        ASSERT_TRUE(file.Open(target));
        std::string_view rest = content;
        // Pieces grow as 1, 4, 13, 40 and so on, each three times the last plus one, so boundaries
        // fall at irregular offsets. The last piece is cut to what remains.
        for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 1) {
            const std::size_t n = std::min(piece, rest.size());
            ASSERT_TRUE(file.Write(rest.substr(0, n)));
            rest.remove_prefix(n);
        }
        ASSERT_TRUE(file.Commit());
        // The comparison uses == inside EXPECT_TRUE, so a mismatch does not print both 21 MiB
        // strings.
        EXPECT_TRUE(Read(target) == content) << target;
    }
    // Both committed targets are present and no temporary is left.
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(ReplacingFileTest, FailureToCreateIsReportedWithErrno) {
    errno = 0;
    // The parent folder does not exist, so creation fails and errno must still hold ENOENT when
    // the call returns.
    EXPECT_FALSE(WriteFileReplacing((dir_ / "missing" / "x.cfg").string(), "x"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ReplacingFileTest, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
    // With a folder at the target's place the replacement fails: the folder stays and the
    // temporary is removed, leaving one entry.
    fs::create_directories(target_);  // a folder cannot be replaced by a file
    EXPECT_FALSE(WriteFileReplacing(target_, "x"));
    EXPECT_TRUE(fs::is_directory(target_));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ReplacingFileTest, NewFileGetsTheUsualPermissions) {
    // With umask 022 the expected mode is 0644, which is 0666 with the umask's bits removed.
    const mode_t old = umask(022);
    ASSERT_TRUE(WriteFileReplacing(target_, "x"));
    umask(old);
    EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

}  // namespace
}  // namespace trv
