// The first-generation import's entry points, exported by the library
// besides the commands (no menu offers them): DragDropImport shows the
// modeless list (made on first use, kept until the library unloads);
// ImportMail shows it and reads the picker's selection into it;
// ImportMailLastSent shows the newest message of the sent folder in the
// per-message dialog and stores it on "&OK". Both commands answer a query
// with 1.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::mail {

void DragDropImport();
void ImportMail(s_DynFunctionParam* param);
void ImportMailLastSent(s_DynFunctionParam* param);

// Ends the list dialog: the library unloads.
void DestroyFirstGenListDialog();

} // namespace zq::mail
