#pragma once
// What the archive actions share: their input files, their messages, and running an archive
// operation so that a signal stops it cleanly.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_codes.h"
#include "archive/archive_text_keys.h"
#include "operations/archive_operation.h"
#include "operations/operation_questions.h"
#include "platform/event.h"

namespace trv {

struct SArchiveInputs {
    std::vector<std::string> files;
    std::vector<std::string> unreadableFolders;  // folders named that could not be listed
    std::vector<std::string> foldersWithoutFiles;  // folders named that hold no ".csv" file
};

// The files of the operands, in their order. A folder stands for its ".csv" files (any letter
// case; regular files or links to them, not its sub-folders) in name order; anything else is
// taken as a file as it stands, so that a missing one is reported by the tool that reads it.
SArchiveInputs CollectArchiveInputs(const std::vector<std::string>& operands);

// The inputs of an action, each folder that could not be listed named through say. None when
// there is no file at all, and then status tells why: 4 when a folder could not be listed, 1
// (after the message) when the operands name no file; folders without ".csv" files are then
// named, since a folder that holds the archives one level down is the likely mistake.
std::optional<SArchiveInputs> ActionInputs(const std::vector<std::string>& operands,
                                           const std::function<void(const std::string&)>& say, EExitCode& status);

// Writes a line to standard error (the messages of an action whose standard output is a table).
void ErrorLine(const std::string& text);

// The text of a tool's result for a file: the text with the path in place of its "%s", or
// "path: text" for a text without one.
std::string FileMessage(const SArchiveTextKey& text, const std::string& path);

// Runs the operation on a worker thread until it ends or the interrupt event is set (then it is
// cancelled and joined), its questions answered by questions (none: it asks none). False when
// interrupted. While it runs, a terminal on standard error shows which file is read and how far.
bool RunArchiveOperation(CArchiveOperation& operation, const CEvent& interrupt,
                         IOperationQuestions* questions = nullptr);

}  // namespace trv
