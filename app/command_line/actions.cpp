#include "app/command_line/actions.h"

#include <array>

namespace trv {

const SAction* FindAction(std::string_view name) {
    static constexpr std::array kActions = {
        SAction{"synch", &RunSynchAction, false},
    };
    for (const SAction& action : kActions)
        if (action.name == name) return &action;
    return nullptr;
}

}  // namespace trv
