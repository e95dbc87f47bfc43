/*
 * Runs the merge action. It checks that -o is given, gathers the input files, and refuses an
 * output that is a folder or, without --overwrite, one that already exists. It then runs the merge
 * on a worker thread and prints a message for each input, and for the output, whose result has a
 * text to show. The status is 1 for a missing -o, 4 for an unlistable folder or any shown message,
 * and 5 when a signal stopped the run.
 */
#include <sys/stat.h>

#include <optional>

#include "app/command_line/archive/action_support.h"
#include "app/command_line/archive/actions.h"
#include "app/command_line/archive/options.h"
#include "app/command_line/console.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "operations/archive_merge_operation.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// lstat does not follow links, so a link whose target is missing still counts as existing and
// stops the merge unless --overwrite is given.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link that points to a folder is refused as a folder too.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

EExitCode RunMergeAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    const std::optional<std::string> output = OptionValue(options, kOutputOption);
    if (!output || output->empty()) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "-o"));
        return EExitCode::UsageError;
    }
    EExitCode status = EExitCode::Success;
    // The inputs are checked before the output, so a bad operand list is reported even when -o
    // names a folder.
    const auto inputs = ActionInputs(options.operands, [&console](const std::string& m) { console.Line(m); }, status);
    if (!inputs) return status;
    // A folder is never replaced, with or without --overwrite; the user meant a file in it.
    if (IsFolder(*output)) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OUTPUT_IS_FOLDER"), *output));
        return EExitCode::LocalFileError;
    }
    // The window asks before it replaces a file; here --overwrite is that answer.
    if (!OptionGiven(options, kOverwriteOption) && Exists(*output)) {
        console.Line(FormatText(Tr("IDS_CONSOLE_TARGET_EXISTS"), *output));
        return EExitCode::LocalFileError;
    }

    CMergeFilesOperation operation({inputs->files, *output});
    if (!RunArchiveOperation(operation, signals.Arrived())) return EExitCode::Cancelled;
    const SMergeReport& report = operation.Report();
    bool failed = !inputs->unreadableFolders.empty();
    // The report's entries are matched to the files by index. The bound on both sizes keeps a
    // report shorter or longer than the file list from being read past either end.
    for (std::size_t i = 0; i < report.inputs.size() && i < inputs->files.size(); ++i) {
        const SArchiveTextKey text = TextKeyOf(report.inputs[i]);
        // Only results whose text is shown are printed and count as failures.
        if (!text.Shown()) continue;
        console.Line(FileMessage(text, inputs->files[i]));
        failed = true;
    }
    const SArchiveTextKey text = TextKeyOf(report.result);
    if (text.Shown()) {
        console.Line(FileMessage(text, *output));
        failed = true;
    }
    return failed ? EExitCode::LocalFileError : EExitCode::Success;
}

}  // namespace trv
