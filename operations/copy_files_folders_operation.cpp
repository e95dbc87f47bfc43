/*
 * Copies files from a device card into a local folder in two phases. First, Scan walks the card
 * tree, listing subfolders through ICardFiles::ListFolder, and collects SCopyItem entries and the
 * byte total. Then Copy copies each item and repeats the incomplete ones in up to `passes` passes.
 * For each file, CopyItem chooses to skip, rewrite, continue from the local end or count it
 * already complete, and streams the rest with ReadFileInto. Run resets summary_, items_, the
 * progress state and cancelled_, but not the sticky answers appendAll, rewriteAll and skipAll.
 */
#include "operations/copy_files_folders_operation.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "link/bus_error.h"
#include "operations/local_target_file.h"
#include "platform/paths.h"
#include "protocol/card_path.h"
#include "settings/localization.h"

namespace trv {
namespace {

// A card tree deeper than this is not followed: a device that lists a folder inside itself must
// not make the scan endless.
constexpr int kMaxCardDepth = 32;

std::string JoinLocal(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, and a trailing slash is not doubled.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The failures to open a local file that the user can mend (let the other program go, grant the
// permission); any other failure skips the file without asking.
std::optional<ELocalError> LocalErrorOf(int error) {
    // EBUSY and EACCES/EPERM can be asked about. For any other errno OpenLocal gives up without a
    // question.
    if (error == EBUSY) return ELocalError::Sharing;
    if (error == EACCES || error == EPERM) return ELocalError::AccessDenied;
    return std::nullopt;
}

std::string PercentText(unsigned percent) {
    // Sixteen bytes hold the longest text, " 4294967295%", and its terminator.
    char text[16];
    std::snprintf(text, sizeof text, " %u%%", percent);
    return text;
}

// Why a file stays incomplete, on its console line after the percentage.
std::string IncompleteReason(const SCardCopyResult& outcome) {
    // Any end other than NotAFile and Cancelled starts as "ended early". A DeviceError then
    // replaces that with the bus error's localized text, or with "did not answer" for a time-out.
    std::string why = outcome.end == ECardCopyEnd::NotAFile    ? "the card holds a folder of that name"
                      : outcome.end == ECardCopyEnd::Cancelled ? "the run was stopped"
                                                               : "the device ended the file early";
    if (outcome.end == ECardCopyEnd::DeviceError) {
        const STextRef cause = BusErrorText(outcome.busError);
        why = outcome.busError == BusError::Timeout
                  ? "the device did not answer"
                  : GetLocalization()->GetText(cause.key, static_cast<std::uint16_t>(cause.id));
    }
    return why;
}

}  // namespace

CCopyFilesFoldersOperation::CCopyFilesFoldersOperation(ICardFiles& card, SFileFolderList source,
                                                       CModBusHelper* session)
    : CLongRunDeviceOperation(session), card_(card), source_(std::move(source)) {}

void CCopyFilesFoldersOperation::Report(const std::string& text) {
    // With no console the text is dropped; the summary still records the failure.
    if (console) console->Write(text);
}

void CCopyFilesFoldersOperation::ReportUnsafeName(const std::string& cardPath, const char* why) {
    ++summary_.unsafeNames;
    summary_.failures.push_back({ECopyFailure::UnsafeName, cardPath, why});
    Report("'" + cardPath + "': not copied, " + why + "\n");
}

void CCopyFilesFoldersOperation::NoteIncomplete(const std::string& cardPath, std::string detail) {
    ++summary_.filesIncomplete;
    summary_.failures.push_back({ECopyFailure::Incomplete, cardPath, std::move(detail)});
}

void CCopyFilesFoldersOperation::NoteLocalError(const std::string& cardPath, int error) {
    ++summary_.filesLocalError;
    std::string detail = "local access error";
    // An errno of 0 leaves the detail without a system message.
    if (error != 0) detail += ": " + std::generic_category().message(error);
    summary_.failures.push_back({ECopyFailure::LocalError, cardPath, std::move(detail)});
}

std::vector<CFileFolderInfo> CCopyFilesFoldersOperation::ListCardFolder(const std::string& cardFolder) {
    std::vector<CFileFolderInfo> list;
    std::vector<std::string> rejected;
    BusError cutBy = BusError::None;
    const std::vector<SFileInfo> entries =
        card_.ListFolder(CardListingMask(cardFolder), StopEvent(), rejected, cutBy);
    // A listing cut short by a stop is not counted as a cut listing.
    if (cutBy != BusError::None && !IsStopped()) {
        // What was not listed is not copied: the run must not end as if it had been. The cause
        // tells a wrong speed or address (no answer) from a card fault.
        ++summary_.cutListings;
        const STextRef cause = BusErrorText(cutBy);
        const std::string why = "the device did not list the folder completely: " +
                                GetLocalization()->GetText(cause.key, static_cast<std::uint16_t>(cause.id));
        summary_.failures.push_back({ECopyFailure::ListingCut, cardFolder, why});
        Report("'" + cardFolder + "': " + why + "\n");
    }
    // Names the card interface rejected are reported as unsafe before the listed entries are
    // turned into items.
    for (const std::string& name : rejected)
        ReportUnsafeName(JoinCardPath(cardFolder, name),
                         "the name cannot be used on this computer");
    for (const SFileInfo& entry : entries) {
        CFileFolderInfo info;
        // ".." entries are kept here and dropped by Scan.
        info.kind = entry.IsDirectory() ? CFileFolderInfo::kFolder : CFileFolderInfo::kFile;
        info.fullPath = JoinCardPath(cardFolder, entry.name);
        info.card = entry;
        list.push_back(std::move(info));
    }
    return list;
}

bool CCopyFilesFoldersOperation::Run(CEvent* stopEvent) {
    // The order is: reset, list the source folder if the caller gave no entries, scan, publish
    // totals, copy. state_ follows each phase for anyone watching.
    Start(stopEvent);
    state_ = EState::Started;
    items_.clear();
    ProgressState().Reset();
    summary_ = SCopySummary();
    cancelled_ = false;
    if (source_.entries.empty()) source_.entries = ListCardFolder(source_.cardFolder);

    state_ = EState::Scanning;
    bool foundFile = false;
    // A stop during the scan ends the run with nothing copied; the items found so far stay in
    // items_.
    if (!Scan(source_.entries, source_.localFolder, source_.cardFolder, foundFile, 0)) {
        state_ = EState::Finished;
        return false;
    }
    summary_.filesFound = static_cast<unsigned>(items_.size());
    // onTotals is called once, after the whole tree is scanned, with the full byte total.
    if (onTotals) onTotals(Progress());

    state_ = EState::Copying;
    const bool result = Copy();
    state_ = EState::Finished;
    return result;
}

bool CCopyFilesFoldersOperation::TakesFile(std::string_view name) const {
    switch (filter) {
        // Names shorter than four characters are always taken. EndsWith compares exactly, so
        // "A.CSV" is not taken by the Csv filter.
        case ECopyFilter::Csv: return name.size() < 4 || EndsWith(name, ".csv");
        case ECopyFilter::Zip: return name.size() < 4 || EndsWith(name, ".zip");
        case ECopyFilter::All:
        case ECopyFilter::AllWithFolders: return true;
    }
    // A filter the operation does not know takes no file.
    return false;
}

bool CCopyFilesFoldersOperation::Scan(const std::vector<CFileFolderInfo>& list,
                                      const std::string& localFolder, const std::string& cardFolder,
                                      bool& foundFile, int depth) {
    // Stops are checked on entry, after each entry and after each listing, and each one ends the
    // whole scan with false.
    if (IsStopped()) return false;
    std::vector<const CFileFolderInfo*> subfolders;
    for (const CFileFolderInfo& entry : list) {
        const std::string& name = entry.card.name;
        if (entry.kind == CFileFolderInfo::kParent || name == "..") continue;
        // Unsafe names are reported and left out, folders and files alike.
        if (!IsSafeCardName(name)) {
            ReportUnsafeName(JoinCardPath(cardFolder, name),
                             "the name cannot be used on this computer");
            continue;
        }
        // Subfolders are held back until the folder's own files are listed, so in items_ every
        // folder's files come before those of its subfolders.
        if (entry.kind == CFileFolderInfo::kFolder) {
            subfolders.push_back(&entry);
        } else {
            if (!TakesFile(name)) continue;
            foundFile = true;
            items_.push_back({entry.card, localFolder, cardFolder});
            // Only files the filter takes add their size to the total.
            ProgressState().AddTotal(entry.card.size);
        }
        if (IsStopped()) return false;
    }
    for (const CFileFolderInfo* folder : subfolders) {
        const std::string localSub = JoinLocal(localFolder, folder->card.name);
        const std::string cardSub = JoinCardPath(cardFolder, folder->card.name) + kCardSeparator;
        // The source folder is depth 0. A subfolder that would reach depth 32 is reported and not
        // listed, so at most 31 levels below the source are followed.
        if (depth + 1 >= kMaxCardDepth) {
            ReportUnsafeName(cardSub, "the card's folders nest too deep");
            continue;
        }
        const std::vector<CFileFolderInfo> subList = ListCardFolder(cardSub);
        if (IsStopped()) return false;
        bool subFound = false;
        if (!Scan(subList, localSub, cardSub, subFound, depth + 1)) return false;
        // The local folder is created only after its subtree is scanned, and only when a file was
        // taken below it or the filter is AllWithFolders. Empty folders therefore appear only with
        // AllWithFolders.
        if (subFound || filter == ECopyFilter::AllWithFolders) {
            foundFile = foundFile || subFound;
            CreateFolderPath(localSub);
        }
    }
    return true;
}

bool CCopyFilesFoldersOperation::Copy() {
    struct SPending {
        const SCopyItem* item;
        std::uint64_t counted;  // done bytes the last pass counted for it
        bool begun;             // a pass began writing it (counted as continued or copied anew)
    };
    std::vector<SPending> pending;
    // pending points into items_, which must not change while Copy runs.
    for (const SCopyItem& item : items_) pending.push_back({&item, 0, false});
    // Each pass retries only the files the pass before left incomplete. The loop ends when none
    // are left, when `passes` is reached or when a stop comes, so a `passes` of 0 or 1 gives a
    // single pass.
    for (unsigned pass = 1;; ++pass) {
        std::vector<SPending> incomplete;
        for (SPending& file : pending) {
            if (IsStopped()) return false;
            if (pass > 1) TakeBack(*file.item, file.counted);
            const std::uint64_t before = ProgressState().Snapshot().done;
            if (!CopyItem(*file.item, file.begun))
                incomplete.push_back({file.item, ProgressState().Snapshot().done - before, file.begun});
            // A Cancel or Abort answer ends the copy at once, returning true unless the stop event
            // is set.
            if (cancelled_) return !IsStopped();
        }
        if (incomplete.empty() || pass >= passes || IsStopped()) break;
        // Copied again from their local ends, these files count anew.
        summary_.filesIncomplete -= static_cast<unsigned>(incomplete.size());
        std::erase_if(summary_.failures, [&incomplete](const SCopyFailure& f) {
            return f.kind == ECopyFailure::Incomplete &&
                   std::any_of(incomplete.begin(), incomplete.end(), [&f](const SPending& p) {
                       return JoinCardPath(p.item->cardFolder, p.item->entry.name) == f.cardPath;
                   });
        });
        pending = std::move(incomplete);
    }
    return !IsStopped();
}

// A file copied again in a later pass counts anew: the bytes the pass before counted for it and
// its failed outcome are taken back.
void CCopyFilesFoldersOperation::TakeBack(const SCopyItem& item, std::uint64_t counted) {
    // Removes the most recent Failed outcome with the file's name, together with the bytes counted
    // for it.
    ProgressState().Update([&item, counted](SOperationProgress& p) {
        p.done -= counted;
        const auto failed = std::find_if(p.outcomes.rbegin(), p.outcomes.rend(), [&item](const SItemOutcome& o) {
            return o.item == item.entry.name && o.outcome == EItemOutcome::Failed;
        });
        // std::next(failed).base() turns the reverse iterator into a forward one at the same
        // element.
        if (failed != p.outcomes.rend()) p.outcomes.erase(std::next(failed).base());
    });
}

EExistingFileAnswer CCopyFilesFoldersOperation::DecideExisting(
    const std::string& localPath) {
    // Sticky Append and Rewrite answers apply even before the existence check. A missing file
    // gives Append, and CopyItem then copies it from offset 0.
    if (appendAll) return EExistingFileAnswer::Append;
    if (rewriteAll) return EExistingFileAnswer::Rewrite;
    if (access(localPath.c_str(), F_OK) != 0) return EExistingFileAnswer::Append;  // a new file
    // Without questions, or after SkipAll, an existing file is skipped.
    if (skipAll || !Questions()) return EExistingFileAnswer::Skip;
    const EExistingFileAnswer answer = Questions()->AskExistingFile({localPath, true});
    switch (answer) {
        case EExistingFileAnswer::AppendAll: appendAll = true; return EExistingFileAnswer::Append;
        case EExistingFileAnswer::RewriteAll: rewriteAll = true; return EExistingFileAnswer::Rewrite;
        case EExistingFileAnswer::SkipAll: skipAll = true; return EExistingFileAnswer::Skip;
        case EExistingFileAnswer::Append:
        case EExistingFileAnswer::Rewrite:
        case EExistingFileAnswer::Skip:
        // Single answers pass through unchanged; Cancel is handled by CopyItem.
        case EExistingFileAnswer::Cancel: return answer;
    }
    return EExistingFileAnswer::Skip;
}

bool CCopyFilesFoldersOperation::OpenLocal(CLocalTargetFile& local, const std::string& localPath) {
    // errno is read right after the failed Open. Retry loops back, and a stop, a flag, a missing
    // question handler or an error that cannot be asked about ends the loop.
    while (!local.Open(localPath)) {
        const std::optional<ELocalError> error = LocalErrorOf(errno);
        if (skipOnLocalError || !Questions() || !error || IsStopped()) return false;
        const ELocalErrorAnswer answer = Questions()->AskLocalError({localPath, *error});
        if (answer == ELocalErrorAnswer::Retry) continue;
        // Abort sets cancelled_, so Copy returns after this file.
        if (answer == ELocalErrorAnswer::Abort) cancelled_ = true;
        return false;
    }
    return true;
}

bool CCopyFilesFoldersOperation::CopyItem(const SCopyItem& item, bool& begun) {
    const std::string& name = item.entry.name;
    const std::string localPath = JoinLocal(item.localFolder, name);
    const std::string cardPath = JoinCardPath(item.cardFolder, name);
    const std::uint64_t cardSize = item.entry.size;
    COperationProgress& progress = ProgressState();
    // The item is begun before the decision, and every path that records an outcome ends it with
    // EndItem.
    progress.BeginItem(name, cardSize);

    const EExistingFileAnswer decision = DecideExisting(localPath);
    if (decision == EExistingFileAnswer::Cancel) {
        cancelled_ = true;
        // A cancelled file returns true, so it is not counted as incomplete; Copy sees cancelled_
        // and stops.
        return true;
    }
    if (decision == EExistingFileAnswer::Skip) {
        ++summary_.filesSkipped;
        // A skipped file counts its whole size as done, so the progress can still reach the total.
        progress.AddDone(cardSize);
        progress.EndItem(EItemOutcome::Skipped);
        return true;
    }
    const bool rewrite = decision == EExistingFileAnswer::Rewrite;

    CLocalTargetFile local;
    if (!OpenLocal(local, localPath)) {
        NoteLocalError(cardPath, errno);
        progress.AddDone(cardSize);
        progress.EndItem(EItemOutcome::Failed);
        Report(name + " skipped due to local access error\n");
        return true;
    }
    // An unknown local size counts as 0, so the file is copied from the start.
    const std::uint64_t localSize = local.Size().value_or(0);
    // A local file of the same size counts as complete without its content being compared.
    if (!rewrite && localSize == cardSize) {
        ++summary_.filesComplete;
        progress.AddDone(cardSize);
        progress.SetCurrentDone(cardSize);
        progress.EndItem(EItemOutcome::Done);
        Report(name + " 100%\n");
        return true;
    }
    std::uint64_t offset = 0;
    // Only a non-empty local file smaller than the card file is continued; a larger one ends with
    // offset 0 and is truncated. With a 100-byte local file and a larger chunk size, the overlap
    // is 100 bytes read from card offset 0.
    if (!rewrite && localSize < cardSize && localSize > 0) {
        // The tail is appended only to the file it belongs to: the card bytes before the local end
        // must be the local ones, otherwise the card file was replaced.
        const std::size_t overlap = static_cast<std::size_t>(std::min<std::uint64_t>(localSize, kCardChunkSize));
        const auto cardBytes = card_.ReadChunk(cardPath, static_cast<std::uint32_t>(localSize - overlap), StopEvent());
        if (!cardBytes) {
            // A stop during the check read returns true, so the file is not queued for another
            // pass.
            if (IsStopped()) return true;
            NoteIncomplete(cardPath, "the device did not answer");
            progress.AddDone(cardSize);
            progress.EndItem(EItemOutcome::Failed);
            Report(name + " not read: the device did not answer\n");
            // False queues the file for another pass.
            return false;
        }
        const auto localBytes = local.ReadAt(localSize - overlap, overlap);
        // A mismatch, or local bytes that cannot be read, leave offset 0, so the file is rewritten
        // from the start.
        const bool same = localBytes && cardBytes->size() >= overlap &&
                          std::equal(localBytes->begin(), localBytes->end(), cardBytes->begin());
        if (same) offset = localSize;
    }
    // Offset 0 truncates the file; otherwise the descriptor is moved to the end to append.
    if (offset == 0 ? !local.Truncate() : !local.SeekToEnd()) {
        NoteLocalError(cardPath, errno);
        progress.AddDone(cardSize);
        progress.EndItem(EItemOutcome::Failed);
        Report(name + " skipped due to local access error\n");
        return true;
    }
    // begun makes a file that is retried in later passes count only once as copied anew or
    // continued.
    if (!begun) ++(offset == 0 ? summary_.filesCopiedAnew : summary_.filesContinued);
    begun = true;
    // Bytes already present locally count as done.
    progress.AddDone(offset);
    progress.SetCurrentDone(offset);

    const std::string startText = PercentText(FilePercent(offset, cardSize));
    if (console) {
        // The start percentage is written and then backspaced over, so the closing percentage
        // overwrites it on the same line.
        console->Write(name + startText + std::string(startText.size(), '\b'));
        console->TransferBegin();
    }
    const SCardCopyResult outcome = card_.ReadFileInto(
        cardPath, offset, item.entry, local.Fd(), !unlockedRead,
        [&progress](std::uint64_t bytes) { progress.Advance(bytes); },
        StopEvent());
    // bytesCopied adds the bytes written in every pass, including passes later retried.
    summary_.bytesCopied += outcome.bytesWritten;
    if (console) {
        console->TransferEnd();
        console->Write(PercentText(FilePercent(progress.CurrentDone(), cardSize)));
    }
    // A file the run stopped in is left incomplete as one the device did not give whole, and its
    // line says so. The reason is taken from how the copy ended, not from whether a stop came
    // meanwhile, so that the same run always ends with the same lines.
    const bool incomplete = outcome.end != ECardCopyEnd::Complete && outcome.end != ECardCopyEnd::LocalError;
    if (incomplete) {
        const std::string why = IncompleteReason(outcome);
        Report(" \u2014 not complete: " + why);
        NoteIncomplete(cardPath, why);
    }
    Report("\n");
    if (outcome.end == ECardCopyEnd::Complete) {
        ++summary_.filesComplete;
        progress.EndItem(EItemOutcome::Done);
    } else if (outcome.end == ECardCopyEnd::LocalError) {
        NoteLocalError(cardPath, outcome.localErrno);
        progress.EndItem(EItemOutcome::Failed);
    } else {
        progress.EndItem(EItemOutcome::Failed);
    }
    // Only device-side incomplete ends return false, which is what Copy retries.
    return !incomplete;
}

}  // namespace trv
