// The console commands and module services that work on the connected database.
#include "host/DatabaseCommands.h"

#include "host/ConsoleArgs.h"
#include "host/HostContext.h"
#include "host/HostErrors.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "facade/CDBThread.h"
#include "facade/CDynDatabase.h"

#include <functional>

#include <unistd.h>

namespace zq::host {
namespace {

// The user manager reaches the main connection and the profile's login
// through the program's context; nothing is copied, so a reconnect with
// another profile is seen at once.
class HostDbUserContext : public IDbUserContext
{
public:
    // Null without a database facade, so the address of a member is not taken through a null
    // pointer.
    CExtDatabase* MainConnection() override
    {
        CDynDatabase* db = Context().database;
        return db ? &db->m_database : nullptr;
    }
    QString ProfileUser() const override { return Setting(QStringLiteral("DBUSR")); }
    QString ProfilePassword() const override { return Setting(QStringLiteral("DBPWD")); }
    QString ProfileOptions() const override { return Setting(QStringLiteral("DBOTHER")); }
    QString ProfileDatabase() const override { return Setting(QStringLiteral("DBFILE")); }

private:
    static QString Setting(const QString& key)
    {
        const auto& get = Context().profileSetting;
        // A profile hook that is not installed reads as an empty setting.
        return get ? get(key) : QString();
    }
};

// The server's number of a connection: on Firebird its attachment ID.
QString ConnectionNumber(CExtDatabase& db)
{
    // A failed query gives an empty text, so the status line of dblog still appears, with nothing
    // between its brackets.
    try {
        if (db.GetDbType() == CExtDatabase::Firebird)
            return QString::number(db.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true));
        return db.GetConnProperty(QStringLiteral("Number"));
    } catch (const CException&) {
        return {};
    }
}

// The watchdog's attachment, read from the monitoring tables: the other user
// attachment of this process (embedded: the engine runs in this process;
// over the network: the client process is this one).
QString WatchdogConnectionNumber(CExtDatabase& main)
{
    if (main.GetDbType() != CExtDatabase::Firebird)
        return {};
    // The process ID fills both %1 places of the query, as arg replaces each occurrence of the
    // marker.
    const QString pid = QString::number(::getpid());
    CExtIDArray ids;
    try {
        main.SQL(ids,
                 QStringLiteral("SELECT CAST(MON$ATTACHMENT_ID AS NUMERIC(18,0)) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                "AND MON$SYSTEM_FLAG = 0 AND (MON$REMOTE_PID = %1 OR (MON$REMOTE_PID IS NULL AND "
                                "MON$SERVER_PID = %1)) ORDER BY MON$ATTACHMENT_ID")
                     .arg(pid),
                 true);
    } catch (const CException&) {
        return {};
    }
    QStringList numbers;
    for (std::int64_t id : ids)
        numbers << QString::number(id);
    // Several matching attachments are all shown, for instance "12, 15", because the query cannot
    // tell which one is the watchdog's.
    return numbers.join(QStringLiteral(", "));
}

// Errors are not caught here; LogConnectionInfo calls this inside InfoLine, which logs them.
QString DatabaseName(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return db.GetDBProperty(QStringLiteral("Name"));
    CExtStringArray names;
    db.SQL(names, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') FROM RDB$DATABASE"), true);
    return names.IsEmpty() ? QString() : names[0].trimmed();
}

// Logs one line of `info`; a value that cannot be read is logged as such.
void InfoLine(QStringView format, const std::function<QString()>& value)
{
    // The value arrives as a function so that it is computed inside this try: a failing query
    // costs its own line and the following lines are still logged. The format needs exactly one
    // %s.
    try {
        zq::RootLog().Log(LogLevel::Info, format, value());
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("info"), LogLevel::Error, u"%s", e.GetMessage());
    }
}

} // namespace

CZQDynDBUserManager& DbUsers()
{
    // The context is built before the manager and so destroyed after it, which keeps the pointer
    // handed to the manager valid for the manager's whole life.
    static HostDbUserContext context;
    static CZQDynDBUserManager manager;
    // The comma expression turns the call into an initialiser, so SetContext runs exactly once, on
    // the first use of the manager.
    static const bool wired = (manager.SetContext(&context), true);
    (void)wired;
    return manager;
}

QString UpdaterState()
{
    const CDBThread* thread = Context().watchdog;
    return OnOff(thread && !thread->IsRefreshSuspended());
}

void LogConnectionInfo()
{
    CDynDatabase* db = Context().database;
    if (!db)
        return;
    InfoLine(u"Connected to: %s", [db] { return DatabaseName(db->m_database); });
    try {
        // Only the lowest bit of the status is tested. This line has its own try because it is
        // logged only under that condition, while InfoLine logs a line each time.
        if (db->GetDBStatus() & 1)
            zq::RootLog().Log(LogLevel::Info, u"Database is locked !");
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("info"), LogLevel::Error, u"%s", e.GetMessage());
    }
    InfoLine(u"DB user: %s", [db] { return db->m_database.GetUser(); });
    InfoLine(u"App. user: %s", [db] {
        // The language hook may be missing; language 0 is used then.
        const auto& language = Context().actualLanguage;
        return db->m_tabAUser.GetDisplayValue(db->m_database, db->GetCurrentUserID(), language ? language() : 0, 0).GetText();
    });
    InfoLine(u"DB ID: %s", [db] { return QString::number(db->GetDBID()); });
}

int CmdDbUsage(const char16_t*)
{
    CDynDatabase* db = Context().database;
    // All the commands that need a connection answer -1 here, and 0 once they have been carried
    // out.
    if (!db || !IsConnected())
        return -1;
    db->m_tableList.LogUsage(db->m_database);
    return 0;
}

int CmdDbRefresh(const char16_t* args)
{
    CDynDatabase* db = Context().database;
    if (!db || !IsConnected())
        return -1;
    const QString text = zq::dyn::Text(args).trimmed();
    CDBThread* thread = Context().watchdog;
    // Without an argument the suspended state stays as it is and the command just reports it and
    // refreshes.
    if (!text.isEmpty() && thread) {
        // A text that is not a number counts as 0, which suspends.
        qsizetype pos = 0;
        // The argument says whether refreshing is on, the call whether it is suspended, hence the
        // comparison: "1" resumes and "0" suspends.
        thread->SuspendRefresh(ReadConsoleInt(text, pos).value_or(0) == 0);
    }
    zq::RootLog().Log(LogLevel::Info, u"Dynamic refresh is %s", UpdaterState());
    // Runs whatever the state, so one refresh can be had while the watchdog is suspended.
    db->m_updater.RefreshBlocking(db->m_database);
    return 0;
}

int CmdDbLog(const char16_t* args)
{
    CDynDatabase* db = Context().database;
    CDBThread* thread = Context().watchdog;
    const QString text = zq::dyn::Text(args).trimmed();
    if (!text.isEmpty()) {
        qsizetype pos = 0;
        const auto which = ReadConsoleInt(text, pos);
        // Continues at the position the first read left: "1 0" gives connection 1 and off. "10" is
        // one number, so the second is missing and the command is refused.
        const auto on = which ? ReadConsoleInt(text, pos) : std::nullopt;
        if (!which || !on) {
            zq::RootLog().LogSource(QStringLiteral("dblog"), LogLevel::Warning,
                                    u"'%s' not understood: give the connection (0 main, 1 watchdog) and 0 (off) or 1 (on)",
                                    text);
            return -1;
        }
        if (*which == 0 && db)
            db->m_database.logStatements = *on != 0;
        else if (*which == 1 && thread)
            thread->SetStatementLogging(*on != 0);
        return 0;
    }
    if (db)
        zq::RootLog().Log(LogLevel::Info, u"0 (%s) is %s", ConnectionNumber(db->m_database), OnOff(db->m_database.logStatements));
    // The watchdog's number is asked over the main connection, so it stays empty without one.
    if (thread)
        zq::RootLog().Log(LogLevel::Info, u"1 (%s) is %s", db ? WatchdogConnectionNumber(db->m_database) : QString(),
                          OnOff(thread->IsStatementLogging()));
    return 0;
}

int CmdROpen(const char16_t* args)
{
    CDynDatabase* db = Context().database;
    if (!db || !IsConnected())
        return -1;
    // The lookup of the record is inside the try as well, so a bad argument that raises ends in
    // the same message box as a failed open.
    try {
        const std::int64_t rID = db->RID2rID(zq::dyn::Text(args).trimmed(), true);
        // The open is still tried: the record window reports what it cannot show.
        if (rID <= 0)
            zq::RootLog().LogSource(QStringLiteral("ropen"), LogLevel::Warning, u"RID error");
        Services()->OpenRecord(rID);
    } catch (const CException& e) {
        AppMessageBox(e.GetMessage());
    }
    return 0;
}

int CmdVOpen(const char16_t* args)
{
    if (!Context().database || !IsConnected())
        return -1;
    qsizetype pos = 0;
    // Reads the leading number only, so "12abc" opens view 12.
    const auto viewID = ReadConsoleInt(zq::dyn::Text(args), pos);
    if (!viewID) {
        zq::RootLog().LogSource(QStringLiteral("vopen"), LogLevel::Warning, u"'%s' is not a view number", zq::dyn::Text(args));
        return -1;
    }
    try {
        // Called for its check alone; the exception keeps an unknown ID from reaching OpenView.
        Reg().views.FindView(*viewID);  // an unknown ID is logged and raised
        Services()->OpenView(*viewID);
    } catch (const CException& e) {
        AppMessageBox(e.GetMessage());
    }
    return 0;
}

int CmdUPList(const char16_t*)
{
    DbUsers().Info();
    return 0;
}

// This and the next functions have the plain signatures of the services table: they convert the
// UTF-16 arguments and pass them to the one manager. Exceptions are not caught here.
int AddPermissionStatement(const char16_t* sql) { return DbUsers().AddStatement(zq::dyn::Text(sql)); }
void GrantPermissions(const char16_t* user) { DbUsers().GrantPermissions(zq::dyn::Text(user)); }
void CreateDBUser(const char16_t* user, const char16_t* password)
{
    DbUsers().CreateUser(zq::dyn::Text(user), zq::dyn::Text(password));
}
void DropDBUser(const char16_t* user) { DbUsers().DropUser(zq::dyn::Text(user)); }
int DBUserExists(const char16_t* user) { return DbUsers().UserExists(zq::dyn::Text(user)); }

} // namespace zq::host
