// ObjectTypeName: the NAME of a record's object type (the OBJECT_TYPE row
// of its registration's OID and OTYPE), as the note and file workers give
// it; empty when there is none.
#pragma once

#include "modules/export/workers/CExportWorker.h"

namespace zq::xfer {

QString ObjectTypeName(const WorkerEnv& env, std::int64_t rID);

} // namespace zq::xfer
