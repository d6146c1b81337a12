// The owner text of a record (user : group : database, optionally led by the
// writable mark): GetOwnerText.
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>

class CDynDatabase;

namespace zq::host::recordops {

QString OwnerText(CDynDatabase& db, const s_Registration& reg, bool withLock, std::int64_t language);
// The services slot: fills and returns `out`.
QString* GetOwnerText(QString* out, const s_Registration* reg, int withLock);

} // namespace zq::host::recordops
