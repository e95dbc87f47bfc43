/*
 * Asks the file manager's questions as modal message boxes over the owner window, with every
 * button text taken from the window's language. AskLocalError turns the pressed button into a
 * copy's answer, and AskYesNo is a plain confirmation.
 */
#include "ui/file_manager/file_manager_questions.h"

#include <QMessageBox>
#include <QPushButton>

#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"

namespace trv::ui {

ELocalErrorAnswer CFileManagerQuestions::AskLocalError(const SLocalErrorQuestion& question) {
    // Only a sharing error gets its own text; every other error kind shows the access-denied
    // message.
    const char* key = question.error == ELocalError::Sharing ? "IDS_FILE_SHARING_ERROR" : "IDS_FILE_ACCESS_DENIED";
    QMessageBox box(QMessageBox::Critical, Text("IDS_FILE_ERROR"), ToQString(FormatText(Tr(key), question.localPath)),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, owner_);
    box.setObjectName(QStringLiteral("localFileError"));
    box.button(QMessageBox::Abort)->setText(Text("IDS_MESSAGE_ABORT"));
    box.button(QMessageBox::Retry)->setText(Text("IDS_RETRY"));
    box.button(QMessageBox::Ignore)->setText(Text("IDS_MESSAGE_IGNORE"));
    switch (box.exec()) {
        case QMessageBox::Retry: return ELocalErrorAnswer::Retry;
        case QMessageBox::Ignore: return ELocalErrorAnswer::Ignore;
        // Any result other than Retry or Ignore counts as Abort.
        default: return ELocalErrorAnswer::Abort;
    }
}

bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setObjectName(QStringLiteral("confirmation"));
    box.button(QMessageBox::Yes)->setText(Text("IDS_MESSAGE_YES"));
    box.button(QMessageBox::No)->setText(Text("IDS_MESSAGE_NO"));
    // Any result but Yes, such as No, answers false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace trv::ui
