#include <optional>

#include "app/command_line/archive/action_support.h"
#include "app/command_line/archive/actions.h"
#include "app/command_line/archive/options.h"
#include "app/command_line/console.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "archive/signature_key.h"
#include "operations/archive_check_sign_operation.h"
#include "platform/codepage.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

// Only the first 8 characters of a key text make the key: a longer text that is not the 32
// digits of a key is refused, so that a digit lost from a typed key, or a pass phrase thought to
// count whole, does not silently check against another key.
constexpr std::size_t kTextKeyCharacters = 8;
constexpr std::size_t kHexKeyCharacters = 32;

std::optional<SignatureKey> KeyOfText(const std::string& text) {
    const std::size_t length = Utf8Length(text);
    if (length > kTextKeyCharacters && length != kHexKeyCharacters) return std::nullopt;
    return SignatureKeyFromText(text);
}

// The status of the whole check: a signature that fails outweighs a file that could not be read.
EExitCode StatusOf(const std::vector<SCheckDigitalSignEntry>& results, bool unreadableFolder) {
    bool unreadable = unreadableFolder;
    for (const SCheckDigitalSignEntry& entry : results) {
        if (entry.result == SignatureCheckResult::NotMatched || entry.result == SignatureCheckResult::NoSignature)
            return EExitCode::SignatureMismatch;
        unreadable = unreadable || entry.result != SignatureCheckResult::Matched;
    }
    return unreadable ? EExitCode::LocalFileError : EExitCode::Success;
}

// The path and the result's text; for a mismatch that was located, the text that names the line.
std::string ResultLine(const SCheckDigitalSignEntry& entry) {
    if (entry.firstMismatchLine > 0) {
        const SArchiveTextKey text = kSignatureMismatchLineText;
        return entry.path + ": " + FormatText(Tr(text.key), entry.firstMismatchLine);
    }
    const SArchiveTextKey text = TextKeyOf(entry.result);
    return entry.path + ": " + Tr(text.key);
}

}  // namespace

EExitCode RunCheckSignAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    const std::optional<std::string> keyText = OptionValue(options, kKeyOption);
    const std::optional<std::string> keyFile = OptionValue(options, kKeyFileOption);
    if (keyText && keyFile) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OPTIONS_CONFLICT"), "--key", "--key-file"));
        return EExitCode::UsageError;
    }
    if (!keyText && !keyFile) {
        console.Line(FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "--key | --key-file"));
        return EExitCode::UsageError;
    }
    std::optional<SignatureKey> key;
    if (keyText && !(key = KeyOfText(*keyText))) {
        console.Line(Tr("IDS_CONSOLE_KEY_ERROR"));
        return EExitCode::UsageError;
    }
    EExitCode status = EExitCode::Success;
    const auto inputs = ActionInputs(options.operands, [&console](const std::string& m) { console.Line(m); }, status);
    if (!inputs) return status;
    // A key file is the 16 key bytes and nothing else: read as the key field reads it, a shorter
    // file would be padded with zeros and every file would then "not match", which reads as
    // tampering.
    if (keyFile) {
        key.emplace();
        switch (ReadExactSignatureKeyFile(*keyFile, *key)) {
            case EKeyFileRead::Read:
                break;
            case EKeyFileRead::CannotOpen:
                console.Line(FileMessage(SArchiveTextKey{"IDS_FILE_OPEN_ERROR", 274}, *keyFile));
                return EExitCode::LocalFileError;
            case EKeyFileRead::WrongSize:
                console.Line(FormatText(Tr("IDS_CONSOLE_KEY_FILE_SIZE"), *keyFile));
                return EExitCode::LocalFileError;
        }
    }

    CCheckDigitalSignOperation operation({inputs->files, *key, OptionGiven(options, kLocateOption)});
    if (!RunArchiveOperation(operation, signals.Arrived())) return EExitCode::Cancelled;
    for (const SCheckDigitalSignEntry& entry : *operation.Results()) console.Line(ResultLine(entry));
    return StatusOf(*operation.Results(), !inputs->unreadableFolders.empty());
}

}  // namespace trv
