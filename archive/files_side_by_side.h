#pragma once
// Running one pass per file over many files on every processor core.
//
// Reading and hashing an archive file keeps one core busy; a folder of files is read several files
// at a time so that every core works, and the callers keep their results in the files' order.

#include <cstddef>
#include <functional>

#include "archive/archive_task.h"

namespace trv {

// pass(i, hooks) handles file i of `files` and answers false when it was stopped. It is called on
// `workers` threads (0: one per processor core), each taking the next file not yet taken, so
// passes of different files run at the same time; each i is passed exactly once, and the results
// a pass keeps by its index need no lock.
// The hooks given to a pass call the caller's hooks one thread at a time (they need not be
// thread-safe) and must be given reports that carry the file's index i. Reports of different
// files interleave; a completed run reports last the last file's last report, as a run over one
// file after the other does. Once a stop is seen, no pass reports again.
// Answers false when stopped (the stop test is also asked before each file).
bool RunFilesSideBySide(std::size_t files, const SArchiveTaskHooks& hooks, unsigned workers,
                        const std::function<bool(std::size_t, const SArchiveTaskHooks&)>& pass);

}  // namespace trv
