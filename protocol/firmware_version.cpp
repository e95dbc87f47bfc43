/*
 * Reads the firmware version from a slave ID text as whole hundredths, and tests it against the
 * last version without archive texts.
 */
#include "protocol/firmware_version.h"

#include <algorithm>
#include <limits>

namespace trv {
namespace {

constexpr std::string_view kSlaveIdPrefix = "TRV-340 V";
constexpr std::uint32_t kLastVersionWithoutTexts = 144;
// The total is clamped after every digit, so the 64-bit total stays bounded and the final cast to
// 32 bits cannot wrap.
constexpr std::uint64_t kMaxHundredths = std::numeric_limits<std::uint32_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t FirmwareVersionHundredths(std::string_view slaveId) {
    if (!slaveId.starts_with(kSlaveIdPrefix)) return 0;
    std::string_view rest = slaveId.substr(kSlaveIdPrefix.size());
    // Read as a decimal number is read: leading white space and a plus sign are allowed; a
    // negative version is no version.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    std::uint64_t hundredths = 0;
    std::size_t i = 0;
    // Each integer digit shifts the total one decimal place and adds itself times 100: "12" gives
    // 1200.
    for (; i < rest.size() && IsDigit(rest[i]); ++i)
        hundredths =
            std::min(hundredths * 10 + static_cast<unsigned>(rest[i] - '0') * 100, kMaxHundredths);
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        // scale runs 10, 1, then 0, which stops the loop after two fraction digits: "1.456" gives
        // 100 + 40 + 5 = 145.
        for (unsigned scale = 10; scale > 0 && i < rest.size() && IsDigit(rest[i]);
             scale /= 10, ++i)
            hundredths =
                std::min(hundredths + static_cast<unsigned>(rest[i] - '0') * scale, kMaxHundredths);
    }
    return static_cast<std::uint32_t>(hundredths);
}

bool HasArchiveTexts(std::uint32_t versionHundredths) {
    return versionHundredths > kLastVersionWithoutTexts;
}

}  // namespace trv
