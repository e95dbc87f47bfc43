/*
 * Runs the three-extremes tool with the operation's stop test and progress; a stop leaves result_
 * empty.
 */
#include "operations/archive_extremes_operation.h"

namespace trv {

bool CCalc3ExtremusOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    result_ = CalcThreeExtremes(input_.files, input_.picked, Hooks(input_.files));
    return result_.has_value();
}

}  // namespace trv
