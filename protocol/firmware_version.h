#pragma once
// The firmware version inside the device's slave ID ("TRV-340 V1.45 ..."), and the firmware test
// for the archive texts block.

#include <cstdint>
#include <string_view>

namespace trv {

// The version that follows the prefix "TRV-340 V", in hundredths (1.45 gives 145; digits after
// the second decimal are dropped). 0 when the slave ID does not start with the prefix or no
// number follows it. Worked out in whole numbers: as a binary fraction 1.45 × 100 falls just
// below 145, which would take firmware 1.45 for 1.44.
std::uint32_t FirmwareVersionHundredths(std::string_view slaveId);

// True for firmware 1.45 and later, which keep the four archive texts.
bool HasArchiveTexts(std::uint32_t versionHundredths);

}  // namespace trv
