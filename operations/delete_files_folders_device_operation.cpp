#include "operations/delete_files_folders_device_operation.h"

#include "link/bus_operation.h"
#include "protocol/card_path.h"
#include "protocol/session_operations.h"

namespace trv {
namespace {

// Only a named entry below a card folder is deleted: never the parent ("..") or the folder itself
// ("."), never a path whose name could mean something else to the device.
bool IsDeletable(const CFileFolderInfo& entry) {
    const std::string& path = entry.fullPath;
    if (entry.kind == CFileFolderInfo::kParent || path.empty() || path.front() != kCardSeparator)
        return false;
    return IsSafeCardName(std::string_view(path).substr(path.rfind(kCardSeparator) + 1));
}

EItemOutcome ItemOutcomeOf(EDeleteOutcome outcome) {
    switch (outcome) {
        case EDeleteOutcome::Deleted: return EItemOutcome::Done;
        case EDeleteOutcome::Refused: return EItemOutcome::Skipped;
        case EDeleteOutcome::NotTried:
        case EDeleteOutcome::Failed: break;
    }
    return EItemOutcome::Failed;
}

}  // namespace

CDeleteFilesFoldersDeviceOperation::CDeleteFilesFoldersDeviceOperation(
    CModBusHelper& session, std::uint8_t slave, std::vector<CFileFolderInfo> entries)
    : CLongRunDeviceOperation(&session),
      session_(session),
      slave_(slave),
      entries_(std::move(entries)),
      outcomes_(entries_.size(), EDeleteOutcome::NotTried) {
    ProgressState().SetTotal(entries_.size());
}

bool CDeleteFilesFoldersDeviceOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    if (IsStopped()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        COperationProgress& progress = ProgressState();
        progress.BeginItem(entries_[i].fullPath);
        outcomes_[i] = DeleteEntry(entries_[i]);
        progress.AddDone(1);
        progress.EndItem(ItemOutcomeOf(outcomes_[i]));
        if (IsStopped()) return false;
    }
    return !IsStopped();
}

EDeleteOutcome CDeleteFilesFoldersDeviceOperation::DeleteEntry(const CFileFolderInfo& entry) {
    if (!IsDeletable(entry)) return EDeleteOutcome::Refused;
    // The session stays ours for the whole entry. Without a port this reports the missing link.
    CBusOperation held(session_, &StopEvent());
    if (!held) return EDeleteOutcome::NotTried;
    const bool deleted = entry.card.IsDirectory()
                             ? DeleteFolder(entry.fullPath)
                             : CardDelete(session_, slave_, entry.fullPath, &StopEvent());
    return deleted ? EDeleteOutcome::Deleted : EDeleteOutcome::Failed;
}

bool CDeleteFilesFoldersDeviceOperation::DeleteFolder(const std::string& path) {
    const std::vector<SFileInfo> children =
        GetDirectoryListing(session_, slave_, CardListingMask(path), true, &StopEvent());
    // A listing that gave nothing, not even "..", says nothing about the folder: it stays.
    if (children.empty()) return false;
    for (const SFileInfo& child : children) {
        if (child.name == "..") continue;
        // The first child that stays keeps the folder; a cancel or a closed port fails here too.
        if (!DeleteItem(session_, slave_, JoinCardPath(path, child.name), child.IsDirectory(), true,
                        &StopEvent()))
            return false;
    }
    return CardDelete(session_, slave_, path, &StopEvent());
}

}  // namespace trv
