// The Add step of the module tables whose records are registered: the
// catalogue's registered-row write, with the REGISTRATION table object taken
// from the facade's table list the module table knows.
#pragma once

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/WriteRow.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace zq::moduletables {

// zq::catalogue::WriteRegisteredRow for a row of `table` (its own table ID).
// Without a table list or a REGISTRATION object nothing is written: the
// error is logged and shown and -1 returned in a transaction of its own,
// thrown on inside the caller's.
template <class RS, class Fill>
int WriteRegisteredRow(CDataAccessObjectBase& table, CDAODynamicTableList* tableList, CExtDatabase& db,
                       const QString& source, std::int64_t& id, std::int64_t& regID, int otype, std::int64_t language,
                       Fill&& fill, CTimestamp* readAt = nullptr)
{
    return zq::catalogue::WriteListedRow<RS>(table, tableList, db, source, id, regID, otype, language, [] {},
                                             std::forward<Fill>(fill), readAt);
}

} // namespace zq::moduletables
