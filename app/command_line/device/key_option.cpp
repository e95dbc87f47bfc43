#include "app/command_line/device/key_option.h"

#include <sys/stat.h>

#include "app/command_line/device/options.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

std::string Text(const char* key, std::uint16_t id) { return GetLocalization()->GetText(key, id); }

}  // namespace

std::optional<SignatureKey> KeyOfOptions(CDeviceAction& action, bool required, int& status) {
    CDeviceReport& report = action.Report();
    const auto text = DeviceOptionValue(action.Options(), kDeviceKeyOption);
    const auto file = DeviceOptionValue(action.Options(), kDeviceKeyFileOption);
    status = 0;
    if (text && file) {
        status = report.Fail(EExitCode::UsageError,
                             FormatText(Text("IDS_CONSOLE_OPTIONS_CONFLICT", 3015), "--key", "--key-file"));
        return std::nullopt;
    }
    if (!text && !file) {
        if (required)
            status = report.Fail(EExitCode::UsageError, FormatText(Text("IDS_CONSOLE_OPTION_MISSING", 3014), "--key"));
        return std::nullopt;
    }
    if (text) {
        const auto key = SignatureKeyFromText(*text);
        if (!key) status = report.Fail(EExitCode::UsageError, Text("IDS_CONSOLE_KEY_ERROR", 3016));
        return key;
    }
    // A key file is the 16 key bytes and nothing else: a shorter or longer file is no key, and
    // writing a guess of it into the device would make every signature fail.
    struct stat info {};
    if (stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        status = report.Fail(EExitCode::LocalFileError, Text("IDS_FILE_OPEN_ERROR", 274) + ": " + *file);
        return std::nullopt;
    }
    if (info.st_size != static_cast<off_t>(std::tuple_size_v<SignatureKey>)) {
        status = report.Fail(EExitCode::LocalFileError, FormatText(Text("IDS_CONSOLE_KEY_FILE_SIZE", 3121), *file));
        return std::nullopt;
    }
    const auto key = ReadSignatureKeyFile(*file);
    if (!key) status = report.Fail(EExitCode::LocalFileError, Text("IDS_FILE_OPEN_ERROR", 274) + ": " + *file);
    return key;
}

}  // namespace trv
