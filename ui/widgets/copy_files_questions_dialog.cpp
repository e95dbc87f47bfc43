/*
 * Builds the existing-file question window from a fixed table of answer buttons, and lets
 * CExistingFileQuestions turn each question into one modal showing of that window. Each button
 * stores its answer and accepts the dialog. Ask presets Cancel, so any other way of closing the
 * window yields Cancel.
 */
#include "ui/widgets/copy_files_questions_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "ui/shell/texts.h"

namespace trv::ui {
namespace {

struct SAnswerButton {
    EExistingFileAnswer answer;
    const char* key;
    bool append;
};

// In the order of the answers; four in the first row, three in the second.
constexpr SAnswerButton kButtons[] = {
    {EExistingFileAnswer::Append, "IDS_APPEND", true},       {EExistingFileAnswer::AppendAll, "IDS_APPEND_ALL", true},
    {EExistingFileAnswer::Rewrite, "IDS_REWRITE", false},    {EExistingFileAnswer::RewriteAll, "IDS_REWRITE_ALL", false},
    {EExistingFileAnswer::Skip, "IDS_SKIP", false},          {EExistingFileAnswer::SkipAll, "IDS_SKIP_ALL", false},
    {EExistingFileAnswer::Cancel, "IDS_CANCEL", false},
};
// Table entries with an index below this go in the first row: Append, Append all, Rewrite and
// Rewrite all.
constexpr int kFirstRow = 4;

}  // namespace

CCopyFilesQuestionsDlg::CCopyFilesQuestionsDlg(const SExistingFileQuestion& question, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Text("IDS_COPY_ACTION"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(ToQString(FormatText(Tr("IDS_COPY_QUESTION"), GetFileNameOfPath(question.localPath))), this);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    layout->addWidget(text);
    auto* buttons = new QGridLayout;
    int shownInRow[2] = {0, 0};  // hidden buttons leave no gap
    for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
        const SAnswerButton& b = kButtons[i];
        if (b.append && !question.appendOffered) continue;
        auto* button = new QPushButton(Text(b.key), this);
        // A focused button does not become the default, so Enter does not pick an answer by
        // itself.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, answer = b.answer] {
            answer_ = answer;
            accept();
        });
        const int row = i < kFirstRow ? 0 : 1;
        // Columns count only the buttons shown in that row. When append is not offered, Rewrite
        // lands in column 0 of row 0 and Rewrite all in column 1.
        buttons->addWidget(button, row, shownInRow[row]++);
    }
    layout->addLayout(buttons);
}

EExistingFileAnswer CCopyFilesQuestionsDlg::Ask() {
    answer_ = EExistingFileAnswer::Cancel;
    exec();
    return answer_;
}

EExistingFileAnswer CExistingFileQuestions::AskExistingFile(const SExistingFileQuestion& question) {
    return CCopyFilesQuestionsDlg(question, parent_).Ask();
}

// Every local-error question gets kCancelLocalError, and no window is shown.
ELocalErrorAnswer CExistingFileQuestions::AskLocalError(const SLocalErrorQuestion&) { return kCancelLocalError; }

}  // namespace trv::ui
