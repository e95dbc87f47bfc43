/*
 * Compares the schedule the fields show with the configuration's device copy. The marks flag every
 * field while the copy is invalid, and otherwise each field whose value differs, seconds included;
 * the write check compares only after zeroing the shown seconds.
 */
#include "editing/schedule_fields.h"

namespace trv {

CArchivingScheduleParameters ScheduleAsShown(CArchivingScheduleParameters schedule) {
    // Taken by value, so only the returned copy loses its seconds.
    for (SScheduleRange& range : schedule.ranges) range.startSecond = range.endSecond = 0;
    return schedule;
}

SRangeEnabling RangeEnabling(bool continuous, bool rangeEnabled) {
    return {.box = !continuous, .times = !continuous && rangeEnabled};
}

SScheduleMarks ScheduleMarks(const CArchivingScheduleParameters& shown, const CConfigurationData& c) {
    const bool invalid = !c.ScheduleCopyValid;
    const CArchivingScheduleParameters& copy = c.schedule;
    SScheduleMarks marks{.continuous = invalid || shown.continuous != copy.continuous};
    for (std::size_t i = 0; i < marks.ranges.size(); ++i) {
        const SScheduleRange& a = shown.ranges[i];
        const SScheduleRange& b = copy.ranges[i];
        marks.ranges[i] = {
            .enabled = invalid || a.enabled != b.enabled,
            .start = invalid || a.startHour != b.startHour || a.startMinute != b.startMinute ||
                     a.startSecond != b.startSecond,
            .end = invalid || a.endHour != b.endHour || a.endMinute != b.endMinute || a.endSecond != b.endSecond};
    }
    return marks;
}

bool ScheduleWriteNeeded(const CArchivingScheduleParameters& shown, const CConfigurationData& c) {
    return !c.ScheduleCopyValid || ScheduleAsShown(shown) != c.schedule;
}

void StoreScheduleCopy(const CArchivingScheduleParameters& schedule, CConfigurationData& c) {
    c.schedule = schedule;
    // Set after the copy, so later marks and write checks compare against this schedule.
    c.ScheduleCopyValid = true;
}

}  // namespace trv
