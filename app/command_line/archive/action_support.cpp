#include "app/command_line/archive/action_support.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "app/exit_codes.h"
#include "operations/operation_runner.h"
#include "platform/paths.h"
#include "settings/builtin_texts.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

namespace fs = std::filesystem;

// Writes all of the text unless the stream is closed: a lost message must not end the run.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool IsCsvName(const fs::path& path) { return strcasecmp(path.extension().c_str(), ".csv") == 0; }

// The ".csv" files of a folder in name order; false when it cannot be listed.
bool ListCsvFiles(const std::string& folder, std::vector<std::string>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    std::vector<std::string> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        std::error_code typeError;
        if (IsCsvName(it->path()) && it->is_regular_file(typeError)) found.push_back(it->path().string());
    }
    if (ec) return false;
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

// Shows the progress of a run on a terminal, at most five times a second, from the worker
// thread. Nothing is shown when standard error is not a terminal (a log or a pipe).
class CProgressLine {
public:
    CProgressLine() : shown_(isatty(STDERR_FILENO) == 1) {}
    ~CProgressLine() {
        if (drawn_) Put("\r\033[K");
    }

    void Show(const SOperationProgress& p) {
        if (!shown_ || p.current.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        drawn_ = true;
        Put(FormatText("\r%u/%u %s %u%%\033[K", static_cast<unsigned>(p.done + 1), static_cast<unsigned>(p.total),
                       GetFileNameOfPath(p.current), FilePercent(p.currentDone, p.currentSize)));
    }

private:
    static void Put(const std::string& text) { WriteAll(STDERR_FILENO, text); }

    const bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

SArchiveInputs CollectArchiveInputs(const std::vector<std::string>& operands) {
    SArchiveInputs inputs;
    for (const std::string& operand : operands) {
        std::error_code ec;
        if (!fs::is_directory(operand, ec)) {
            inputs.files.push_back(operand);
        } else if (const std::size_t before = inputs.files.size(); !ListCsvFiles(operand, inputs.files)) {
            inputs.unreadableFolders.push_back(operand);
        } else if (inputs.files.size() == before) {
            inputs.foldersWithoutFiles.push_back(operand);
        }
    }
    return inputs;
}

std::optional<SArchiveInputs> ActionInputs(const std::vector<std::string>& operands,
                                           const std::function<void(const std::string&)>& say, EExitCode& status) {
    SArchiveInputs inputs = CollectArchiveInputs(operands);
    for (const std::string& folder : inputs.unreadableFolders) {
        say(FileMessage(SArchiveTextKey{"IDS_FILE_OPEN_ERROR", 274}, folder));
    }
    if (!inputs.files.empty()) return inputs;
    if (inputs.unreadableFolders.empty()) {
        for (const std::string& folder : inputs.foldersWithoutFiles)
            say(FormatText(Tr("IDS_CONSOLE_FOLDER_NO_CSV"), folder));
        if (inputs.foldersWithoutFiles.empty()) say(Tr("IDS_CONSOLE_NO_FILES"));
        status = EExitCode::UsageError;
    } else {
        status = EExitCode::LocalFileError;
    }
    return std::nullopt;
}

void ErrorLine(const std::string& text) {
    WriteAll(STDERR_FILENO, text + "\n");
}

std::string FileMessage(const SArchiveTextKey& text, const std::string& path) {
    const std::string message = Tr(text.key);
    // The built-in text tells where the path goes; a language file must keep its placeholders.
    if (!ListPlaceholders(GetBuiltinText(text.id)).empty()) return FormatText(message, path);
    return path + ": " + message;
}

bool RunArchiveOperation(CArchiveOperation& operation, const CEvent& interrupt, IOperationQuestions* questions) {
    CProgressLine progress;
    operation.SetProgressListener([&progress](const SOperationProgress& p) { progress.Show(p); });
    const bool ran = COperationRunner(operation, questions).RunUntil(interrupt);
    operation.SetProgressListener(nullptr);  // it refers to the line that ends here
    return ran;
}

}  // namespace trv
