#pragma once
// The signature key of --key or --key-file, as write-key and write-config take it: the key text
// rules of the key field (32 hexadecimal digits, or a text of at most 8 characters), or a key
// file of exactly 16 bytes.

#include <optional>

#include "app/command_line/device/connection.h"
#include "archive/signature_key.h"

namespace trv {

// The key the options give. None when they give none (a failure only when required) or after a
// failure was reported, status then holding the exit status: 1 for a wrong or doubled option, 4
// for a key file that cannot be read or is not 16 bytes long.
std::optional<SignatureKey> KeyOfOptions(CDeviceAction& action, bool required, EExitCode& status);

}  // namespace trv
