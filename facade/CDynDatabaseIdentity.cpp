// The record identity conversions of the facade: ID (row in its table), rID
// (REGISTRATION row) and RID (the registration's text), through the caches
// or directly. RIDs from outside are bound as parameters and accepted only
// as 1 to 19 digits; table names are checked against ATABLE and quoted.
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CRecordsetU.h"

using zq::db::QueryParam;

namespace {

void Report(const char16_t* prefix, const CDBException& e)
{
    AppMessageBox(QString::fromUtf16(prefix) + e.m_strError, MB_OK);
}

} // namespace

// Gate for table names that come from callers: the quoted result is what the queries here put into
// their SQL text. It can throw CDBException, because the check may need a query.
QString CDynDatabase::CheckedTableName(const QString& table, const char16_t* source)
{
    bool known = false;
    if (zq::catalogue::IsPlainTableName(table)) {
        const int type = m_tabATable.GetCacheType();
        // Only a cache that holds the whole of ATABLE can prove that a name is absent. With any
        // other cache type the database is asked.
        if (type == CacheAll || type == CacheAllOnce)
            known = m_tabATable.FindByName(m_database, table) > 0;
        else
            known = m_database.SQL(QStringLiteral("SELECT COUNT(*) FROM ATABLE WHERE NAME = ?"), true,
                                   {QueryParam::Text(table)}) > 0;
    }
    if (!known) {
        zq::RootLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"table '%s' is not listed in ATABLE", table);
        return {};
    }
    return QStringLiteral("\"%1\"").arg(table);
}

// REG_ID means two things here: in a data table it is the number of the REGISTRATION row (rID), in
// REGISTRATION it is the RID text. Row 12 with REG_ID 345 leads to REGISTRATION row 345, whose
// REG_ID is returned.
QString CDynDatabase::ID2RID(const QString& table, std::int64_t id, bool useCache)
{
    try {
        const QString quoted = CheckedTableName(table, u"CDynDatabase::ID2RID");
        if (quoted.isEmpty())
            return {};
        if (useCache) {
            // Read as text so that an empty result can stand for "no rID" before the conversion to
            // a number. Even with the cache this step queries the data table; only the
            // registration comes from the cache.
            const QString rID = m_database.SQL2String(QStringLiteral("SELECT REG_ID FROM %1 WHERE ID = ?").arg(quoted),
                                                      true, {QueryParam::Int64(id)});
            if (rID.isEmpty())
                return {};
            return m_tabRegistration.Get(m_database, rID.toLongLong()).REG_ID;
        }
        // Without the cache both steps run as one nested query.
        return m_database.SQL2String(
            QStringLiteral("SELECT REG_ID FROM \"%1\" WHERE ID = (SELECT REG_ID FROM %2 WHERE ID = ?)")
                .arg(m_tabRegistration.GetTableName(), quoted),
            true, {QueryParam::Int64(id)});
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::ID2RID: ", e);
        return {};
    }
}

QString CDynDatabase::rID2RID(std::int64_t rID, bool useCache)
{
    if (useCache)
        return m_tabRegistration.Get(m_database, rID).REG_ID;
    try {
        return m_database.SQL2String(QStringLiteral("SELECT REG_ID FROM \"%1\" WHERE ID = ?").arg(m_tabRegistration.GetTableName()),
                                     true, {QueryParam::Int64(rID)});
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::rID2RID: ", e);
        // The single character U+FFFF marks a failed read, since an empty text already means that
        // there is no such row. Callers that pass useCache false must test for it before using the
        // text.
        return QString(QChar(0xFFFF));
    }
}

std::int64_t CDynDatabase::RID2rID(const QString& rid, bool useCache)
{
    if (useCache)
        return m_tabRegistration.RID2rID(m_database, rid);
    // Text that is not a RID cannot match a row, so it counts as not found (0) without a query; -1
    // is kept for database errors.
    if (!zq::catalogue::IsRIDText(rid))
        return 0;
    try {
        return m_database.SQL(QStringLiteral("SELECT ID FROM \"%1\" WHERE REG_ID = ?").arg(m_tabRegistration.GetTableName()),
                              true, {QueryParam::Text(rid)});
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::RID2rID: ", e);
        return -1;
    }
}

// Returns 1 with table and row ID, 0 when there is no data row, -1 after a failed read. `table`
// may be filled although the result is not 1: the registration names its table even if the data
// row is missing.
int CDynDatabase::rID2ID(std::int64_t rID, QString& table, std::int64_t& id, bool useCache)
{
    table.clear();
    id = 0;
    if (useCache) {
        const s_Registration reg = m_tabRegistration.Get(m_database, rID);
        // A registration with ID 0 is the empty row, meaning that the record was not found.
        if (reg.ID == 0)
            return 0;
        table = reg.TABLE;
        id = m_tabRegistration.rID2ID(m_database, rID);
        return id > 0 ? 1 : 0;
    }
    s_Registration reg;
    const int found = rID2RElem(rID, reg, false);
    if (found < 0)
        return -1;
    if (found == 0 || reg.ID == 0)
        return 0;
    table = reg.TABLE;
    id = RElem2ID(reg, false);
    return id < 0 ? -1 : (id > 0 ? 1 : 0);
}

std::int64_t CDynDatabase::rID2ID(std::int64_t rID, bool useCache)
{
    if (useCache) {
        // The short way through the cache; only when it yields no positive ID does the longer
        // overload decide between 0 and -1.
        const std::int64_t id = m_tabRegistration.rID2ID(m_database, rID);
        if (id > 0)
            return id;
    }
    QString table;
    std::int64_t id = 0;
    return rID2ID(rID, table, id, useCache) < 0 ? -1 : id;
}

std::int64_t CDynDatabase::RID2ID(const QString& rid, bool useCache)
{
    if (useCache) {
        const std::int64_t rID = m_tabRegistration.RID2rID(m_database, rid);
        QString table;
        std::int64_t id = 0;
        // The result code can be ignored because the overload sets id to 0 before it looks
        // anything up.
        rID2ID(rID, table, id, true);
        return id;
    }
    s_Registration reg;
    const int found = RID2RElem(rid, reg, false);
    if (found < 0)
        return -1;
    if (found == 0)
        return 0;
    return RElem2ID(reg, false);
}

std::int64_t CDynDatabase::RElem2ID(const s_Registration& reg, bool useCache)
{
    // The cached way needs only reg.ID; the direct way also needs reg.TABLE, so a partly filled
    // registration is not enough there.
    if (useCache)
        return m_tabRegistration.rID2ID(m_database, reg.ID);
    // A row that could not be read is not "no row": a record's deletion
    // would otherwise go on without it.
    try {
        return ReadDataRowNow(reg);
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::RElem2ID: ", e);
        return -1;
    }
}

// Goes from the registration to its data row by searching the data table's REG_ID for reg.ID. A
// table not listed in ATABLE gives 0 and a log entry, while a database error passes through to the
// caller; RElem2ID turns it into a message and -1.
std::int64_t CDynDatabase::ReadDataRowNow(const s_Registration& reg)
{
    const QString quoted = CheckedTableName(reg.TABLE, u"CDynDatabase::RElem2ID");
    if (quoted.isEmpty())
        return 0;
    return m_database.SQL(QStringLiteral("SELECT ID FROM %1 WHERE REG_ID = ?").arg(quoted), true,
                          {QueryParam::Int64(reg.ID)});
}

// Reads the database directly, past the caches. An unknown table gives -1 with only a log entry, a
// database error gives -1 with a message.
std::int64_t CDynDatabase::ID2rID(const QString& table, std::int64_t id)
{
    try {
        const QString quoted = CheckedTableName(table, u"CDynDatabase::rID2ID");
        if (quoted.isEmpty())
            return -1;
        return m_database.SQL(QStringLiteral("SELECT REG_ID FROM %1 WHERE ID = ?").arg(quoted), true,
                              {QueryParam::Int64(id)});
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::rID2ID: ", e);
        return -1;
    }
}

int CDynDatabase::rID2RElem(std::int64_t rID, s_Registration& out, bool useCache)
{
    // Callers show no record for 0: a failed read must not look like one.
    switch (ReadRegistrationOf(*this, rID, out, useCache).state) {
    case RecordNow::There:
        return 1;
    case RecordNow::Unread:
        return -1;
    default:
        return 0;
    }
}

int CDynDatabase::ReadRegistrationNow(std::int64_t rID, s_Registration& out)
{
    // rID 0 stands for "no record", so no query is spent on it.
    if (rID == 0)
        return 0;
    return ReadRegistration(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = ?")
                                .arg(m_tabRegistration.GetColumns(), m_tabRegistration.GetTableName()),
                            {QueryParam::Int64(rID)}, out);
}

int CDynDatabase::RID2RElem(const QString& rid, s_Registration& out, bool useCache)
{
    if (useCache) {
        const std::int64_t rID = m_tabRegistration.RID2rID(m_database, rid);
        // Keeps the failure apart from the missing row: a negative rID becomes -1, 0 stays 0.
        if (rID <= 0)
            return rID < 0 ? -1 : 0;
        return rID2RElem(rID, out, true);
    }
    if (!zq::catalogue::IsRIDText(rid))
        return 0;
    try {
        return ReadRegistration(QStringLiteral("SELECT %1 FROM \"%2\" WHERE REG_ID = ?")
                                    .arg(m_tabRegistration.GetColumns(), m_tabRegistration.GetTableName()),
                                {QueryParam::Text(rid)}, out);
    } catch (const CDBException& e) {
        Report(u"CDynDatabase::RID2RElem: ", e);
        return -1;
    }
}

// Shared by the direct reads, which differ only in their WHERE clause. The query must select
// exactly GetColumns(), because DB2Row takes the fields by position, starting at column 0. Only
// the first row is read, `out` stays untouched when there is none, and errors are left to the
// caller.
int CDynDatabase::ReadRegistration(const QString& sql, const zq::db::QueryParams& params, s_Registration& out)
{
    CRecordsetU rs(&m_database);
    rs.SetQueryParams(params);
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
    if (rs.IsEOF()) {
        rs.Close();
        return 0;
    }
    int column = 0;
    m_tabRegistration.DB2Row(out, rs, column);
    rs.Close();
    return 1;
}
