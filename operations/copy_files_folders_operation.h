#pragma once
// CCopyFilesFoldersOperation: copies card files and folders into a local folder. It is the
// memory-card synchronization as well as the file manager's copy.
//
// The run lists the card (the whole card when the source has no entries), mirrors its folder
// tree below the local folder and copies every file by the size rule: a local file as long as
// the card file is complete; a shorter one is the beginning of a card file that grew and is
// continued from its end; a longer one is a different file and is copied anew. Before a shorter
// file is continued, the card bytes just before its end are compared with the local ones: a card
// file that was replaced by another one is copied anew instead of being appended to.
//
// Names from the card never leave the local folder: an entry named ".", "..", or holding "/",
// "\" or a NUL byte is reported and passed over.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/card_files.h"
#include "operations/long_run_device_operation.h"
#include "operations/operation_questions.h"
#include "protocol/card_file_copy.h"
#include "protocol/records/device_records.h"

namespace trv {

class CLocalTargetFile;

// One card or PC entry.
struct CFileFolderInfo {
    enum Kind { kParent = 0, kFile = 1, kFolder = 2 };
    int kind = kFile;
    std::string fullPath;  // card paths with "\"
    SFileInfo card;
    std::uint64_t sortKey = 0;
};

struct SFileFolderList {
    std::vector<CFileFolderInfo> entries;  // empty: the whole card
    std::string localFolder;
    std::string cardFolder = "\\";
};

// Which files a copy takes.
enum class ECopyFilter : std::uint32_t {
    All = 0,             // only folders that receive a file are created
    Csv = 1,             // names ending in ".csv" (letter case counts)
    Zip = 2,             // names ending in ".zip"
    AllWithFolders = 3,  // every folder is created, even an empty one
};

// The console of a command-line run: the per-file lines, and the span of each file's read, during
// which the console's own timer rewrites the percentage in place.
class ICopyConsole {
public:
    virtual ~ICopyConsole() = default;
    virtual void Write(std::string_view text) = 0;
    virtual void TransferBegin() = 0;
    // Returns only when the console has stopped rewriting the percentage.
    virtual void TransferEnd() = 0;
};

// Why a card entry was not copied completely.
enum class ECopyFailure {
    Incomplete,  // the device did not give the whole file
    LocalError,  // the local file could not be opened or written
    UnsafeName,  // the card name cannot become a local path (or its folders nest too deep)
    ListingCut,  // the device did not list the card folder completely
};

// One entry that a run did not copy completely: the card path (a folder's for a cut listing, with
// its trailing "\") and the reason as the file's console line gives it.
struct SCopyFailure {
    ECopyFailure kind = ECopyFailure::Incomplete;
    std::string cardPath;
    std::string detail;
};

// What became of the files of one run, for the exit status and the closing report.
struct SCopySummary {
    unsigned filesFound = 0;
    unsigned filesComplete = 0;     // complete at the end of the run (copied or already complete)
    unsigned filesIncomplete = 0;   // the device did not give the whole file
    unsigned filesLocalError = 0;   // the local file could not be opened or written
    unsigned filesSkipped = 0;      // skipped by an answer or option
    unsigned unsafeNames = 0;       // card entries whose names cannot become local paths
    unsigned cutListings = 0;       // card folders the device did not list completely
    // How the run began writing a file, counted once per file whatever its end (a file whose
    // local copy was already complete is neither): appended to the part that was on the computer,
    // or written from its start (a new file, or a local one that was longer or different).
    unsigned filesContinued = 0;
    unsigned filesCopiedAnew = 0;
    std::uint64_t bytesCopied = 0;  // bytes read from the card in this run
    // Every entry counted in filesIncomplete, filesLocalError, unsafeNames and cutListings, in the
    // order the run met them.
    std::vector<SCopyFailure> failures;
    bool AllComplete() const {
        return filesIncomplete == 0 && filesLocalError == 0 && unsafeNames == 0 &&
               cutListings == 0;
    }
};

class CCopyFilesFoldersOperation : public CLongRunDeviceOperation {
public:
    enum class EState { Idle = 0, Started = 1, Scanning = 2, Copying = 3, Finished = 4 };
    // session: whose transfers a cancel aborts (null for a card that is not a device).
    CCopyFilesFoldersOperation(ICardFiles& card, SFileFolderList source,
                               CModBusHelper* session = nullptr);

    // Options, set before the run. The defaults are those of the file manager's copy; the
    // synchronization sets appendAll, skipOnLocalError and unlockedRead.
    bool appendAll = false;
    bool rewriteAll = false;
    bool skipAll = false;
    // A local file that cannot be opened is skipped without asking.
    bool skipOnLocalError = false;
    ECopyFilter filter = ECopyFilter::AllWithFolders;
    // Passes over the files: after a pass that left files incomplete (the device did not give
    // them whole), those files are copied again from their local ends, up to this many passes in
    // all. 1 copies every file once.
    unsigned passes = 1;
    // Each card file is read with the device session taken per chunk, so that other requests get
    // the bus between the chunks of a long file; off, the session is held for the whole file.
    bool unlockedRead = false;
    // Questions (see SetQuestions): an existing local file, when no "all" option decides, is asked
    // about with Append offered; a local file that cannot be opened because of another program or
    // a missing permission is asked about unless skipOnLocalError. Without questions such a file
    // is skipped, as are files that fail to open otherwise. A Cancel or Abort answer skips the
    // file and ends the copy; Retry opens it again.
    // Called once when the scan is over (totals known).
    std::function<void(const SOperationProgress&)> onTotals;
    // The console of a command-line run; null in the window.
    ICopyConsole* console = nullptr;

    bool Run(CEvent* stopEvent) override;

    EState State() const { return state_; }
    const SCopySummary& Summary() const { return summary_; }

private:
    struct SCopyItem {
        SFileInfo entry;
        std::string localFolder;
        std::string cardFolder;
    };

    bool Scan(const std::vector<CFileFolderInfo>& list, const std::string& localFolder,
              const std::string& cardFolder, bool& foundFile, int depth);
    bool TakesFile(std::string_view name) const;
    bool Copy();
    // False when the device did not give the whole file. begun: whether an earlier pass began
    // writing the file (and counted how); set once this one does.
    bool CopyItem(const SCopyItem& item, bool& begun);
    void TakeBack(const SCopyItem& item, std::uint64_t counted);
    void NoteIncomplete(const std::string& cardPath, std::string detail);
    // error: the errno of the failure, 0 when unknown.
    void NoteLocalError(const std::string& cardPath, int error);
    EExistingFileAnswer DecideExisting(const std::string& localPath);
    bool OpenLocal(CLocalTargetFile& local, const std::string& localPath);
    std::vector<CFileFolderInfo> ListCardFolder(const std::string& cardFolder);
    void Report(const std::string& text);
    void ReportUnsafeName(const std::string& cardPath, const char* why);

    ICardFiles& card_;
    SFileFolderList source_;
    std::atomic<EState> state_{EState::Idle};
    std::vector<SCopyItem> items_;
    SCopySummary summary_;
    bool cancelled_ = false;
};

}  // namespace trv
