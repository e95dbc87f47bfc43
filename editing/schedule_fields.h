#pragma once
// The rules of the archiving schedule group: what its fields make (hours and minutes; seconds
// are always 0), which fields are enabled, which show the modified colour against the device
// copy, and when a save writes.
//
// The device copy is the configuration's schedule, valid once ScheduleCopyValid is set.

#include <array>

#include "protocol/records/device_records.h"
#include "settings/configuration.h"

namespace trv {

// The schedule as the fields keep it: the seconds of every time 0.
CArchivingScheduleParameters ScheduleAsShown(CArchivingScheduleParameters schedule);

// Which controls of a range are enabled: its box while archiving is scheduled, its times while
// the box is ticked too.
struct SRangeEnabling {
    bool box = false;
    bool times = false;
    bool operator==(const SRangeEnabling&) const = default;
};
SRangeEnabling RangeEnabling(bool continuous, bool rangeEnabled);

struct SRangeMarks {
    bool enabled = false, start = false, end = false;
    bool operator==(const SRangeMarks&) const = default;
};

// The modified colours: the two radio buttons when the continuous flag differs from the copy,
// a range's box when its flag differs, a start or end field when its time differs; everything
// while the copy is not valid.
struct SScheduleMarks {
    bool continuous = false;
    std::array<SRangeMarks, 4> ranges{};
    bool operator==(const SScheduleMarks&) const = default;
};
SScheduleMarks ScheduleMarks(const CArchivingScheduleParameters& shown, const CConfigurationData& configuration);

// Whether a save must write the shown schedule: while the copy is not valid, or when it differs.
bool ScheduleWriteNeeded(const CArchivingScheduleParameters& shown, const CConfigurationData& configuration);

// A schedule written or read becomes the device copy.
void StoreScheduleCopy(const CArchivingScheduleParameters& schedule, CConfigurationData& configuration);

}  // namespace trv
