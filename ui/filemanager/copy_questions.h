#pragma once
// The questions of a copy from the card, as the window asks them.
//
// CCopyFilesQuestionsDlg asks what to do with a local file that exists already: seven buttons in
// two rows (Append, Append all, Rewrite, Rewrite all; Skip, Skip all, Cancel). Closing it without
// a button is Cancel. Where appending is not offered, the two Append buttons are not shown.
//
// CFileManagerQuestions answers an operation's questions with that window and, for a local file
// that cannot be opened, with an error message offering Abort, Retry and Ignore.

#include <QDialog>
#include <array>

#include "operations/operation_questions.h"

class QPushButton;

namespace trv::ui {

class CCopyFilesQuestionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnswerCount = 7;

    CCopyFilesQuestionsDlg(const SExistingFileQuestion& question, QWidget* parent);

    // The answer given (Cancel until a button is pressed).
    EExistingFileAnswer Answer() const { return answer_; }
    QPushButton* Button(EExistingFileAnswer answer) const { return buttons_[static_cast<std::size_t>(answer)]; }

private:
    std::array<QPushButton*, kAnswerCount> buttons_{};
    EExistingFileAnswer answer_ = EExistingFileAnswer::Cancel;
};

class CFileManagerQuestions : public IOperationQuestions {
public:
    // owner: the window the questions stand over.
    explicit CFileManagerQuestions(QWidget* owner) : owner_(owner) {}

    EExistingFileAnswer AskExistingFile(const SExistingFileQuestion& question) override;
    ELocalErrorAnswer AskLocalError(const SLocalErrorQuestion& question) override;

private:
    QWidget* owner_;
};

// A message box with the question icon and Yes and No in the window's language; true for Yes.
bool AskYesNo(QWidget* owner, const QString& caption, const QString& text);

}  // namespace trv::ui
