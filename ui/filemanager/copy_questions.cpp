/*
 * Builds the window that asks what to do with a local file that already exists during a copy, and
 * answers an operation's questions with it and with message boxes. AskExistingFile runs
 * CCopyFilesQuestionsDlg modally and returns whatever a button's lambda stored in answer_ before
 * accepting. AskLocalError turns a sharing or access error into Abort, Retry or Ignore. AskYesNo
 * is a separate helper that puts the window's language on the Yes and No buttons.
 */
#include "ui/filemanager/copy_questions.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <string_view>

#include "platform/paths.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

// The buttons in the order of the answers; the first four make the first row.
constexpr std::array<std::string_view, CCopyFilesQuestionsDlg::kAnswerCount> kAnswerKeys = {
    "IDS_APPEND", "IDS_APPEND_ALL", "IDS_REWRITE", "IDS_REWRITE_ALL", "IDS_SKIP", "IDS_SKIP_ALL", "IDS_CANCEL"};
// Index of the first button in the second row: answers 0 to 3 fill row 0, columns 0 to 3, and
// answers 4 to 6 fill row 1, columns 0 to 2.
constexpr int kFirstRow = 4;

}  // namespace

CCopyFilesQuestionsDlg::CCopyFilesQuestionsDlg(const SExistingFileQuestion& question, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("copyQuestion"));
    setWindowTitle(Text("IDS_COPY_ACTION"));
    setModal(true);
    auto* text = new QLabel(ToQString(FormatText(Tr("IDS_COPY_QUESTION"), GetFileNameOfPath(question.localPath))), this);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    auto* grid = new QGridLayout;
    // Each button's answer is its index cast to EExistingFileAnswer, so kAnswerKeys and the enum
    // must keep the same order. For example, n = 5 is IDS_SKIP_ALL, which goes to row 1, column 5
    // - 4 = 1.
    for (int n = 0; n < kAnswerCount; ++n) {
        auto* button = new QPushButton(Text(kAnswerKeys[static_cast<std::size_t>(n)]), this);
        // A button that is not auto-default does not become the default for Enter when it gets
        // focus.
        button->setAutoDefault(false);
        const auto answer = static_cast<EExistingFileAnswer>(n);
        connect(button, &QPushButton::clicked, this, [this, answer] {
            answer_ = answer;
            accept();
        });
        const bool append = answer == EExistingFileAnswer::Append || answer == EExistingFileAnswer::AppendAll;
        // The Append buttons are hidden rather than left out, so the grid keeps its places and
        // Button() still returns all seven.
        button->setVisible(question.appendOffered || !append);
        grid->addWidget(button, n < kFirstRow ? 0 : 1, n < kFirstRow ? n : n - kFirstRow);
        buttons_[static_cast<std::size_t>(n)] = button;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(grid);
    // The window takes the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

EExistingFileAnswer CFileManagerQuestions::AskExistingFile(const SExistingFileQuestion& question) {
    CCopyFilesQuestionsDlg dialog(question, owner_);
    // The dialog's result code is ignored; only the answer stored by a button counts.
    dialog.exec();
    return dialog.Answer();
}

ELocalErrorAnswer CFileManagerQuestions::AskLocalError(const SLocalErrorQuestion& question) {
    // Any error other than Sharing gets the access-denied text.
    const char* key = question.error == ELocalError::Sharing ? "IDS_FILE_SHARING_ERROR" : "IDS_FILE_ACCESS_DENIED";
    QMessageBox box(QMessageBox::Critical, Text("IDS_FILE_ERROR"), ToQString(FormatText(Tr(key), question.localPath)),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, owner_);
    box.setObjectName(QStringLiteral("localFileError"));
    box.button(QMessageBox::Abort)->setText(Text("IDS_MESSAGE_ABORT"));
    box.button(QMessageBox::Retry)->setText(Text("IDS_RETRY"));
    box.button(QMessageBox::Ignore)->setText(Text("IDS_MESSAGE_IGNORE"));
    // Any result other than Retry or Ignore ends as Abort.
    switch (box.exec()) {
        case QMessageBox::Retry: return ELocalErrorAnswer::Retry;
        case QMessageBox::Ignore: return ELocalErrorAnswer::Ignore;
        default: return ELocalErrorAnswer::Abort;
    }
}

bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("confirmation"));
    box.button(QMessageBox::Yes)->setText(Text("IDS_MESSAGE_YES"));
    box.button(QMessageBox::No)->setText(Text("IDS_MESSAGE_NO"));
    // Any other result, including closing the box without a button, counts as No.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace trv::ui
