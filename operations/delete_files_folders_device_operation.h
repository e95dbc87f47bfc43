#pragma once
// CDeleteFilesFoldersDeviceOperation: deletes files and folders on the device's memory card.
//
// The input is the list of entries to delete, each with its full card path (the folder followed
// by the entry's name) and its card entry, whose attribute bit 0x10 marks a folder. Entries are
// taken in order, each with the session held for the whole entry:
// - a file gets one delete request;
// - a folder is listed and its contents deleted (subfolders with everything in them); only when
//   every child went is the folder itself deleted. A folder whose listing gave nothing (not even
//   "..") is left in place, as is one with a child that could not be deleted.
// A failed entry does not stop the next one. Nothing is reported by message: the outcome of each
// entry is in Outcomes(), and a re-read listing shows what is left.
//
// An entry whose name is empty, "." or "..", or holds "/" or NUL, is not sent to the device
// (a ".." row of a listing is the parent folder, never something to delete).
//
// Cancel() ends the run before the next entry and aborts the transfer in progress.

#include <cstdint>
#include <string>
#include <vector>

#include "link/modbus_helper.h"
#include "operations/copy_files_folders_operation.h"
#include "operations/long_run_device_operation.h"

namespace trv {

enum class EDeleteOutcome {
    NotTried,  // the run ended before it, or the bus could not be had for it
    Deleted,
    Failed,   // the device refused, did not answer, or a folder kept a child
    Refused,  // the entry's name is not one to delete
};

class CDeleteFilesFoldersDeviceOperation : public CLongRunDeviceOperation {
public:
    CDeleteFilesFoldersDeviceOperation(CModBusHelper& session, std::uint8_t slave,
                                       std::vector<CFileFolderInfo> entries);

    // False when stopped (before the first entry or between two).
    bool Run(CEvent* stopEvent) override;

    // Progress(): done and total count entries, the current item is the entry's card path; an
    // entry whose name is refused ends as skipped.

    // One per input entry, in input order; read after Run() has returned.
    const std::vector<EDeleteOutcome>& Outcomes() const { return outcomes_; }

private:
    EDeleteOutcome DeleteEntry(const CFileFolderInfo& entry);
    bool DeleteFolder(const std::string& path);

    CModBusHelper& session_;
    std::uint8_t slave_;
    std::vector<CFileFolderInfo> entries_;
    std::vector<EDeleteOutcome> outcomes_;
};

}  // namespace trv
