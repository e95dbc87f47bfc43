#include "app/command_line/device/key_option.h"

#include "app/command_line/device/options.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {

std::optional<SignatureKey> KeyOfOptions(CDeviceAction& action, bool required, EExitCode& status) {
    CDeviceReport& report = action.Report();
    const auto text = OptionValue(action.Options(), kKeyOption);
    const auto file = OptionValue(action.Options(), kKeyFileOption);
    status = EExitCode::Success;
    if (text && file) {
        status = report.Fail(EExitCode::UsageError,
                             FormatText(Tr("IDS_CONSOLE_OPTIONS_CONFLICT"), "--key", "--key-file"));
        return std::nullopt;
    }
    if (!text && !file) {
        if (required)
            status = report.Fail(EExitCode::UsageError, FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "--key"));
        return std::nullopt;
    }
    if (text) {
        const auto key = SignatureKeyFromText(*text);
        if (!key) status = report.Fail(EExitCode::UsageError, Tr("IDS_CONSOLE_KEY_ERROR"));
        return key;
    }
    // A key file is the 16 key bytes and nothing else: a shorter or longer file is no key, and
    // writing a guess of it into the device would make every signature fail.
    SignatureKey key{};
    switch (ReadExactSignatureKeyFile(*file, key)) {
        case EKeyFileRead::Read:
            return key;
        case EKeyFileRead::WrongSize:
            status = report.Fail(EExitCode::LocalFileError, FormatText(Tr("IDS_CONSOLE_KEY_FILE_SIZE"), *file));
            return std::nullopt;
        case EKeyFileRead::CannotOpen:
            break;
    }
    status = report.Fail(EExitCode::LocalFileError, Tr("IDS_FILE_OPEN_ERROR") + ": " + *file);
    return std::nullopt;
}

}  // namespace trv
