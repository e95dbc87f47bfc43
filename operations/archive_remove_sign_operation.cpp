/*
 * Removes signatures from source files into an output folder and uses the operation's questions
 * object to decide what happens to each target that already exists.
 */
#include "operations/archive_remove_sign_operation.h"

#include "operations/operation_questions.h"

namespace trv {
namespace {

// A target is replaced whole or left: an Append answer, which is not offered, leaves it as Skip
// does.
ExistingTargetChoice TargetChoiceOf(EExistingFileAnswer answer) {
    switch (answer) {
        case EExistingFileAnswer::Rewrite: return ExistingTargetChoice::Overwrite;
        case EExistingFileAnswer::RewriteAll: return ExistingTargetChoice::OverwriteAll;
        case EExistingFileAnswer::AppendAll:
        case EExistingFileAnswer::SkipAll: return ExistingTargetChoice::SkipAll;
        case EExistingFileAnswer::Cancel: return ExistingTargetChoice::Cancel;
        case EExistingFileAnswer::Append:
        case EExistingFileAnswer::Skip: break;
    }
    return ExistingTargetChoice::Skip;
}

}  // namespace

bool CRemoveSignOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    ExistingTargetQuestion askExisting;
    // When the operation has no questions object, askExisting stays an empty function.
    if (IOperationQuestions* questions = Questions()) {
        askExisting = [questions](const std::string& target) {
            // Each answer goes through TargetChoiceOf, so Append becomes Skip and AppendAll
            // becomes SkipAll.
            return TargetChoiceOf(questions->AskExistingFile({target, false}));
        };
    }
    report_ = RemoveSignatures(input_.sources, input_.outputFolder, askExisting, Hooks(input_.sources));
    // Only a Stopped end returns false; every other end returns true, with the details in report_.
    return report_.end != ArchiveRunEnd::Stopped;
}

}  // namespace trv
