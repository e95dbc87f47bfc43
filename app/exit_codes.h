#pragma once
// The exit status of every command-line action: a cron job or a script must be able to tell
// success from each kind of failure without reading the printed text.

namespace trv {

enum class EExitCode : int {
    Success = 0,            // for synchronization: every file complete
    UsageError = 1,         // usage or parameter error
    NoConnection = 2,       // port missing, busy or not permitted; modem did not connect
    DeviceError = 3,        // no answer or an error answer; a card file not read completely
    LocalFileError = 4,     // a local file or folder could not be created, read or written
    Cancelled = 5,          // cancelled by a signal
    VerificationFailed = 6, // what was read back differs from what was written
    SignatureMismatch = 7,  // a signature does not match, or a file has none
};

inline int ToExitStatus(EExitCode code) { return static_cast<int>(code); }

}  // namespace trv
