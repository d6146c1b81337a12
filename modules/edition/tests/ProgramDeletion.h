// A record deleted as the program's Delete does, by the user of a facade,
// for the server-rules tests that link the host: the failure in the
// program's words, empty when the deletion committed.
#pragma once

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/RecordDeletion.h"

#include <QStringList>

#include <cstdint>
#include <string>

namespace zq::rulestest {

// The deletion alone (RemoveFromDatabase) in a transaction of its own.
inline std::string RemoveAsTheProgramDoes(CDynDatabase& f, const s_Registration& reg)
{
    try {
        zq::db::TransactionScope transaction(f.m_database);
        zq::host::recordops::RemoveFromDatabase(f, reg);
        transaction.Commit();
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// The program's checks first (CheckDeletable: the rights, the recurrent
// tasks of a subtask), their errors one a line, then the deletion.
inline std::string DeleteAsTheProgramDoes(CDynDatabase& f, std::int64_t rID)
{
    s_Registration reg;
    QStringList errors;
    zq::host::recordops::CheckDeletable(f, rID, reg, errors);
    if (!errors.isEmpty())
        return errors.join(QLatin1Char('\n')).toStdString();
    return RemoveAsTheProgramDoes(f, reg);
}

} // namespace zq::rulestest
