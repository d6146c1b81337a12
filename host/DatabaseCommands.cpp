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

namespace zq::host {
namespace {

// The user manager reaches the main connection and the profile's login
// through the program's context; nothing is copied, so a reconnect with
// another profile is seen at once.
class HostDbUserContext : public IDbUserContext
{
public:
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
        return get ? get(key) : QString();
    }
};

QString ConnectionNumber(CExtDatabase& db)
{
    try {
        return db.GetConnProperty(QStringLiteral("Number"));
    } catch (...) {
        return {};
    }
}

} // namespace

CZQDynDBUserManager& DbUsers()
{
    static HostDbUserContext context;
    static CZQDynDBUserManager manager;
    static const bool wired = (manager.SetContext(&context), true);
    (void)wired;
    return manager;
}

QString UpdaterState()
{
    const CDBThread* thread = Context().watchdog;
    return OnOff(thread && !thread->IsRefreshSuspended());
}

int CmdDbUsage(const char16_t*)
{
    CDynDatabase* db = Context().database;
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
    if (!text.isEmpty() && thread) {
        // A text that is not a number counts as 0, which suspends.
        qsizetype pos = 0;
        thread->SuspendRefresh(ReadConsoleInt(text, pos).value_or(0) == 0);
    }
    zq::RootLog().Log(5, u"Dynamic refresh is %s", UpdaterState());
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
        const auto on = which ? ReadConsoleInt(text, pos) : std::nullopt;
        if (!which || !on)
            return -1;
        if (*which == 0 && db)
            db->m_database.logStatements = *on != 0;
        else if (*which == 1 && thread)
            thread->SetStatementLogging(*on != 0);
        return 0;
    }
    if (db)
        zq::RootLog().Log(5, u"0 (%s) is %s", ConnectionNumber(db->m_database), OnOff(db->m_database.logStatements));
    if (thread)
        zq::RootLog().Log(5, u"1 (%s) is %s", QString(), OnOff(thread->IsStatementLogging()));
    return 0;
}

int CmdROpen(const char16_t* args)
{
    CDynDatabase* db = Context().database;
    if (!db || !IsConnected())
        return -1;
    try {
        const std::int64_t rID = db->RID2rID(zq::dyn::Text(args).trimmed(), true);
        // The open is still tried: the record window reports what it cannot show.
        if (rID <= 0)
            zq::RootLog().LogSource(QStringLiteral("ropen"), LevelWarning, u"RID error");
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
    const auto viewID = ReadConsoleInt(zq::dyn::Text(args), pos);
    if (!viewID)
        return -1;
    try {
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

int AddPermissionStatement(const char16_t* sql) { return DbUsers().AddStatement(zq::dyn::Text(sql)); }
void GrantPermissions(const char16_t* user) { DbUsers().GrantPermissions(zq::dyn::Text(user)); }
void CreateDBUser(const char16_t* user, const char16_t* password)
{
    DbUsers().CreateUser(zq::dyn::Text(user), zq::dyn::Text(password));
}
void DropDBUser(const char16_t* user) { DbUsers().DropUser(zq::dyn::Text(user)); }
int DBUserExists(const char16_t* user) { return DbUsers().UserExists(zq::dyn::Text(user)); }

} // namespace zq::host
