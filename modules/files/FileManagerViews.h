// The window classes of the file manager: the frame (view 38006) and its
// document list (view 38000). The module registers these views with their
// classes.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::files {

// Registers the requested view when it is one of these; false for any other request.
bool AnswerFileManagerViewRequest(s_DynServices* services, const s_DynMessage* message);

} // namespace zq::files
