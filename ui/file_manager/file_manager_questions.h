#pragma once
// The questions of the file manager's card actions, as the window asks them.
//
// CFileManagerQuestions answers a copy's questions: an existing local file with the copy question
// window (CCopyFilesQuestionsDlg), a local file that cannot be opened with an error message
// offering Abort, Retry and Ignore.

#include <QString>

#include "ui/widgets/copy_files_questions_dialog.h"

class QWidget;

namespace trv::ui {

class CFileManagerQuestions : public CExistingFileQuestions {
public:
    // owner: the window the questions stand over.
    explicit CFileManagerQuestions(QWidget* owner) : CExistingFileQuestions(owner), owner_(owner) {}

    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) override;

private:
    QWidget* owner_;
};

// A message box with the question icon and Yes and No in the window's language; true for Yes.
bool AskYesNo(QWidget* owner, const QString& caption, const QString& text);

}  // namespace trv::ui
