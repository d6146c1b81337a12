// Building the permission statements from ATABLE and the procedure catalogue.
#include "modules/edition/PermissionScripts.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"

namespace zq::edition {

namespace {

constexpr int UserSpaceBit = 0x40;

// The administrator's procedures by dialect; the login is bound. The
// database's own triggers call the ZQ_ routines (schema/960_record_triggers.sql)
// with grants of their own: no login calls them. NEXTRECORD is granted by
// name (AddJournalGrants).
QString ProcedureQuery(int dbType)
{
    if (dbType == CExtDatabase::SqlAnywhere)
        return QStringLiteral("SELECT p.proc_name FROM SYS.SYSPROCEDURE p, SYS.SYSUSERPERM u WHERE p.CREATOR = "
                              "u.user_id AND UPPER(user_name) = UPPER(?)");
    return QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$OWNER_NAME = UPPER(?) AND "
                          "RDB$PROCEDURE_NAME NOT STARTING WITH 'ZQ_' AND RDB$PROCEDURE_NAME <> 'NEXTRECORD'");
}

// What every client reads and writes beside the tables of ATABLE: the
// journal its cache refresh reads, the connection's record list, what its
// connection wrote of records (whether a version is its own doing), the
// numbers of its new records (by name: a database that SYSDBA brought up
// to date has the routine as his) and the schema step the program compares
// with its own when it connects.
void AddJournalGrants(const std::function<void(const QString&)>& add)
{
    for (const char* view : {"JTABLE", "JCOUNT", "JSTATE", "JDELETE"})
        add(QStringLiteral("GRANT SELECT ON %1 TO %user%").arg(QLatin1String(view)));
    add(QStringLiteral("GRANT SELECT, INSERT, DELETE ON CONNTMP TO %user%"));
    add(QStringLiteral("GRANT SELECT ON ZQ_OWN_WRITE TO %user%"));
    add(QStringLiteral("GRANT EXECUTE ON PROCEDURE NEXTRECORD TO %user%"));
    add(QStringLiteral("GRANT SELECT ON SCHEMA_STEP TO %user%"));
}

} // namespace

QString QuoteIdentifier(const QString& name)
{
    QString trimmed = name;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    return QLatin1Char('"') + trimmed.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void AddPermissionScripts(CDynDatabase& facade, const std::function<void(const QString&)>& add)
{
    CExtDatabase& db = facade.m_database;
    CExtIDArray ids;
    facade.m_tabATable.GetIDs(db, ids);
    for (const std::int64_t id : ids) {
        const s_ATable table = facade.m_tabATable.Get(db, id);
        if (table.NAME.trimmed().isEmpty())
            continue;
        const QString rights = (table.TYPE & UserSpaceBit) ? QStringLiteral("SELECT, INSERT, UPDATE, DELETE")
                                                            : QStringLiteral("SELECT");
        add(QStringLiteral("GRANT %1 ON %2 TO %user%").arg(rights, QuoteIdentifier(table.NAME)));
    }

    const int dbType = db.GetDbType();
    if (dbType != CExtDatabase::SqlAnywhere && dbType != CExtDatabase::Firebird) {
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return;
    }
    const QString admin = facade.GetDBAdmin();
    // The administrator's name selects the procedures and, on SQL Anywhere,
    // names the group every login joins: PUBLIC or another reserved word
    // there is not a login, and nothing is granted on its behalf.
    if (!CZQDynDBUserManager::IsValidLogin(admin)) {
        zq::RootLog().LogSource(QStringLiteral("AddPermissionScripts"), LogLevel::Error,
                                u"The database administrator '%s' is not a valid login name: no rights on its "
                                u"procedures and functions are granted",
                                admin);
        return;
    }
    CExtStringArray procedures;
    db.SQL(procedures, ProcedureQuery(dbType), true, {zq::db::QueryParam::Text(admin)});
    const QString kind = dbType == CExtDatabase::Firebird ? QStringLiteral("PROCEDURE ") : QString();
    for (const QString& name : procedures)
        add(QStringLiteral("GRANT EXECUTE ON %1%2 TO %user%").arg(kind, QuoteIdentifier(name)));

    // Firebird 3 checks EXECUTE on functions too, declared ones (IFNULL of the
    // account reader) and PSQL ones (the text searches): without it every
    // login but the administrator fails on them.
    if (dbType == CExtDatabase::Firebird) {
        AddJournalGrants(add);
        CExtStringArray functions;
        db.SQL(functions,
               QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$OWNER_NAME = UPPER(?) AND "
                              "RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                              "RDB$FUNCTION_NAME NOT STARTING WITH 'ZQ_'"),
               true, {zq::db::QueryParam::Text(admin)});
        for (const QString& name : functions)
            add(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %user%").arg(QuoteIdentifier(name)));
    }

    if (dbType == CExtDatabase::SqlAnywhere) {
        add(QStringLiteral("GRANT MEMBERSHIP IN GROUP %1 TO %user%").arg(QuoteIdentifier(admin)));
        add(QStringLiteral("GRANT SELECT ON SYSUSERPERM TO %user%"));
    }
}

} // namespace zq::edition
