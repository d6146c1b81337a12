// The facade: members, connection, reset, login values and access test.
#include "facade/CDynDatabase.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"

namespace {

// The leading decimal number of an option value ("12abc" is 12; empty or
// other text 0).
int LeadingInt(const QString& text)
{
    return static_cast<int>(TextToInt64(text));
}

} // namespace

// CSystemTables receives the address of m_stringLocalCache before that member is constructed, so
// its constructor may keep the pointer but not use it.
CDynDatabase::CDynDatabase(int dbType)
    : CDynDatabaseBase(dbType)
    , CSystemTables(&m_tableList, &m_stringLocalCache)
    , m_stringLocalCache(&m_tableList)
{
    Reset();
}

CDynDatabase::~CDynDatabase()
{
    // Runs while all members are still alive, so the connection closes before the updater and the
    // table list go.
    Reset();
}

// Returns 0 or throws: on a database error everything is reset first, then the error is logged and
// passed on.
int CDynDatabase::Connect(const QString& connectString)
{
    try {
        m_database.OpenEx(connectString, CDatabase::noOdbcDialog);
        if (m_database.GetDbType() == CExtDatabase::SqlAnywhere) {
            // Isolation level 1 is read committed; TEMPORARY limits the setting to this
            // connection.
            m_database.ExecuteSQL(QStringLiteral("SET TEMPORARY OPTION ISOLATION_LEVEL = 1"));
            m_database.ExecuteSQL(QStringLiteral("SET OPTION CHAR_OEM_TRANSLATION = 'OFF'"));
            m_database.ExecuteSQL(QStringLiteral("CREATE VARIABLE @@cerror CHAR(256)"));
        }
        AddOwnTables();
        return 0;
    } catch (const CDBException& e) {
        Disconnect();
        zq::RootLog().LogSource(QStringLiteral("CDynDatabase::Connect"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

int CDynDatabase::Disconnect()
{
    Reset();
    return 0;
}

// A table ID already registered keeps its object, so a repeated call adds nothing.
void CDynDatabase::AddOwnTables()
{
    // Translations are records too (they have REGISTRATION rows), read
    // straight from the database (cache type 0).
    for (CDataAccessObjectBase* table : {static_cast<CDataAccessObjectBase*>(&m_tabTranslation),
                                         static_cast<CDataAccessObjectBase*>(&m_tabTranslationLocal)})
        if (!m_tableList.Exists(table->GetTableID()))
            m_tableList.Add(table, false);
}

// The updater works on the table list, so it is reset before the list is. The IDs return to their
// unset values: -1 for the databases, 0 for the user.
void CDynDatabase::Reset()
{
    m_database.Close();
    m_updater.Reset(true);
    m_tableList.Reset(true);
    m_tablesWithoutObject.clear();
    m_localBaseID = -1;
    m_DBID = -1;
    m_currentUserID = 0;
}

void CDynDatabase::InitCache()
{
    // A missing registration fails here, before any login value is set.
    m_tableList.GetBase(m_tabATable.GetTableID());
    m_tableList.GetBase(m_tabExportPair.GetTableID());
    m_tableList.GetBase(m_tabRegistration.GetTableID());
    m_tableReferenceOrder.Init(m_database, m_tableList);
    m_DBID = GetDBID();
    // Needs m_DBID from the step before.
    m_localBaseID = m_tabABase.FindDB(m_database, m_DBID);
    m_currentUserID = GetCurrentUserID();
}

int CDynDatabase::GetDBID()
{
    // Text without a leading number gives 0, which stays distinct from the -1 that Reset leaves.
    return LeadingInt(m_database.SQL2String(QStringLiteral("SELECT \"VALUE\" FROM AOPTION WHERE \"NAME\" = 'DBID'"), true));
}

QString CDynDatabase::GetDBAdmin()
{
    return m_database.SQL2String(QStringLiteral("SELECT \"VALUE\" FROM AOPTION WHERE \"NAME\" = 'DBADMIN'"), true);
}

int CDynDatabase::GetDBStatus()
{
    return LeadingInt(m_database.SQL2String(
        QStringLiteral("SELECT \"VALUE\" FROM \"%1\" WHERE \"NAME\" = 'DBSTATUS'").arg(m_tabAOption.GetTableName()), true));
}

bool CDynDatabase::IsDBAdmin()
{
    return m_database.GetUser().compare(GetDBAdmin(), Qt::CaseInsensitive) == 0;
}

// Reads the database number afresh instead of using m_DBID, so it does not depend on InitCache
// having set it.
std::int64_t CDynDatabase::GetCurrentUserID()
{
    const QString login = m_database.GetUser();
    const int dbID = GetDBID();
    return m_tabAUser.FindByName(m_database, login, dbID);
}

int CDynDatabase::GetUserABase(std::int64_t userID)
{
    return m_tabAUser.Get(m_database, userID).ABASE;
}

zq::facade::RightsSubject CDynDatabase::Subject(std::int64_t userID, bool administrator)
{
    zq::facade::RightsSubject who;
    who.thisDatabase = m_DBID;
    who.user = userID;
    who.administrator = administrator;
    // Membership is looked up only when a rights check calls this. The lambda holds the facade's
    // pointer, so the subject must not outlive the facade.
    who.inGroup = [this, userID](std::int64_t group) {
        s_AUserGroup link;
        return m_tabAUserGroup.Find(m_database, userID, group, &link) > 0;
    };
    return who;
}

// Judges the given user without administrator rights, even when the login is the administrator.
bool CDynDatabase::HasAccess(std::int64_t userID, const s_Registration& reg)
{
    return zq::facade::OwnerMayWrite(reg, Subject(userID, false));
}

bool CDynDatabase::IsOwnedTable(std::int64_t tableID)
{
    s_ATable row;
    // An ID of zero or below, a failed lookup or a row with another ID all count as a table of
    // unknown type.
    if (tableID <= 0 || !m_tabATable.GetElement(m_database, tableID, row) || row.ID != tableID)
        return zq::facade::IsOwnedTable(std::nullopt);
    return zq::facade::IsOwnedTable(row.TYPE);
}

zq::facade::RecordRight CDynDatabase::CheckRecordChange(zq::facade::RecordChange change, const s_Registration& reg)
{
    // Only a change of the lock or owner, and a record of a table without
    // owners, ask whether the login is the administrator (a query).
    const bool owned = IsOwnedTable(reg.OID);
    // False can also mean "not asked": for an owned table and a change other than Access,
    // IsDBAdmin is not called.
    const bool administrator = (change == zq::facade::RecordChange::Access || !owned) && IsDBAdmin();
    return zq::facade::CheckRecordChange(change, reg, owned, Subject(m_currentUserID, administrator));
}

s_ObjectType& CDynDatabase::rID2ObjectType(s_ObjectType& out, std::int64_t rID, bool useCache)
{
    s_Registration reg;
    // Cleared first, so a failed lookup returns a default row and not the caller's old content.
    out = s_ObjectType();
    if (rID2RElem(rID, reg, useCache) != 1)
        return out;
    // Find fills a separate row, so out changes only on a match.
    s_ObjectType found;
    if (m_tabObjectType.Find(m_database, reg.OID, reg.OTYPE, &found) > 0)
        out = found;
    return out;
}

// Waits for the updater's lock without limit. With a transaction open on the connection the pass
// is put off until it ends, so the cache may still be old on return.
void UpdateCacheNow(CDynDatabase& facade)
{
    facade.m_updater.RefreshBlocking(facade.m_database);
}
