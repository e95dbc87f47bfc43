#pragma once
// CCopyFilesQuestionsDlg: what to do with a local file that exists already. Seven buttons in the
// order of the answers, in two rows (Append, Append all, Overwrite, Overwrite all; then Skip,
// Skip all, Cancel); a question that offers no append hides the first two. Closing the window
// without a button is Cancel.
//
// CExistingFileQuestions answers an operation's existing-file questions with this window, on the
// thread of the progress window that runs the operation (CLongRunDlgBase::SetQuestions).

#include <QDialog>

#include "operations/operation_questions.h"

namespace trv::ui {

class CCopyFilesQuestionsDlg : public QDialog {
    Q_OBJECT
public:
    CCopyFilesQuestionsDlg(const SExistingFileQuestion& question, QWidget* parent);

    // Shows the window modally; the answer chosen.
    EExistingFileAnswer Ask();

private:
    EExistingFileAnswer answer_ = EExistingFileAnswer::Cancel;
};

// The existing-file questions asked with CCopyFilesQuestionsDlg over the given window. Operations
// that open no locked local file ask no local-error question; one is answered Abort.
class CExistingFileQuestions : public IOperationQuestions {
public:
    explicit CExistingFileQuestions(QWidget* parent) : parent_(parent) {}
    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& question) override;
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) override;

private:
    QWidget* parent_;
};

}  // namespace trv::ui
