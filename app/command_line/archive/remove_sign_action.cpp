#include <optional>

#include "app/command_line/archive/action_support.h"
#include "app/command_line/archive/actions.h"
#include "app/command_line/archive/options.h"
#include "app/command_line/console.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "operations/archive_remove_sign_operation.h"
#include "platform/paths.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// The command line's answer with --overwrite: every existing target is replaced (a command line
// cannot ask; the window asks first).
class COverwritePolicy : public IOperationQuestions {
public:
    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion&) override { return EExistingFileAnswer::RewriteAll; }
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion&) override { return ELocalErrorAnswer::Ignore; }
};

// The message of a file that was not written as asked; none for a written one and, with
// --skip-existing, for one skipped. Without it, a skipped file is an existing target the user
// did not allow to replace.
std::optional<std::string> MessageOf(const SSignatureRemovalEntry& entry, bool skipExisting) {
    switch (entry.result) {
        case SignatureRemovalResult::Written: return std::nullopt;
        case SignatureRemovalResult::Skipped:
            if (skipExisting) return std::nullopt;
            return FormatText(Tr("IDS_CONSOLE_TARGET_EXISTS"), entry.target);
        case SignatureRemovalResult::TargetCreateError:
        case SignatureRemovalResult::WriteError: return FileMessage(TextKeyOf(entry.result), entry.target);
        case SignatureRemovalResult::TargetIsSource:
        case SignatureRemovalResult::SourceOpenError:
        case SignatureRemovalResult::ReadError: break;
    }
    return FileMessage(TextKeyOf(entry.result), entry.source);
}

}  // namespace

EExitCode RunRemoveSignAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    const std::optional<std::string> folder = OptionValue(options, kOutputOption);
    const bool overwrite = OptionGiven(options, kOverwriteOption);
    const bool skipExisting = OptionGiven(options, kSkipExistingOption);
    if (!folder || folder->empty()) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "-o"));
        return EExitCode::UsageError;
    }
    if (overwrite && skipExisting) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OPTIONS_CONFLICT"), "--overwrite", "--skip-existing"));
        return EExitCode::UsageError;
    }
    EExitCode status = EExitCode::Success;
    const auto inputs = ActionInputs(options.operands, [&console](const std::string& m) { console.Line(m); }, status);
    if (!inputs) return status;
    if (!CreateFolderPath(*folder)) {
        console.Write(FormatText("%s: '%s'\n", Tr("IDS_CREATE_FOLDER_FAILED"), *folder));
        return EExitCode::LocalFileError;
    }

    COverwritePolicy overwriteAll;  // without it no question is asked: an existing target is skipped
    CRemoveSignOperation operation({inputs->files, *folder});
    if (!RunArchiveOperation(operation, signals.Arrived(), overwrite ? &overwriteAll : nullptr))
        return EExitCode::Cancelled;
    bool failed = !inputs->unreadableFolders.empty();
    for (const SSignatureRemovalEntry& entry : operation.Report().files) {
        if (const std::optional<std::string> message = MessageOf(entry, skipExisting)) {
            console.Line(*message);
            failed = true;
        }
    }
    return failed ? EExitCode::LocalFileError : EExitCode::Success;
}

}  // namespace trv
