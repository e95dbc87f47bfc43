/*
 * Maps an action name from the command line to its entry in one fixed table of seventeen actions.
 * Each entry pairs the name with its function and says whether words may follow the options. The
 * lookup scans the table in order and compares names exactly.
 */
#include "app/command_line/actions.h"

#include <array>

#include "app/command_line/archive/actions.h"
#include "app/command_line/device/actions.h"

namespace trv {

const SAction* FindAction(std::string_view name) {
    // The table is static and constexpr, so the pointer returned below stays valid for the whole
    // run. If a name were listed twice, only its first entry would ever be found.
    static constexpr std::array kActions = {
        SAction{"synch", &RunSynchAction, false},
        SAction{"check-sign", &RunCheckSignAction, true},
        SAction{"remove-sign", &RunRemoveSignAction, true},
        SAction{"merge", &RunMergeAction, true},
        SAction{"extremes", &RunExtremesAction, true},
        SAction{"range", &RunRangeAction, true},
        SAction{"ports", &RunPortsAction, false},
        SAction{"scan", &RunScanAction, false},
        SAction{"info", &RunInfoAction, false},
        SAction{"read-config", &RunReadConfigAction, false},
        SAction{"write-config", &RunWriteConfigAction, false},
        SAction{"set-clock", &RunSetClockAction, false},
        SAction{"write-key", &RunWriteKeyAction, false},
        SAction{"adjust", &RunAdjustAction, false},
        SAction{"ls", &RunListCardAction, true},
        SAction{"get", &RunGetCardAction, true},
        SAction{"rm", &RunRemoveCardAction, true},
    };
    for (const SAction& action : kActions)
        if (action.name == name) return &action;
    return nullptr;
}

}  // namespace trv
