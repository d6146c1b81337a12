// The Add step of the module tables whose records are registered: the
// catalogue's row write (own transaction when none is open, a new ID for a new
// row, rolled back, logged and shown on a database error in its own
// transaction, thrown on in the caller's), with the record's REGISTRATION row
// created in the same transaction when the row has none yet.
#pragma once

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/WriteRow.h"

#include "core/db/CDBException.h"

#include <QString>

#include <cstdint>

namespace zq::moduletables {

// A database error of the writers' own making.
inline CDBException WriteError(const QString& text)
{
    CDBException e;
    e.m_strError = text;
    return e;
}

// Writes the row through a recordset of type RS. `id` 0 inserts, else that
// row is rewritten; `regID` 0 first registers the record (table, `otype`,
// `language`). Returns 0, or -1 after a database error in its own
// transaction. Whenever the write fails, `id` and `regID` get back the values
// they had, so that a later try inserts and registers again.
template <class RS, class Fill>
int WriteRegisteredRow(CDataAccessObjectBase& table, CDAODynamicTableList* tableList, CExtDatabase& db,
                       const QString& prefix, std::int64_t& id, std::int64_t& regID, int otype, std::int64_t language,
                       Fill&& fill)
{
    const std::int64_t givenRegID = regID;
    try {
        const int result = zq::catalogue::WriteRow<RS>(table, db, prefix, id, [&](RS& rs) {
            // Inside the write's transaction: a failed row takes its registration with it.
            if (regID == 0) {
                if (!tableList)
                    throw WriteError(QStringLiteral("No table list to register the record in"));
                auto* registration = tableList->Get<CDAOTabRegistration>(63);
                const std::int64_t rID = registration
                    ? registration->GenerateRegID(db, table.GetTableID(), otype, language)
                    : 0;
                if (rID <= 0)
                    throw WriteError(QStringLiteral("The record could not be registered"));
                regID = rID;
            }
            fill(rs);
        });
        if (result != 0)
            regID = givenRegID;
        return result;
    } catch (...) {
        regID = givenRegID;
        throw;
    }
}

} // namespace zq::moduletables
