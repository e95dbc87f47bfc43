#include "operations/archive_remove_sign_operation.h"

namespace trv {

bool CRemoveSignOperation::Run(CEvent* stopEvent) {
    Start(stopEvent);
    report_ = RemoveSignatures(input_.sources, input_.outputFolder, input_.askExisting, Hooks());
    return report_.end != ArchiveRunEnd::Stopped;
}

}  // namespace trv
