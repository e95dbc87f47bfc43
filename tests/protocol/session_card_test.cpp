// The session's memory-card operations against the simulated device, whose card is a host
// folder: a tree listed and read byte for byte, reads continued from an offset, cancellation of a
// long read, busy answers, deletion and the card status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "link/thread_alert.h"
#include "platform/paths.h"
#include "protocol/card_path.h"
#include "protocol/session_operations.h"
#include "sim_session.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using test::kSimSlave;
using Bytes = std::vector<std::uint8_t>;

// Builds deterministic test content from a seed. Each byte is the top eight bits of a 32-bit
// linear congruential state, so each seed gives its own bytes and an expected file can be rebuilt
// for comparison.
Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes b(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& byte : b) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

// Parent folders are created first, so nested card paths can be written into the simulated card
// folder.
void WriteHostFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A local file opened for writing, closed with the object.
struct LocalFile {
    // O_CLOEXEC is added to whatever flags are passed. A failed open leaves fd negative, which
    // ReadInto checks and the destructor skips.
    explicit LocalFile(const fs::path& path, int flags = O_WRONLY | O_CREAT | O_TRUNC)
        : fd(open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~LocalFile() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

// Each test gets a fresh folder under /tmp for its local copies, deleted with its whole tree
// afterwards. The card itself is the simulator's folder.
class SessionCard : public test::SessionOnSim {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/trv340-proto-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        local_ = pattern;
    }
    void TearDown() override { DeleteFolderTree(local_); }

    fs::path CardRoot() { return Sim().CardDir(); }

    // Every entry below a card folder, by card path; ".." entries are the listing's own.
    void ListTree(const std::string& folder, bool holdLock,
                  std::map<std::string, SFileInfo>& tree) {
        // Recurses depth first into every folder entry, building each child's card path with
        // JoinCardPath. The same holdLock is used for every nested listing.
        for (const SFileInfo& e : GetDirectoryListing(Session(), kSimSlave, CardListingMask(folder),
                                                      holdLock, nullptr)) {
            // Skipping ".." keeps the tree to real entries and stops the recursion from going back
            // up.
            if (e.name == "..") continue;
            const std::string path = JoinCardPath(folder, e.name);
            tree[path] = e;
            if (e.IsDirectory()) ListTree(path, holdLock, tree);
        }
    }

    // Offset 0 truncates the local file; any other offset appends. The local file must therefore
    // already hold exactly offset bytes. The file counter starts at offset and must advance by the
    // bytes written, while the total counter starts at 0 and must equal them.
    SCardCopyResult ReadInto(const std::string& cardPath, const fs::path& local,
                             const SFileInfo* entry, bool holdLock, std::uint32_t offset = 0,
                             std::uint64_t* done = nullptr, const CEvent* cancel = nullptr,
                             const CardChunkNotify& onChunk = {}) {
        LocalFile file(local, offset == 0 ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND);
        EXPECT_GE(file.fd, 0);
        std::uint64_t fileDone = offset, totalDone = 0;
        const auto r = ReadFile(Session(), kSimSlave, cardPath, offset, file.fd, fileDone,
                                totalDone, holdLock, entry, cancel, onChunk);
        EXPECT_EQ(fileDone, offset + r.bytesWritten);
        EXPECT_EQ(totalDone, r.bytesWritten);
        if (done) *done = fileDone;
        return r;
    }

    fs::path local_;
};

// Sizes 246, 247 and 492 sit at and around the 246-byte chunk size. The 2 MiB file needs thousands
// of chunks. The Cyrillic folder brings a name outside ASCII.
TEST_F(SessionCard, ATreeIsListedAndReadByteForByte) {
    Start({}, 1000, 115200);
    const std::map<std::string, Bytes> files = {
        {"readme.txt", Pattern(3, 1)},
        {"A/empty.csv", {}},
        {"A/B/f246.bin", Pattern(246, 2)},
        {"A/B/f247.bin", Pattern(247, 3)},
        {"A/B/f492.bin", Pattern(492, 4)},
        {"Архив/2026-11-02.csv", Pattern(2 * 1024 * 1024 + 123, 5)},
    };
    for (const auto& [path, bytes] : files) WriteHostFile(CardRoot() / path, bytes);
    fs::create_directories(CardRoot() / "A/B/C/D");
    fs::create_directories(CardRoot() / "EMPTY");

    std::map<std::string, SFileInfo> tree;
    // The tree is listed once holding the session and once without, and both listings must match.
    ListTree("\\", true, tree);
    std::map<std::string, SFileInfo> unlocked;
    ListTree("\\", false, unlocked);
    EXPECT_EQ(unlocked, tree);

    std::map<std::string, std::uint32_t> expected;  // card path -> size, folders as 0xFFFFFFFF
    // The expected card paths are built from the host folder, so the empty folders A/B/C/D and
    // EMPTY must appear in the listing too.
    for (const auto& e : fs::recursive_directory_iterator(CardRoot())) {
        std::string card;
        for (const auto& part : fs::relative(e.path(), CardRoot()))
            card = JoinCardPath(card, part.string());
        expected[card] = e.is_directory() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.file_size());
    }
    std::map<std::string, std::uint32_t> listed;
    for (const auto& [path, e] : tree) listed[path] = e.IsDirectory() ? 0xFFFFFFFFu : e.size;
    EXPECT_EQ(listed, expected);

    // Held and unheld reads alternate from file to file, and the listed entry is passed only with
    // a held read, so both ways get used.
    bool holdLock = false;
    for (const auto& [path, entry] : tree) {
        if (entry.IsDirectory()) continue;
        const auto local = LocalPathOfCardPath(local_, path);
        ASSERT_TRUE(local) << path;
        fs::create_directories(local->parent_path());
        holdLock = !holdLock;
        const auto r = ReadInto(path, *local, holdLock ? &entry : nullptr, holdLock);
        EXPECT_EQ(r.end, ECardCopyEnd::Complete) << path;
        EXPECT_EQ(r.bytesWritten, entry.size) << path;
        // Card paths start with a backslash and use it as the separator. Dropping the first one
        // and replacing the rest gives the key into files.
        std::string rel = path.substr(1);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_EQ(ReadHostFile(*local), files.at(rel)) << path;
    }
}

TEST_F(SessionCard, AReadContinuedFromItsEndEqualsOneWholeRead) {
    Start({}, 1000, 115200);
    const Bytes content = Pattern(20000, 6);
    WriteHostFile(CardRoot() / "LOG" / "data.csv", content);
    SFileInfo entry;
    ASSERT_TRUE(GetDirectoryInfo(Session(), kSimSlave, "\\LOG\\data.csv", entry, true, nullptr));
    ASSERT_EQ(entry.size, content.size());

    // Stopped after a few chunks: the file holds exactly the chunks that arrived.
    CEvent stop;
    int chunks = 0;
    std::uint64_t done = 0;
    // The callback sets the stop event on the seventh chunk. Seven whole chunks, 7 * 246 = 1722
    // bytes, must be in the local file and counted in done.
    const auto partial = ReadInto("\\LOG\\data.csv", local_ / "data.csv", &entry, true, 0, &done,
                                  &stop, [&](std::size_t) {
                                      if (++chunks == 7) stop.Set();
                                  });
    EXPECT_EQ(partial.end, ECardCopyEnd::Cancelled);
    EXPECT_EQ(done, 7u * kCardChunkSize);
    EXPECT_EQ(ReadHostFile(local_ / "data.csv"), Bytes(content.begin(), content.begin() + 7 * 246));

    // Continued from the local file's end, without holding the session.
    const auto rest = ReadInto("\\LOG\\data.csv", local_ / "data.csv", &entry, false,
                               static_cast<std::uint32_t>(done), &done);
    EXPECT_EQ(rest.end, ECardCopyEnd::Complete);
    EXPECT_EQ(done, content.size());
    EXPECT_EQ(ReadHostFile(local_ / "data.csv"), content);
    EXPECT_TRUE(Sim().WaitForLog("rx 10 47 03 12 00 00 06 ba 5c 4c 4f 47"))
        << "the continuation opens the file at offset 1722";
}

TEST_F(SessionCard, CancellingALongReadReturnsAtOnceAndKeepsTheChunksThatArrived) {
    // Some answers come a minute late (with this seed the seventh is the first); the read
    // time-out is two minutes. Only a cancel that aborts the transfer in progress ends the read
    // before that.
    Start({"--faults", "late=0.25,late-ms=60000,seed=8"}, 120000, 115200);
    const Bytes content = Pattern(100 * 246, 7);
    WriteHostFile(CardRoot() / "BIG.CSV", content);
    SFileInfo entry;
    entry.size = static_cast<std::uint32_t>(content.size());

    CEvent cancel;
    SCardCopyResult result;
    std::uint64_t done = 0;
    std::thread::id worker;
    CEvent started;
    // The read runs on its own thread so the test thread can cancel it mid-transfer.
    // CancelTransferOf needs that thread's id, which is stored before started is set.
    std::thread reader([&] {
        CThreadAlert::Current();  // takes part in transfer cancel requests from now on
        worker = std::this_thread::get_id();
        started.Set();
        result = ReadInto("\\BIG.CSV", local_ / "BIG.CSV", &entry, true, 0, &done, &cancel);
    });
    ASSERT_TRUE(started.Wait(std::chrono::seconds(30)));
    // Waits until the simulator has held back an answer, so the cancel falls while a chunk request
    // is outstanding.
    ASSERT_TRUE(Sim().WaitForLog("fault late", 1, std::chrono::seconds(60)));
    const auto cancelledAt = std::chrono::steady_clock::now();
    cancel.Set();
    Session().CancelTransferOf(worker);
    reader.join();
    const auto took = std::chrono::steady_clock::now() - cancelledAt;

    // Thirty seconds is well under the 60-second delay, so passing shows that the late answer was
    // not awaited.
    EXPECT_LT(took, std::chrono::seconds(30)) << "the read waited for its time-out";
    EXPECT_EQ(result.end, ECardCopyEnd::Cancelled);
    EXPECT_EQ(result.busError, BusError::Cancelled);
    // Only whole chunks are kept, and the local file equals the first done bytes of the content.
    EXPECT_EQ(done % kCardChunkSize, 0u);
    EXPECT_EQ(ReadHostFile(local_ / "BIG.CSV"),
              Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(done)));
    // Every chunk request but the one abandoned brought its chunk.
    EXPECT_EQ(done, (LogCount("rx 10 47 0") - 1) * kCardChunkSize);
}

// Ten full chunks and a 5-byte tail make 11 chunks. Held, one report WM_APP 0 0 ends the whole
// read; unheld, each chunk brings its own report.
TEST_F(SessionCard, AnUnlockedReadGivesTheBusBackAfterEveryChunk) {
    Start({}, 1000, 115200);
    const Bytes content = Pattern(10 * 246 + 5, 14);
    WriteHostFile(CardRoot() / "F.BIN", content);
    SFileInfo entry;
    entry.size = static_cast<std::uint32_t>(content.size());
    // Drains the reports left over from Start, so only this read's reports are counted.
    Reports();
    // Held: the whole file is one operation of the session, reported once.
    EXPECT_EQ(ReadInto("\\F.BIN", local_ / "held", &entry, true).end, ECardCopyEnd::Complete);
    EXPECT_EQ(Reports(), (std::vector<SNotifyMessage>{{WM_APP, 0, 0}}));
    // Unlocked: every chunk is an operation of its own, which ends by releasing the bus.
    EXPECT_EQ(ReadInto("\\F.BIN", local_ / "unlocked", &entry, false).end, ECardCopyEnd::Complete);
    EXPECT_EQ(Reports().size(), 11u);
    EXPECT_EQ(ReadHostFile(local_ / "unlocked"), content);
}

// Entries are requested one at a time: "..", the three files and the final no-more-files answer
// make five requests. The last report carries 18, the bus code whose text says there are no more
// files.
TEST_F(SessionCard, AListingEndsWithTheDevicesNoMoreFiles) {
    Start();
    WriteHostFile(CardRoot() / "A" / "1.csv", Pattern(1, 15));
    WriteHostFile(CardRoot() / "A" / "2.csv", Pattern(2, 16));
    WriteHostFile(CardRoot() / "A" / "3.csv", Pattern(3, 17));
    Reports();
    std::vector<std::string> rejected;
    const auto list =
        GetDirectoryListing(Session(), kSimSlave, "\\A\\*.*", true, nullptr, &rejected);
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"..", "1.csv", "2.csv", "3.csv"}));
    EXPECT_TRUE(rejected.empty());
    EXPECT_EQ(LogCount("rx 10 47 02"), 5u)
        << "\"..\", the three files, and the answer that there are no more";
    const auto reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (SNotifyMessage{WM_APP, 18, 0}));
}

// ReadFileFirst reads from the given offset and ReadFileNext continues at an explicit offset. At
// 492 only 8 bytes remain, and they come back as a short chunk.
TEST_F(SessionCard, SingleChunks) {
    Start();
    const Bytes content = Pattern(500, 18);
    WriteHostFile(CardRoot() / "F.BIN", content);
    SReadBuffer chunk;
    ASSERT_TRUE(ReadFileFirst(Session(), kSimSlave, "\\F.BIN", 246, chunk, true, nullptr));
    EXPECT_EQ(chunk.bytes, Bytes(content.begin() + 246, content.begin() + 492));
    ASSERT_TRUE(ReadFileNext(Session(), kSimSlave, 492, chunk, true, nullptr));
    EXPECT_EQ(chunk.bytes, Bytes(content.begin() + 492, content.end()));
    // Beyond the end: the call itself succeeds, the chunk is empty and the session says why.
    ASSERT_TRUE(ReadFileNext(Session(), kSimSlave, 600, chunk, false, nullptr));
    EXPECT_TRUE(chunk.bytes.empty());
    EXPECT_TRUE(Session().LastOperationFailed());
    EXPECT_EQ(Session().LastBusError(), BusError::FileOffsetError);
}

// The simulator answers busy four times, yet the read completes with identical bytes, so each busy
// answer was repeated rather than ending the read.
TEST_F(SessionCard, BusyAnswersAreRepeated) {
    Start({"--faults", "busy=4"}, 1000, 115200);
    const Bytes content = Pattern(600, 8);
    WriteHostFile(CardRoot() / "F.BIN", content);
    SFileInfo entry;
    ASSERT_TRUE(GetDirectoryInfo(Session(), kSimSlave, "\\F.BIN", entry, true, nullptr));
    EXPECT_EQ(entry.size, 600u);
    EXPECT_EQ(ReadInto("\\F.BIN", local_ / "F.BIN", &entry, true).end, ECardCopyEnd::Complete);
    EXPECT_EQ(ReadHostFile(local_ / "F.BIN"), content);
    EXPECT_EQ(LogCount("fault busy"), 4u);
}

TEST_F(SessionCard, ListingAFolderThatIsNotThereAsksForNoEntries) {
    Start();
    WriteHostFile(CardRoot() / "A" / "x.csv", Pattern(10, 9));
    // The existing folder lists two entries, ".." and x.csv. This also gives a count of entry
    // requests to compare against.
    EXPECT_EQ(GetDirectoryListing(Session(), kSimSlave, "\\A\\*.*", true, nullptr).size(), 2u);
    const std::size_t itemRequests = LogCount("rx 10 47 02");
    EXPECT_TRUE(GetDirectoryListing(Session(), kSimSlave, "\\NONE\\*.*", true, nullptr).empty());
    EXPECT_NE(Session().LastBusError(), BusError::None);
    EXPECT_EQ(LogCount("rx 10 47 02"), itemRequests)
        << "entries of another folder would be taken for this one's";
}

// A path no request can carry is never sent, and the operation ends as failed with 32: the
// outcome of the exchange before it (here a listing's "no more files", which ends a complete
// listing) must not stand for it, or a folder never listed would pass for an empty one.
TEST_F(SessionCard, APathNoRequestCanCarryFailsUnsent) {
    Start();
    WriteHostFile(CardRoot() / "A" / "x.csv", Pattern(10, 19));
    // A backslash and 250 characters make a path longer than any request can carry.
    const std::string tooLong = "\\" + std::string(250, 'a');
    const std::string tooLongMask = tooLong + "\\*.*";
    const auto listingFails = [&](bool holdLock) {
        return GetDirectoryListing(Session(), kSimSlave, tooLongMask, holdLock, nullptr).empty();
    };
    // Sent, it would name \A\x.csv to the device.
    const std::string withNul = std::string("\\A\\x.csv") + '\0' + "\\y";
    SReadBuffer chunk;
    SFileInfo entry;
    // Each case returns true when its own result reports failure. The first-chunk case succeeds as
    // a call but must come back empty, like a read past the end.
    const struct {
        const char* what;
        std::function<bool()> run;  // true when the call's own result says it failed
    } cases[] = {
        {"listing a folder whose mask does not fit", [&] { return listingFails(false); }},
        {"listing it holding the session", [&] { return listingFails(true); }},
        {"the entry of a path with a NUL",
         [&] { return !GetDirectoryInfo(Session(), kSimSlave, withNul, entry, true, nullptr); }},
        {"a first chunk whose path does not fit",
         [&] {
             return ReadFileFirst(Session(), kSimSlave, tooLong, 0, chunk, true, nullptr) &&
                    chunk.bytes.empty();
         }},
        {"deleting a path with a NUL",
         [&] { return !DeleteItem(Session(), kSimSlave, withNul, false, false, nullptr); }},
    };
    // Before each case, a complete listing leaves NoMoreFiles as the last bus error. A case that
    // sent nothing and recorded nothing would therefore fail the CardPathTooLong check.
    for (const auto& c : cases) {
        ASSERT_EQ(GetDirectoryListing(Session(), kSimSlave, "\\A\\*.*", true, nullptr).size(), 2u);
        ASSERT_EQ(Session().LastBusError(), BusError::NoMoreFiles);
        const std::size_t requests = LogCount("rx 10 ");
        Reports();
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_TRUE(Session().LastOperationFailed()) << c.what;
        EXPECT_EQ(Session().LastBusError(), BusError::CardPathTooLong) << c.what << ": not a line failure";
        EXPECT_EQ(LogCount("rx 10 "), requests) << c.what << ": nothing may reach the device";
        const auto reports = Reports();
        ASSERT_FALSE(reports.empty()) << c.what;
        // Report 42 is the one that goes with CardPathTooLong here.
        EXPECT_EQ(reports.back(), (SNotifyMessage{WM_APP, 42, 0})) << c.what;
    }
    // No case reached the device, so the file that the NUL path would have named is still there.
    EXPECT_TRUE(fs::exists(CardRoot() / "A" / "x.csv"));
}

TEST_F(SessionCard, DeletingAFolderTree) {
    Start();
    WriteHostFile(CardRoot() / "A/B/C/deep.csv", Pattern(100, 10));
    WriteHostFile(CardRoot() / "A/top.csv", Pattern(10, 11));
    fs::create_directories(CardRoot() / "A/EMPTY");
    WriteHostFile(CardRoot() / "KEEP.CSV", Pattern(10, 12));
    // Deleting \A removes files and empty folders at every depth, and leaves the sibling KEEP.CSV.
    EXPECT_TRUE(DeleteItem(Session(), kSimSlave, "\\A", true, true, nullptr));
    EXPECT_FALSE(fs::exists(CardRoot() / "A"));
    EXPECT_TRUE(fs::exists(CardRoot() / "KEEP.CSV"));

    WriteHostFile(CardRoot() / "B/one.csv", Pattern(10, 13));
    EXPECT_TRUE(DeleteItem(Session(), kSimSlave, "\\B\\", true, false, nullptr));
    EXPECT_FALSE(fs::exists(CardRoot() / "B"));
    // A listing, the file, then the folder without its trailing separator.
    EXPECT_TRUE(Sim().WaitForLog("rx 10 47 05 0b 5c 42 5c 6f 6e 65 2e 63 73 76 00"));
    EXPECT_TRUE(Sim().WaitForLog("rx 10 47 05 03 5c 42 00"));

    EXPECT_TRUE(DeleteItem(Session(), kSimSlave, "\\KEEP.CSV", false, false, nullptr));
    EXPECT_FALSE(fs::exists(CardRoot() / "KEEP.CSV"));
    // Deleting a file that is already gone fails, and the session records FileDeleteError.
    EXPECT_FALSE(DeleteItem(Session(), kSimSlave, "\\KEEP.CSV", false, false, nullptr));
    EXPECT_EQ(Session().LastBusError(), BusError::FileDeleteError);
}

// 2147483648 does not fit a signed 32-bit int, so totalSize must hold it unsigned or wider.
TEST_F(SessionCard, CardStatus) {
    Start({"--card-size", "2147483648"});
    const auto status = GetCardStatus(Session(), kSimSlave, nullptr);
    ASSERT_TRUE(status);
    EXPECT_NE(status->cardState, 0u);
    EXPECT_EQ(status->totalSize, 2147483648u);
    EXPECT_LE(status->freeSpace, status->totalSize);
}

}  // namespace
}  // namespace trv
