#pragma once
// The questions an operation asks while it runs, as one interface that a front end answers: the
// command line by its options, the window by a dialog.
//
// An operation asks on its worker thread and waits for the answer. A front end implements this
// interface for its own thread: the runner (operation_runner.h) holds the question, wakes the
// front end, has it answered there and hands the answer back; a cancel answers a pending
// question at once with the answer that ends the run.

#include <string>

namespace trv {

// The answers for a local file that exists already. Append continues it, Rewrite replaces it,
// Skip leaves it; the "All" answers also answer the same question for the rest of the run.
// Cancel leaves it and ends the run.
enum class EExistingFileAnswer { Append, AppendAll, Rewrite, RewriteAll, Skip, SkipAll, Cancel };

struct SExistingFileQuestion {
    std::string localPath;
    // False when the file can only be replaced whole or left: Append and AppendAll are not offered.
    bool appendOffered = true;
};

// Why a local file could not be opened: another program holds it, or this user may not write it.
enum class ELocalError { Sharing, AccessDenied };

// The answers for such a file: Abort leaves it and ends the run, Retry opens it again (and asks
// again when that fails), Ignore leaves it.
enum class ELocalErrorAnswer { Abort, Retry, Ignore };

struct SLocalErrorQuestion {
    std::string localPath;
    ELocalError error = ELocalError::Sharing;
};

class IOperationQuestions {
public:
    virtual ~IOperationQuestions() = default;
    virtual EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& question) = 0;
    virtual ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) = 0;
};

// The answers a cancel gives: the ones that end the run.
inline constexpr EExistingFileAnswer kCancelExistingFile = EExistingFileAnswer::Cancel;
inline constexpr ELocalErrorAnswer kCancelLocalError = ELocalErrorAnswer::Abort;

}  // namespace trv
