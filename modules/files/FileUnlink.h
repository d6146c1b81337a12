// Removing a document or folder from the record it is listed under: what
// the module's lists hand to the host's RID_DeleteRel (slot 55).
#pragma once

#include "catalogue/CDAOTabRegistration.h"

namespace zq::files {

// Runs inside the host's transaction for the record. Under a folder (a
// JFILE3 parent) the folder's content link {parent, record, 10105} goes;
// under any other record the attachment {record, parent, 10101}. Records of
// other tables are left alone. The document itself stays.
void FileUnlinkCallback(const s_Registration* parent, const s_Registration* record, void* context);

} // namespace zq::files
