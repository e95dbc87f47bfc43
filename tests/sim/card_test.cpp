// The memory card: listings as FAT shows them, entries, chunks with their offset echo, deletion,
// status, and requests that try to leave the card folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "platform/codepage.h"
#include "tests/sim/sim_test_support.h"

namespace trv::test {
namespace {

// Writes the content as it is; a failure is not reported and shows up later as a missing entry or
// a wrong size.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Sets the modification time of path to a local date and time.
void SetTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
    // tm_isdst = -1 lets mktime decide whether daylight saving applies to that local time.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    // Access and modification times get the same value; AT_SYMLINK_NOFOLLOW sets a link's own
    // times rather than its target's.
    const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// One record as the card answers a listing or entry request; count is the number of visible
// entries of a folder (3 for ARCH) and 0 for a file.
struct Entry {
    unsigned count = 0;
    unsigned attributes = 0;
    std::uint32_t size = 0;
    Bytes stamp;  // second, minute, hour, day, month, year - 2000
    std::string name;
};

// Layout: a big-endian 16-bit count, one attribute byte, a big-endian 32-bit size, six stamp
// bytes, the name and a closing zero. A record under 15 bytes, too short to hold even a one-byte
// name, fails the expectation and yields a default Entry.
Entry Decode(const Bytes& record) {
    Entry e;
    EXPECT_GE(record.size(), 15u);
    if (record.size() < 15) return e;
    e.count = static_cast<unsigned>(record[0] << 8 | record[1]);
    e.attributes = record[2];
    e.size = static_cast<std::uint32_t>(record[3] << 24 | record[4] << 16 | record[5] << 8 | record[6]);
    e.stamp.assign(record.begin() + 7, record.begin() + 13);
    e.name.assign(record.begin() + 13, record.end() - 1);
    EXPECT_EQ(record.back(), 0);
    return e;
}

// An entry number as two big-endian bytes: 20 gives {0, 20}.
Bytes Number(unsigned n) {
    return {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

// Four big-endian offset bytes followed by the CardPath bytes, the body of a request that opens a
// file at an offset.
Bytes OffsetAndPath(std::uint32_t offset, const std::string& path) {
    Bytes b = {static_cast<std::uint8_t>(offset >> 24), static_cast<std::uint8_t>(offset >> 16),
               static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset)};
    const Bytes p = CardPath(path);
    b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The four offset bytes alone, used both as the body of a chunk request and as the echo at the
// front of each chunk answer.
Bytes Offset(std::uint32_t offset) {
    return {static_cast<std::uint8_t>(offset >> 24), static_cast<std::uint8_t>(offset >> 16),
            static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset)};
}

class SimCard : public ::testing::Test {
protected:
    // The fixture's RunningSim is already built when SetUp runs; SetUp checks it and lays out the
    // card tree, and the mkdir of ARCH needs a card folder that does not yet hold it.
    void SetUp() override {
        ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
        ASSERT_TRUE(s.master.Ok());
        card = s.sim.CardDir();
        secret = s.sim.WorkDir() + "/secret.txt";
        WriteFile(secret, "outside the card");
        ASSERT_EQ(::mkdir((card + "/ARCH").c_str(), 0755), 0);
        WriteFile(card + "/ARCH/2026-11-02.csv", std::string(500, 'x'));
        WriteFile(card + "/readme.txt", "abc");
        WriteFile(card + "/b.csv", "1");
        WriteFile(card + "/Отчёт.txt", "report");
        // What a FAT card cannot show: none of these may appear or be reachable.
        WriteFile(card + "/日本.txt", "not in code page 1251");
        WriteFile(card + "/back\\slash.txt", "a card separator in a host name");
        ASSERT_EQ(::symlink(s.sim.WorkDir().c_str(), (card + "/link").c_str()), 0);
        ASSERT_EQ(::mkfifo((card + "/fifo").c_str(), 0644), 0);
    }

    // Lists as a master would: request 1 answers the first entry, then request 2 asks for entries
    // 1, 2 and so on until one fails. The loop ends only on an exception, which is appended as the
    // last element, so a complete listing ends in "exception 6" and a refused mask gives only its
    // exception.
    std::vector<std::string> List(const std::string& mask) {
        std::vector<std::string> names;
        int e = 0;
        auto first = s.master.Card(kSlave, 1, CardPath(mask), &e);
        if (!first) return {"exception " + std::to_string(e)};
        names.push_back(Decode(*first).name);
        for (unsigned n = 1;; ++n) {
            auto next = s.master.Card(kSlave, 2, Number(n), &e);
            if (!next) {
                names.push_back("exception " + std::to_string(e));
                return names;
            }
            names.push_back(Decode(*next).name);
        }
    }

    RunningSim s;
    std::string card;
    std::string secret;
};

TEST_F(SimCard, ListsTheRootWithoutDotsAndOnlyWhatTheCardCanShow) {
    // The four visible entries; the root lists no "." or "..", and none of the names set up as
    // unreachable appear.
    EXPECT_EQ(List("\\*.*"), (std::vector<std::string>{"ARCH", "b.csv", "readme.txt", Utf8ToCp1251("Отчёт.txt"), "exception 6"}));
}

TEST_F(SimCard, ListsASubfolderBeginningWithDotAndDotDot) {
    SetTime(card + "/ARCH", 2026, 11, 2, 13, 45, 10);
    int e = 0;
    const auto dot = s.master.Card(kSlave, 1, CardPath("\\ARCH\\*.*"), &e);
    ASSERT_TRUE(dot) << e;
    const Entry self = Decode(*dot);
    EXPECT_EQ(self.name, ".");
    EXPECT_EQ(self.attributes, 0x10u);
    EXPECT_EQ(self.count, 3u);  // ".", ".." and the file
    // Stamp bytes run from seconds upward: 13:45:10 gives 10, 45, 13, followed by day, month and
    // year less 2000.
    EXPECT_EQ(self.stamp, (Bytes{10, 45, 13, 2, 11, 26}));
    const auto up = s.master.Card(kSlave, 2, Number(1), &e);
    ASSERT_TRUE(up);
    EXPECT_EQ(Decode(*up).name, "..");
    EXPECT_EQ(Decode(*up).count, 4u);  // the root's visible entries
    const auto file = s.master.Card(kSlave, 2, Number(2), &e);
    ASSERT_TRUE(file);
    EXPECT_EQ(Decode(*file).name, "2026-11-02.csv");
    EXPECT_EQ(Decode(*file).size, 500u);
    EXPECT_EQ(Decode(*file).attributes, 0x20u);
    // Entry 3 lies past the three entries of ARCH, so the answer is exception 6, the end marker
    // List relies on.
    EXPECT_FALSE(s.master.Card(kSlave, 2, Number(3), &e));
    EXPECT_EQ(e, 6);
    // Entry 0 is the first entry again.
    EXPECT_EQ(s.master.Card(kSlave, 2, Number(0), &e), dot);
}

TEST_F(SimCard, ListingMasksAndTheirFailures) {
    // Masks match regardless of letter case and only in the named folder, so the CSV inside ARCH
    // is not listed.
    EXPECT_EQ(List("\\*.CSV"), (std::vector<std::string>{"b.csv", "exception 6"}));
    EXPECT_EQ(List("\\read?e.*"), (std::vector<std::string>{"readme.txt", "exception 6"}));
    // No match fails on the first request with 6, while a missing folder, or a file used as a
    // folder, fails with 4.
    EXPECT_EQ(List("\\*.xyz"), (std::vector<std::string>{"exception 6"}));
    EXPECT_EQ(List("\\NOPE\\*.*"), (std::vector<std::string>{"exception 4"}));
    EXPECT_EQ(List("\\readme.txt\\*.*"), (std::vector<std::string>{"exception 4"}));
}

TEST(SimCardFresh, EntryRequestBeforeAnyListingIsRefused) {
    RunningSim s;
    ASSERT_TRUE(s.sim.Running()) << s.sim.Error();
    int e = 0;
    // With no listing started there is no folder to number entries in and no file to read chunks
    // from, so both requests get 4.
    EXPECT_FALSE(s.master.Card(kSlave, 2, Number(1), &e));
    EXPECT_EQ(e, 4);
    EXPECT_FALSE(s.master.Card(kSlave, 4, Offset(0), &e));
    EXPECT_EQ(e, 4);
}

TEST_F(SimCard, PlainPathAnswersTheEntryOfThatFileOrFolder) {
    struct Case {
        std::string path;
        std::string name;
        unsigned attributes;
        unsigned count;
        std::uint32_t size;
    };
    // A folder's own record carries its entry count and size 0, with or without a trailing
    // backslash, and case folding covers code page 1251 letters too: the upper-case path reaches
    // the mixed-case name, which comes back as stored.
    const std::vector<Case> cases = {
        {"\\readme.txt", "readme.txt", 0x20, 0, 3},
        {"\\ARCH", "ARCH", 0x10, 3, 0},
        {"\\ARCH\\", "ARCH", 0x10, 3, 0},
        {"\\arch\\2026-11-02.CSV", "2026-11-02.csv", 0x20, 0, 500},  // FAT ignores letter case
        {Utf8ToCp1251("\\ОТЧЁТ.TXT"), Utf8ToCp1251("Отчёт.txt"), 0x20, 0, 6},
    };
    for (const Case& c : cases) {
        int e = 0;
        const auto record = s.master.Card(kSlave, 1, CardPath(c.path), &e);
        ASSERT_TRUE(record) << c.path << " exception " << e;
        const Entry entry = Decode(*record);
        EXPECT_EQ(entry.name, c.name) << c.path;
        EXPECT_EQ(entry.attributes, c.attributes) << c.path;
        EXPECT_EQ(entry.count, c.count) << c.path;
        EXPECT_EQ(entry.size, c.size) << c.path;
    }
    int e = 0;
    // A missing file in an existing folder gives 6, and a missing folder along the path gives 4.
    EXPECT_FALSE(s.master.Card(kSlave, 1, CardPath("\\missing.txt"), &e));
    EXPECT_EQ(e, 6);
    EXPECT_FALSE(s.master.Card(kSlave, 1, CardPath("\\NOPE\\missing.txt"), &e));
    EXPECT_EQ(e, 4);
    EXPECT_FALSE(s.master.Card(kSlave, 1, Bytes{'\\', 'a'}, &e));  // no zero byte
    EXPECT_EQ(e, 3);
}

TEST_F(SimCard, ReadsFilesIn246ByteChunksWithTheOffsetEcho) {
    int e = 0;
    const auto first = s.master.Card(kSlave, 3, OffsetAndPath(0, "\\ARCH\\2026-11-02.csv"), &e);
    ASSERT_TRUE(first) << e;
    // Opening at offset 0 answers the 4-byte echo plus a full 246-byte chunk.
    ASSERT_EQ(first->size(), 4u + 246u);
    EXPECT_EQ(Bytes(first->begin(), first->begin() + 4), Offset(0));
    struct Step {
        std::uint32_t offset;
        std::size_t bytes;  // chunk bytes after the echo; -1 as exception 5
    };
    // Chunks of the 500-byte file: at 246 a full chunk, at 492 the last 8 bytes, at 500 the end
    // with only the echo, and 499 shows an offset may move backward.
    for (const Step& step : {Step{246, 246}, Step{492, 8}, Step{500, 0}, Step{499, 1}}) {
        const auto chunk = s.master.Card(kSlave, 4, Offset(step.offset), &e);
        ASSERT_TRUE(chunk) << step.offset << " exception " << e;
        EXPECT_EQ(Bytes(chunk->begin(), chunk->begin() + 4), Offset(step.offset));
        EXPECT_EQ(chunk->size() - 4, step.bytes) << step.offset;
        EXPECT_EQ(std::count(chunk->begin() + 4, chunk->end(), 'x'), static_cast<long>(step.bytes));
    }
    // An offset past the end of the file gives exception 5 for chunk and open requests alike.
    EXPECT_FALSE(s.master.Card(kSlave, 4, Offset(600), &e));
    EXPECT_EQ(e, 5);
    EXPECT_FALSE(s.master.Card(kSlave, 3, OffsetAndPath(501, "\\readme.txt"), &e));
    EXPECT_EQ(e, 5);
    // Opening at 1 skips the 'a' of "abc", so the answer is the echo plus "bc".
    const auto resumed = s.master.Card(kSlave, 3, OffsetAndPath(1, "\\readme.txt"), &e);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(*resumed, (Bytes{0, 0, 0, 1, 'b', 'c'}));
    // Only regular files open: a folder, a missing name and the root each give 4.
    for (const char* notAFile : {"\\ARCH", "\\missing.txt", "\\"}) {
        EXPECT_FALSE(s.master.Card(kSlave, 3, OffsetAndPath(0, notAFile), &e)) << notAFile;
        EXPECT_EQ(e, 4) << notAFile;
    }
    // A two-byte body is too short to hold an offset and gives 3.
    EXPECT_FALSE(s.master.Card(kSlave, 4, Bytes{0, 0}, &e));
    EXPECT_EQ(e, 3);
}

TEST_F(SimCard, DeletesFilesAndEmptyFoldersOnly) {
    ASSERT_EQ(::mkdir((card + "/EMPTY").c_str(), 0755), 0);
    struct Case {
        const char* path;
        int exception;
        const char* hostPath;  // gone afterwards when the delete succeeded, still there otherwise
    };
    // The cases depend on their order: ARCH is refused while it holds the CSV and deleted once the
    // CSV is gone, and "\empty" reaches the host folder EMPTY by the same case folding.
    const std::vector<Case> cases = {
        {"\\ARCH", 4, "ARCH"},                    // not empty
        {"\\ARCH\\2026-11-02.csv", 0, "ARCH/2026-11-02.csv"},
        {"\\ARCH\\", 0, "ARCH"},                  // empty now; a trailing "\" is accepted
        {"\\empty", 0, "EMPTY"},
        {"\\missing.txt", 4, nullptr},
        {"\\", 4, nullptr},
    };
    for (const Case& c : cases) {
        Bytes answer;
        int e = 0;
        const auto result = s.master.Card(kSlave, 5, CardPath(c.path), &e);
        if (c.exception == 0) {
            ASSERT_TRUE(result) << c.path << " exception " << e;
            // A successful delete answers the single byte 0.
            EXPECT_EQ(*result, Bytes{0}) << c.path;
        } else {
            EXPECT_FALSE(result) << c.path;
            EXPECT_EQ(e, c.exception) << c.path;
        }
        if (c.hostPath) {
            struct stat st {};
            // The host path must still exist exactly when the delete was refused.
            EXPECT_EQ(::lstat((card + "/" + c.hostPath).c_str(), &st) == 0, c.exception != 0) << c.path;
        }
    }
}

TEST_F(SimCard, StatusTellsTheSizesOfTheHostFileSystemLittleEndian) {
    int e = 0;
    // Request 6 takes an empty body and answers 17 bytes: a byte whose low three bits must read 1,
    // then little-endian 64-bit sizes at offsets 1 and 9.
    const auto status = s.master.Card(kSlave, 6, {}, &e);
    ASSERT_TRUE(status) << e;
    ASSERT_EQ(status->size(), 17u);
    EXPECT_EQ((*status)[0] & 0x07, 1);
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(card.c_str(), &vfs), 0);
    // Builds the value from byte at + 7 down to byte at, so the byte at at is the least
    // significant: 00 10 00 00 00 00 00 00 reads as 0x1000.
    const auto le64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | (*status)[at + static_cast<std::size_t>(i)];
        return v;
    };
    // The first size is the card folder's file-system size in bytes, its block count times its
    // fragment size.
    EXPECT_EQ(le64(1), static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize);
    // Free space moves with everything else on the machine: only its order of magnitude is stable.
    EXPECT_LE(le64(9), le64(1));
    EXPECT_GT(le64(9), 0u);
}

TEST_F(SimCard, NoRequestReachesOutsideTheCardFolder) {
    // Each path tries a way out or past the visible names: dot segments, a symlink to the work
    // folder, a forward slash, a fifo, and a name outside code page 1251.
    const std::vector<std::string> paths = {
        "\\..\\secret.txt", "\\ARCH\\..\\..\\secret.txt", "\\.\\readme.txt", "\\link\\secret.txt",
        "\\ARCH/../../secret.txt", "\\..", "\\link", "\\fifo", Utf8ToCp1251("\\日本.txt"),
    };
    for (const std::string& path : paths) {
        int e = 0;
        // Open and delete must refuse with 4; entry and listing requests only have to fail.
        EXPECT_FALSE(s.master.Card(kSlave, 3, OffsetAndPath(0, path), &e)) << path;
        EXPECT_EQ(e, 4) << path;
        EXPECT_FALSE(s.master.Card(kSlave, 5, CardPath(path), &e)) << path;
        EXPECT_EQ(e, 4) << path;
        EXPECT_FALSE(s.master.Card(kSlave, 1, CardPath(path), &e)) << path;
        EXPECT_FALSE(s.master.Card(kSlave, 1, CardPath(path + "\\*.*"), &e)) << path;
    }
    // The delete attempts left the file outside the card and the link itself in place.
    struct stat st {};
    EXPECT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(::lstat((card + "/link").c_str(), &st), 0);
}

}  // namespace
}  // namespace trv::test
