/*
 * Runs the range selection with the operation's hooks; a stop leaves result_ empty.
 */
#include "operations/archive_range_operation.h"

namespace trv {

bool CSelectByRangeOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    result_ = SelectByRange(input_.files, input_.picked, input_.limits, Hooks(input_.files));
    return result_.has_value();
}

}  // namespace trv
