// The memory-card actions: ls, get, rm.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/command_line/device/actions.h"
#include "app/command_line/device/card_path.h"
#include "app/command_line/device/connection.h"
#include "app/command_line/device/options.h"
#include "link/bus_error.h"
#include "operations/copy_files_folders_operation.h"
#include "operations/delete_files_folders_device_operation.h"
#include "operations/device_card_files.h"
#include "operations/operation_runner.h"
#include "platform/paths.h"
#include "protocol/card_listing.h"
#include "protocol/card_path.h"
#include "protocol/session_operations.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// How one card path fared: nothing (done), or the exit status and message of its failure.
struct SPathOutcome {
    // A default outcome, Success with no message, means the path was handled.
    EExitCode code = EExitCode::Success;
    std::string message;
};

// Turns the session's last failure into an outcome for this path. A name the card does not hold
// becomes DeviceError with its own message, and any other failure takes the exit code and text of
// the failure, prefixed with the path.
SPathOutcome DeviceFailure(CModBusHelper& session, const SCardPath& path) {
    const SDeviceFailure failure = LastOutcomeOf(session);
    // The card answers "no files" (17) or "no more files" (18) for a name it does not hold.
    if (failure.bus == BusError::NoFiles || failure.bus == BusError::NoMoreFiles)
        return {EExitCode::DeviceError, FormatText(Tr("IDS_CONSOLE_CARD_NOT_FOUND"), path.path)};
    return {ExitCodeOf(failure, false), path.path + ": " + FailureText(failure)};
}

std::string EntryTime(const SFileInfo& e) {
    // The card's year counts from 2000, so it is added back before formatting.
    return FormatText("%04u-%02u-%02u %02u:%02u:%02u", 2000u + e.year, e.month, e.day, e.hour, e.minute, e.second);
}

// Keeps the first failure of several paths for the exit status.
void Note(EExitCode& status, EExitCode code) {
    // Only the first failure sets the status. Later failures are still reported but leave the exit
    // status as it is.
    if (status == EExitCode::Success) status = code;
}

// The paths of the operands; none after the failure was reported (status set).
std::optional<std::vector<SCardPath>> OperandPaths(CDeviceAction& action, bool rootAllowed, EExitCode& status) {
    // Stops at the first bad operand, so no path is acted on when any one fails to parse or names
    // the root where the root is refused. Only rm passes rootAllowed as false.
    const std::vector<std::string>& operands = action.Options().operands;
    std::vector<SCardPath> paths;
    for (const std::string& text : operands) {
        const auto path = ParseCardPath(text);
        if (!path) {
            status = action.Report().Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_CARD_PATH_ERROR"), text));
            return std::nullopt;
        }
        if (path->IsRoot() && !rootAllowed) {
            status = action.Report().Fail(EExitCode::UsageError, Tr("IDS_CONSOLE_CANNOT_REMOVE_ROOT"));
            return std::nullopt;
        }
        paths.push_back(*path);
    }
    return paths;
}

// The card entry a path names (the root has none). False with the session's reason.
bool FindEntry(CModBusHelper& session, std::uint8_t slave, const SCardPath& path, SFileInfo& entry,
               const CEvent& stop) {
    return GetDirectoryInfo(session, slave, path.path, entry, true, &stop);
}

// The entries of a card folder; false when the device failed (an empty folder is no failure).
bool ListFolder(CModBusHelper& session, std::uint8_t slave, const std::string& folder, std::vector<SFileInfo>& entries,
                std::vector<std::string>& rejected, const CEvent& stop) {
    // Names the listing cannot use come back in rejected, not in entries. Success is judged from
    // the last bus error, so an empty folder lists as success.
    entries = GetDirectoryListing(session, slave, CardListingMask(folder), true, &stop, &rejected);
    return ListingEndedNormally(session.LastBusError());
}

// ---- ls ----

struct SListedEntry {
    std::string path;
    SFileInfo entry;
};

// Each entry goes out twice: as a tab-separated line (d or -, size, time, path) and as a JSON
// object pushed onto list.
void ReportEntry(CDeviceReport& report, CJson& list, const SListedEntry& e) {
    const bool folder = e.entry.IsDirectory();
    report.Line(FormatText("%s\t%u\t%s\t%s", folder ? "d" : "-", e.entry.size, EntryTime(e.entry), e.path));
    CJson json = CJson::Object();
    json.Set("path", e.path);
    json.Set("name", e.entry.name);
    json.Set("type", folder ? "folder" : "file");
    json.Set("size", e.entry.size);
    json.Set("time", EntryTime(e.entry));
    list.Push(std::move(json));
}

// A file path lists as itself, and a folder or the root lists its direct contents. Found entries
// and unusable names are appended to the caller's vectors with their full card paths, so several
// paths collect into one listing.
SPathOutcome ListPath(CDeviceLink& link, const SCardPath& path, std::vector<SListedEntry>& listed,
                      std::vector<std::string>& rejected, const CEvent& stop) {
    CModBusHelper& session = link.Session();
    if (!path.IsRoot()) {
        SFileInfo entry;
        if (!FindEntry(session, link.Slave(), path, entry, stop)) return DeviceFailure(session, path);
        if (!entry.IsDirectory()) {
            listed.push_back({path.path, entry});
            return {};
        }
    }
    std::vector<SFileInfo> entries;
    std::vector<std::string> unusable;
    if (!ListFolder(session, link.Slave(), path.path, entries, unusable, stop)) return DeviceFailure(session, path);
    for (const SFileInfo& entry : entries)
        if (entry.name != "..") listed.push_back({JoinCardPath(path.path, entry.name), entry});
    for (const std::string& name : unusable) rejected.push_back(JoinCardPath(path.path, name));
    return {};
}

// ---- get ----

// The copy's per-file lines as messages on standard error. The copy writes a file's name and
// percentage, steps back over the percentage with backspaces and writes the next one; here the
// backspaces are applied to the line, which goes out whole at its end, while a terminal shows the
// current percentage on the progress line.
class CCopyMessages : public ICopyConsole {
public:
    explicit CCopyMessages(CDeviceReport& report) : report_(report) {}

    // Backspace removes the last character of the line being built, and a newline sends the whole
    // line as one message. The lock keeps Current from reading line_ while it changes.
    void Write(std::string_view text) override {
        std::lock_guard guard(lock_);
        for (const char c : text) {
            if (c == '\b') {
                if (!line_.empty()) line_.pop_back();
            } else if (c == '\n') {
                report_.Message(line_);
                line_.clear();
            } else {
                line_ += c;
            }
        }
    }
    // The flag is atomic and set without the lock, so Current can test it before taking the lock.
    void TransferBegin() override { transferring_ = true; }
    void TransferEnd() override { transferring_ = false; }

    // The line of the file being read, for the progress line.
    std::optional<std::string> Current() {
        // Outside a transfer there is no progress line, even if a partial line is held.
        if (!transferring_) return std::nullopt;
        std::lock_guard guard(lock_);
        return line_;
    }

private:
    CDeviceReport& report_;
    std::mutex lock_;
    std::string line_;
    std::atomic<bool> transferring_{false};
};

// One JSON object per card path, holding the copy's counters as they are.
CJson SummaryJson(const SCardPath& path, const std::string& local, const SCopySummary& s) {
    return CJson::Object()
        .Set("card_path", path.path)
        .Set("local_folder", local)
        .Set("files_found", s.filesFound)
        .Set("files_complete", s.filesComplete)
        .Set("files_incomplete", s.filesIncomplete)
        .Set("files_local_error", s.filesLocalError)
        .Set("unsafe_names", s.unsafeNames)
        .Set("bytes_copied", s.bytesCopied);
}

// ---- rm ----

// Finds the entry and refuses a folder with something in it unless recursive: the entry to delete,
// or the refusal.
SPathOutcome EntryToRemove(CDeviceLink& link, const SCardPath& path, bool recursive, CFileFolderInfo& item,
                           const CEvent& stop) {
    // The item is filled before the emptiness check, so the caller can delete it whenever the
    // outcome is success.
    CModBusHelper& session = link.Session();
    SFileInfo entry;
    if (!FindEntry(session, link.Slave(), path, entry, stop)) return DeviceFailure(session, path);
    item.kind = entry.IsDirectory() ? CFileFolderInfo::kFolder : CFileFolderInfo::kFile;
    item.fullPath = path.path;
    item.card = entry;
    // A file, or any folder when recursive, needs no listing.
    if (!entry.IsDirectory() || recursive) return {};
    std::vector<SFileInfo> entries;
    std::vector<std::string> rejected;
    if (!ListFolder(session, link.Slave(), path.path, entries, rejected, stop)) return DeviceFailure(session, path);
    // A rejected name counts as content: a folder is empty only when it holds nothing but "..". A
    // refusal is a usage error, not a device error.
    const bool empty = rejected.empty() &&
                       std::all_of(entries.begin(), entries.end(), [](const SFileInfo& e) { return e.name == ".."; });
    if (!empty) return {EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_FOLDER_NOT_EMPTY"), path.path)};
    return {};
}

}  // namespace

// ls: no operand lists the root.
EExitCode RunListCardAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    EExitCode status = EExitCode::Success;
    auto paths = OperandPaths(action, true, status);
    if (!paths) return status;
    if (paths->empty()) paths->push_back(*ParseCardPath("\\"));
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    CDeviceReport& report = action.Report();
    std::vector<SListedEntry> listed;
    std::vector<std::string> rejected;
    std::vector<SPathOutcome> outcomes;
    // All paths are listed within one Run, which stops between paths once stop is set.
    const bool ran = link.Run([&](const CEvent& stop) {
        for (const SCardPath& path : *paths) {
            if (stop.IsSet()) break;
            outcomes.push_back(ListPath(link, path, listed, rejected, stop));
        }
    });
    // Whatever was collected is printed and set before the cancel check, so a cancelled run still
    // shows the entries it found.
    CJson list = CJson::Array();
    for (const SListedEntry& e : listed) ReportEntry(report, list, e);
    report.Set("entries", std::move(list));
    for (const std::string& name : rejected)
        report.Message(FormatText(Tr("IDS_CONSOLE_CARD_NAME_UNUSABLE"), name));
    if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
    EExitCode code = EExitCode::Success;
    // Path failures are reported after the entries, in path order, and the first failure decides
    // the exit status.
    for (const SPathOutcome& o : outcomes) {
        if (o.code == EExitCode::Success) continue;
        report.Error(o.message);
        Note(code, o.code);
    }
    return report.Finish(code);
}

// get: copies each card path into one local folder, reporting each path's summary and going on
// past paths that fail.
EExitCode RunGetCardAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    EExitCode status = EExitCode::Success;
    const auto paths = OperandPaths(action, true, status);
    if (!paths) return status;
    if (paths->empty())
        return report.Fail(EExitCode::UsageError, Tr("IDS_CONSOLE_NO_CARD_PATH"));
    // The default is the current folder. It is created before connecting, so a local failure ends
    // the run without touching the device.
    const std::string local = OptionValue(options, kOutputOption).value_or(".");
    if (!CreateFolderPath(local))
        return report.Fail(EExitCode::LocalFileError, FormatText("%s: '%s'", Tr("IDS_CREATE_FOLDER_FAILED"), local));
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    CDeviceCardFiles card(link.Session(), link.Slave());
    CCopyMessages messages(report);
    EExitCode code = EExitCode::Success;
    CJson copies = CJson::Array();
    for (const SCardPath& path : *paths) {
        SFileFolderList source;
        source.localFolder = local;
        // The root is copied as its whole folder with no named entries. Any other path copies from
        // its parent folder, with the single entry the path names.
        source.cardFolder = path.IsRoot() ? path.path : path.folder;
        if (!path.IsRoot()) {
            SFileInfo entry;
            std::optional<SPathOutcome> missing;
            // Each path is looked up in its own Run. A cancel ends the action at once, and a
            // missing path is reported before the loop goes on to the next.
            const bool ran = link.Run([&](const CEvent& stop) {
                if (!FindEntry(link.Session(), link.Slave(), path, entry, stop))
                    missing = DeviceFailure(link.Session(), path);
            });
            if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
            if (missing) {
                report.Error(missing->message);
                Note(code, missing->code);
                continue;
            }
            CFileFolderInfo item;
            item.kind = entry.IsDirectory() ? CFileFolderInfo::kFolder : CFileFolderInfo::kFile;
            item.fullPath = path.path;
            item.card = entry;
            source.entries.push_back(item);
        }
        // The synchronization's rules: a complete local file is kept, a shorter one continued
        // (after its last bytes were found on the card), a longer or different one copied anew;
        // a locked local file is skipped, and the card is read chunk by chunk as it does.
        CCopyFilesFoldersOperation copy(card, source, &link.Session());
        copy.appendAll = true;
        copy.skipOnLocalError = true;
        copy.unlockedRead = true;
        copy.filter = ECopyFilter::AllWithFolders;
        copy.console = &messages;
        // While the copy runs, the callback shows the current file's line with its percentage, and
        // only during a transfer.
        const bool ran = COperationRunner(copy).RunUntil(link.Interrupt(), [&] {
            if (const auto line = messages.Current()) {
                const SOperationProgress p = copy.Progress();
                report.Progress(*line + FormatText(" %u%%", FilePercent(p.currentDone, p.currentSize)));
            }
        });
        // The progress line is cleared before either the cancel message or the summary is written.
        report.ClearProgress();
        if (!ran) return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
        const SCopySummary& s = copy.Summary();
        report.Line(FormatText(Tr("IDS_CONSOLE_COPY_SUMMARY"), path.path, local, s.filesFound, s.filesComplete,
                               s.bytesCopied));
        copies.Push(SummaryJson(path, local, s));
        // A copy that found but did not fully copy its files is reported as incomplete, and its
        // code joins the exit status.
        if (const EExitCode copied = ExitCodeOf(s); copied != EExitCode::Success) {
            report.Error(FormatText(Tr("IDS_CONSOLE_COPY_INCOMPLETE"), path.path));
            Note(code, copied);
        }
    }
    report.Set("copies", std::move(copies));
    return report.Finish(code);
}

// rm: the root is refused as an operand, and at least one path is required.
EExitCode RunRemoveCardAction(const SCommandLineOptions& options, CConsole&) {
    CDeviceAction action(options);
    CDeviceReport& report = action.Report();
    EExitCode status = EExitCode::Success;
    const auto paths = OperandPaths(action, false, status);
    if (!paths) return status;
    if (paths->empty()) return report.Fail(EExitCode::UsageError, Tr("IDS_CONSOLE_NO_CARD_PATH"));
    const bool recursive = OptionGiven(options, kRecursiveOption);
    if (const auto failed = action.Connect()) return *failed;
    CDeviceLink& link = action.Link();
    EExitCode code = EExitCode::Success;
    CJson results = CJson::Array();
    for (const SCardPath& path : *paths) {
        CFileFolderInfo item;
        SPathOutcome outcome;
        // The lookup and the emptiness check run first. The deletion runs in its own runner only
        // when they succeeded.
        bool ran = link.Run([&](const CEvent& stop) { outcome = EntryToRemove(link, path, recursive, item, stop); });
        if (ran && outcome.code == EExitCode::Success) {
            // The card's own deletion: a folder goes with everything in it, deepest first.
            CDeleteFilesFoldersDeviceOperation deletion(link.Session(), link.Slave(), {item});
            ran = COperationRunner(deletion).RunUntil(link.Interrupt());
            // The deletion holds a single item, so its first outcome is the only one.
            if (ran && deletion.Outcomes().front() != EDeleteOutcome::Deleted)
                outcome = {EExitCode::DeviceError,
                           path.path + ": " + Tr("IDS_MODBUS_ERROR_FILE_DELETE_ERROR")};
        }
        // The results so far are set before the cancel, so the JSON still tells which paths were
        // removed.
        if (!ran) {
            report.Set("results", std::move(results));
            return report.Fail(EExitCode::Cancelled, Tr("IDS_MODBUS_ERROR_OPERATION_CANCELLED"));
        }
        // Each path gets a JSON result with a removed flag, plus the error message when it was not
        // removed.
        CJson json = CJson::Object().Set("path", path.path).Set("removed", outcome.code == EExitCode::Success);
        if (outcome.code == EExitCode::Success) {
            report.Line(FormatText(Tr("IDS_CONSOLE_REMOVED"), path.path));
        } else {
            report.Error(outcome.message);
            json.Set("error", outcome.message);
            Note(code, outcome.code);
        }
        results.Push(std::move(json));
    }
    report.Set("results", std::move(results));
    return report.Finish(code);
}

}  // namespace trv
