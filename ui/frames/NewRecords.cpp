// The marks of new records and their discard when the window closes untouched.
#include "ui/frames/NewRecords.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"

#include <map>

namespace zq::frames {

namespace {

// rID -> how the record was stored when New made it.
std::map<std::int64_t, QString>& Marks()
{
    static std::map<std::int64_t, QString> marks;
    return marks;
}

NewRecordDiscarder& Discarder()
{
    static NewRecordDiscarder discarder;
    return discarder;
}

// When the record's row and its registration were last written, and how
// many links it has, read from the database (any writer counts, this
// program's forms and commands or another user); empty when that cannot be
// told.
QString StoredState(std::int64_t rID)
{
    CDynDatabase* facade = FacadeDatabase();
    s_Registration reg;
    if (!facade || facade->rID2RElem(rID, reg, false) != 1 || reg.ID != rID)
        return {};
    // The table's name comes from the catalogue, never from the row.
    const QString table = facade->m_tableList.GetTableName(reg.OID);
    const std::int64_t id = facade->RElem2ID(reg, false);
    if (table.isEmpty() || id <= 0)
        return {};
    try {
        return facade->m_database.SQL2String(
            QStringLiteral("SELECT (SELECT UPDATE_TIME FROM \"%1\" WHERE ID = ?) || '|' || "
                           "(SELECT UPDATE_TIME FROM %2 WHERE ID = ?) || '|' || "
                           "(SELECT COUNT(*) FROM %3 WHERE REG_ID = ? OR LINK_REG_ID = ?) FROM RDB$DATABASE")
                .arg(table, facade->m_tabRegistration.GetTableName(), facade->m_tabObjectRelation2.GetTableName()),
            true,
            {zq::db::QueryParam::Int64(id), zq::db::QueryParam::Int64(rID), zq::db::QueryParam::Int64(rID),
             zq::db::QueryParam::Int64(rID)});
    } catch (const CDBException&) {
        return {};  // logged by the query
    }
}

} // namespace

void MarkNewRecord(std::int64_t rID)
{
    // A record whose state cannot be read is never taken for untouched.
    if (const QString state = StoredState(rID); !state.isEmpty())
        Marks()[rID] = state;
}

bool IsMarkedNewRecord(std::int64_t rID) { return Marks().count(rID) != 0; }

void RecordWindowClosed(std::int64_t rID)
{
    const auto mark = Marks().find(rID);
    if (mark == Marks().end())
        return;
    const QString made = mark->second;
    Marks().erase(mark);
    if (StoredState(rID) != made) {
        zq::RootLog().LogSource(QStringLiteral("RecordWindowClosed"), LogLevel::Info, u"New record %I64i kept: it was changed", rID);
        return;
    }
    if (Discarder())
        Discarder()(rID);
}

void SetNewRecordDiscarder(NewRecordDiscarder discarder) { Discarder() = std::move(discarder); }

} // namespace zq::frames
