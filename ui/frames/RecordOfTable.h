// The record a typed RID names, when it is a record of one table: what a
// manager list's Find by RID adds to the list.
#pragma once

#include "facade/CDynDatabase.h"

#include <QString>

#include <cstdint>

namespace zq::frames {

// The rID the RID text (1 to 19 digits) names when that record belongs to
// `table`; 0 for any other text or record.
inline std::int64_t RecordOfTable(CDynDatabase& facade, const QString& rid, std::int64_t table)
{
    const std::int64_t rID = facade.RID2rID(rid.trimmed(), true);
    if (rID <= 0)
        return 0;
    s_Registration reg;
    if (facade.rID2RElem(rID, reg, true) != 1 || reg.OID != table)
        return 0;
    return rID;
}

} // namespace zq::frames
