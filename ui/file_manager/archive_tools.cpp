/*
 * Runs the file manager's archive tools on the selected paths: checking and removing signatures,
 * merging, finding three extremes and selecting by range. Each tool keeps only the selected CSV
 * files and asks the user for what it needs (a key, a folder, an output file, channels or limits).
 * It then builds an operation input with UTF-8 paths and runs it in a CLongRunDlg through
 * RunInProgressWindow. A callback reads the operation's result after the run and shows it in a
 * result dialog or in a message box chosen by its outcome. RemoveSignInto and MergeInto do the
 * work for a folder or output already given.
 */
#include "ui/file_manager/archive_tools.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

#include "archive/archive_text_keys.h"
#include "operations/archive_check_sign_operation.h"
#include "operations/archive_extremes_operation.h"
#include "operations/archive_merge_operation.h"
#include "operations/archive_range_operation.h"
#include "operations/archive_remove_sign_operation.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/file_manager/channel_select_dialog.h"
#include "ui/file_manager/range_select_dialog.h"
#include "ui/file_manager/result_dialogs.h"
#include "ui/file_manager/signature_key_dialog.h"
#include "ui/shell/texts.h"
#include "ui/widgets/copy_files_questions_dialog.h"
#include "ui/widgets/long_run_dialog.h"

namespace trv::ui {
namespace {

// Keeps the order of the paths, which the operation inputs take in UTF-8.
std::vector<std::string> Utf8Paths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) out.push_back(ToUtf8(path));
    return out;
}

// Runs the operation in a busy window (the archive tools use no device: polling goes on), with
// the given answerer; then, unless it was cancelled or stopped, hands it to use.
template <class Operation, class Input, class Use>
void RunInProgressWindow(QWidget* parent, Input input, IOperationQuestions* questions, Use use) {
    // The reference is taken before the unique_ptr moves into the dialog, since owned is empty
    // afterwards; use reads the operation through it.
    auto owned = std::make_unique<Operation>(std::move(input));
    const Operation& operation = *owned;
    CLongRunDlg dialog(std::move(owned), parent);
    // Most tools pass nullptr; only RemoveSignInto supplies an answerer, a CExistingFileQuestions.
    dialog.SetQuestions(questions);
    if (dialog.RunModal(false)) use(operation);
}

// A message for a code that has a text, with the path concerned for "%s".
void ShowOutcome(QWidget* parent, SArchiveTextKey text, const std::string& path, const char* captionKey,
                 QMessageBox::Icon icon) {
    // Outcomes without a text show nothing. The translated text is formatted with path, which
    // callers pass empty when no file applies.
    if (!text.Shown()) return;
    QMessageBox box(icon, Text(captionKey), ToQString(FormatText(Tr(text.key), path)), QMessageBox::Ok, parent);
    box.exec();
}

// The channels picked in the channel window; none when it was cancelled or nothing was ticked.
std::optional<PickedChannels> PickChannels(QWidget* parent) {
    CSelectChanelsDlg dialog(parent);
    // Cancelling and ticking nothing both give nullopt, so callers need only one check.
    if (dialog.exec() != QDialog::Accepted || dialog.Picked().none()) return std::nullopt;
    return dialog.Picked();
}

}  // namespace

// Keeps existing regular files whose suffix is csv in any case, in the given order; a.CSV stays,
// while b.txt and folders are dropped.
QStringList ArchiveInputs(const QStringList& selected) {
    QStringList files;
    for (const QString& path : selected) {
        const QFileInfo info(path);
        if (info.isFile() && info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
            files.push_back(path);
    }
    return files;
}

// The tool stops quietly when there is no CSV file, when the key dialog is cancelled or when it
// gives no key. The output dialog opens only when the operation produced results.
void CheckSignTool(QWidget* parent, const QStringList& selected) {
    const QStringList files = ArchiveInputs(selected);
    if (files.isEmpty()) return;
    CDigitalSignatureCheckInputDlg keyDialog(parent);
    if (keyDialog.exec() != QDialog::Accepted) return;
    const std::optional<SignatureKey> key = keyDialog.Key();
    if (!key) return;
    RunInProgressWindow<CCheckDigitalSignOperation>(
        parent, SCheckDigitalSignInput{Utf8Paths(files), *key, false}, nullptr,
        [parent](const CCheckDigitalSignOperation& checked) {
            if (checked.Results()) CDigitalSignatureCheckOutputDlg(*checked.Results(), parent).exec();
        });
}

void RemoveSignTool(QWidget* parent, const QStringList& selected) {
    // The selection is checked before the folder is asked for, so no folder dialog opens without
    // CSV files; RemoveSignInto filters the selection again itself.
    if (ArchiveInputs(selected).isEmpty()) return;
    const QString folder = QFileDialog::getExistingDirectory(parent, Text("IDS_FIND_DIR"));
    if (folder.isEmpty()) return;
    RemoveSignInto(parent, selected, folder);
}

void RemoveSignInto(QWidget* parent, const QStringList& selected, const QString& folder) {
    const QStringList files = ArchiveInputs(selected);
    if (files.isEmpty()) return;
    // questions lives in this frame, and the run happens inside RunInProgressWindow, so the
    // pointer outlives the run.
    CExistingFileQuestions questions(parent);
    RunInProgressWindow<CRemoveSignOperation>(
        parent, SRemoveSignInput{Utf8Paths(files), ToUtf8(folder)}, &questions,
        [parent](const CRemoveSignOperation& removed) {
            // A file whose copy would have replaced it is kept; the user is told why it has no copy.
            for (const SSignatureRemovalEntry& entry : removed.Report().files) {
                if (entry.result == SignatureRemovalResult::TargetIsSource)
                    ShowOutcome(parent, TextKeyOf(entry.result), entry.source, "IDS_REMOVE_SIGN",
                                QMessageBox::Warning);
            }
        });
}

void MergeTool(QWidget* parent, const QStringList& selected) {
    if (ArchiveInputs(selected).isEmpty()) return;
    // With the default suffix, a name typed without one is saved as .csv.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    MergeInto(parent, selected, dialog.selectedFiles().first());
}

void MergeInto(QWidget* parent, const QStringList& selected, const QString& output) {
    const QStringList files = ArchiveInputs(selected);
    if (files.isEmpty()) return;
    // The callback runs inside RunInProgressWindow before MergeInto returns, which is while
    // output, captured by reference, still exists.
    RunInProgressWindow<CMergeFilesOperation>(
        parent, SMergeFilesInput{Utf8Paths(files), ToUtf8(output)}, nullptr,
        [parent, &output](const CMergeFilesOperation& merged) {
            // A merge that could not be completed left the output as it was; the user must know.
            ShowOutcome(parent, TextKeyOf(merged.Report().result), ToUtf8(output), "IDS_MERGE_FILES",
                        QMessageBox::Critical);
        });
}

void ThreeExtremesTool(QWidget* parent, const QStringList& selected) {
    // Channels are asked for before the selection is filtered, so the channel window opens even
    // when no CSV file was selected.
    const std::optional<PickedChannels> picked = PickChannels(parent);
    if (!picked) return;
    const QStringList files = ArchiveInputs(selected);
    if (files.isEmpty()) return;
    RunInProgressWindow<CCalc3ExtremusOperation>(
        parent, SCalc3ExtremusInput{Utf8Paths(files), *picked}, nullptr,
        [parent](const CCalc3ExtremusOperation& calculated) {
            if (!calculated.Result()) return;
            const SExtremesResult& result = *calculated.Result();
            // Only Found opens the result window; any other outcome goes to ShowOutcome with no
            // path and shows nothing if it has no text.
            if (result.outcome == ValueSelectionOutcome::Found)
                C3ExtrenumResultDlg(result, parent).exec();
            else
                ShowOutcome(parent, TextKeyOf(result.outcome), {}, "IDS_FILE_ERROR", QMessageBox::Critical);
        });
}

void SelectByRangeTool(QWidget* parent, const QStringList& selected) {
    const std::optional<PickedChannels> picked = PickChannels(parent);
    if (!picked) return;
    const QStringList files = ArchiveInputs(selected);
    if (files.isEmpty()) return;
    CRangeSelectDlg rangeDialog(parent);
    if (rangeDialog.exec() != QDialog::Accepted) return;
    RunInProgressWindow<CSelectByRangeOperation>(
        parent, SSelectByRangeInput{Utf8Paths(files), *picked, rangeDialog.Limits()}, nullptr,
        [parent](const CSelectByRangeOperation& selection) {
            if (!selection.Result()) return;
            const SRangeResult& result = *selection.Result();
            // NothingInRange is a warning under the range-selection caption, while NoValues and
            // OutOfMemory are errors under the file-error caption; a value outside these cases
            // shows nothing.
            switch (result.outcome) {
                case ValueSelectionOutcome::Found: CSelectByRangeResultDlg(result, parent).exec(); return;
                case ValueSelectionOutcome::NothingInRange:
                    ShowOutcome(parent, TextKeyOf(result.outcome), {}, "IDS_SEL_BY_RANGE_REZ", QMessageBox::Warning);
                    return;
                case ValueSelectionOutcome::NoValues:
                case ValueSelectionOutcome::OutOfMemory:
                    ShowOutcome(parent, TextKeyOf(result.outcome), {}, "IDS_FILE_ERROR", QMessageBox::Critical);
                    return;
            }
        });
}

}  // namespace trv::ui
