// The database user manager: logins through SQL or the Firebird user
// administration, rights through REVOKE and the permission templates.
#include "catalogue/CZQDynDBUserManager.h"

#include "platform/dbadmin/CZqDbAdmin.h"
#include "platform/fbcreate/LoginName.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CZQException.h"
#include "core/FormatString.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"

#include <string>
#include <string_view>

namespace {

// Texts to and from the server's user administration are UTF-8, as the
// server keeps its names (SEC$USERS) and words its errors, and as the
// program's connection strings are.
std::string Narrow(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString Wide(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// `text` between two `quote` characters with each one inside doubled: an SQL
// string literal ('), or a name from the server's catalogue as an identifier (").
QString Quoted(const QString& text, QChar quote)
{
    return quote + QString(text).replace(quote, QString(2, quote)) + quote;
}

// The login is the database's administrator (AOPTION DBADMIN).
bool IsDatabaseAdministrator(CExtDatabase& db, const QString& login)
{
    const QString admin = db.SQL2String(QStringLiteral("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'"), true);
    return admin.trimmed().compare(login, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void ThrowDB(const QString& text)
{
    CDBException e(-1);
    e.m_strError = text;
    throw e;
}

} // namespace

int CZQDynDBUserManager::AddStatement(const QString& statement)
{
    return statements.Add(statement);
}

int CZQDynDBUserManager::Info() const
{
    for (int i = 0; i < statements.GetSize(); ++i)
        zq::RootLog().LogSource(QStringLiteral("CZQDynDBUserManager::Info"), LogLevel::Info, u"%03i:\t%s", i + 1, statements.GetAt(i));
    return statements.GetSize();
}

bool CZQDynDBUserManager::IsValidLogin(const QString& login)
{
    return CZqDbAdmin::IsValidUserName(Narrow(login)) && Narrow(login).size() == std::size_t(login.size());
}

QString CZQDynDBUserManager::LoginNameRefusal(const QString& login)
{
    const std::string name = Narrow(login);
    if (CZqDbAdmin::IsReservedUserName(name))
        return FormatString(u"'%s' is a reserved word of the database server and cannot be a login name", login);
    if (const std::string_view prefix = zq::fb::engineNamePrefix(name); !prefix.empty())
        return FormatString(u"'%s' begins with %s, which the database server keeps for its own roles and tables "
                            u"(RDB$ADMIN is its administration role), and cannot be a login name",
                            login, QString::fromLatin1(prefix.data(), qsizetype(prefix.size())));
    if (!IsValidLogin(login))
        return FormatString(u"'%s' is not a valid login name: a login name begins with a letter, has only letters, "
                            u"digits, '_' and '$', at most 31 characters, and is no reserved word",
                            login);
    // The server's own account is no colleague's login: dropping it, or
    // making it again, would lock the server's administration out.
    if (login.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return FormatString(u"'%s' is the database server's own administrator account and cannot be made or "
                            u"removed here",
                            login);
    return {};
}

void CZQDynDBUserManager::CheckNewOrDroppedLogin(const QString& login)
{
    if (const QString refusal = LoginNameRefusal(login); !refusal.isEmpty())
        ThrowDB(refusal);
}

void CZQDynDBUserManager::RefuseRoleName(const QString& login)
{
    // A role's name as a login: the grants meant for the login would go to the role.
    if (Connection().SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE TRIM(RDB$ROLE_NAME) = UPPER(?)"), true,
                         {zq::db::QueryParam::Text(login)})
        > 0)
        ThrowDB(FormatString(u"'%s' is the name of a role of this database and cannot be a login name", login));
}

void CZQDynDBUserManager::CheckLogin(const QString& login)
{
    // PUBLIC would grant to every login of the server, USER or ALL change the statement.
    if (CZqDbAdmin::IsReservedUserName(Narrow(login)))
        ThrowDB(FormatString(u"'%s' is a reserved word and cannot be a login name", login));
    if (!IsValidLogin(login))
        ThrowDB(FormatString(u"'%s' is not a valid login name", login));
}

CExtDatabase& CZQDynDBUserManager::Connection()
{
    CExtDatabase* db = m_context ? m_context->MainConnection() : nullptr;
    if (!db)
        ThrowDB(QStringLiteral("CZQDynDBUserManager: no connection"));
    return *db;
}

void CZQDynDBUserManager::ParseAdminTarget(const QString& options, QString& host, QString& database)
{
    host = options;
    database.clear();
    const int at = options.indexOf(QStringLiteral("DBNAME="));
    if (at >= 0) {
        QString name = options.mid(at + 7);
        const int end = name.indexOf(QLatin1Char(';'));
        if (end >= 0)
            name.truncate(end);
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 2) {
            host = name.left(colon);
            database = name.mid(colon + 1);
        }
    }
    if (host.isEmpty())
        host = QStringLiteral("localhost");
}

bool CZQDynDBUserManager::ParseDatabase(const QString& profileDatabase, QString& host, QString& path)
{
    // "host:path" (the host may carry "/port"); a path from the root, or
    // with a drive letter (colon at index 1), is a local file.
    const QString name = profileDatabase.trimmed();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (name.startsWith(QLatin1Char('/')) || colon < 2 || colon + 1 >= name.size()) {
        host.clear();
        path = name;
        return false;
    }
    host = name.left(colon);
    path = name.mid(colon + 1);
    return true;
}

void CZQDynDBUserManager::ConnectDbAdmin(CZqDbAdmin& admin)
{
    // The profile's database names the server; connection options that name
    // one with DBNAME serve when the profile gives none.
    QString host, database;
    const QString profileDatabase = m_context ? m_context->ProfileDatabase() : QString();
    bool server = false;
    if (!profileDatabase.trimmed().isEmpty()) {
        server = ParseDatabase(profileDatabase, host, database);
    } else {
        ParseAdminTarget(m_context ? m_context->ProfileOptions() : QString(), host, database);
        server = !database.isEmpty();
    }
    if (!server)
        throw CZQException(EmbeddedText());
    admin.SetDatabase(Narrow(database));
    admin.Connect(Narrow(host), Narrow(m_context ? m_context->ProfileUser() : QString()),
                  Narrow(m_context ? m_context->ProfilePassword() : QString()));
}

void CZQDynDBUserManager::WithDbAdmin(const QString& what, const std::function<void(CZqDbAdmin&)>& work)
{
    try {
        CZqDbAdmin admin;
        ConnectDbAdmin(admin);
        work(admin);
    } catch (const CZqDbAdminError& e) {
        // The server's text never holds a password (CZqDbAdmin keeps them out).
        const QString text = QStringLiteral("%1: %2").arg(what, Wide(e.what()));
        zq::RootLog().LogSource(QStringLiteral("CZQDynDBUserManager"), LogLevel::Error, u"%s", text);
        throw CZQException(text);
    }
}

void CZQDynDBUserManager::CreateUser(const QString& login, const QString& password)
{
    CheckNewOrDroppedLogin(login);
    CExtDatabase& db = Connection();
    switch (db.GetDbType()) {
    case CExtDatabase::SqlAnywhere:
        db.ExecuteSQL(QStringLiteral("GRANT CONNECT TO %1 IDENTIFIED BY %2").arg(login, Quoted(password, u'\'')), false,
                      true);
        break;
    case CExtDatabase::Firebird:
        WithDbAdmin(FormatString(u"Creating the login %s failed", login), [&](CZqDbAdmin& admin) {
            RefuseRoleName(login);
            admin.CreateUser(Narrow(login), Narrow(password), "", "", "");
        });
        break;
    default:
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
    }
}

int CZQDynDBUserManager::UserExists(const QString& login)
{
    CExtDatabase& db = Connection();
    switch (db.GetDbType()) {
    case CExtDatabase::SqlAnywhere:
        return db.SQL2String(QStringLiteral("SELECT USER_NAME FROM SYS.SYSUSERPERM WHERE USER_NAME = ?"), false,
                             {zq::db::QueryParam::Text(login)})
            .size();
    case CExtDatabase::Firebird: {
        std::vector<std::string> users;
        WithDbAdmin(FormatString(u"Looking for the login %s failed", login),
                    [&users](CZqDbAdmin& admin) { admin.ListUsers(users); });
        for (const auto& u : users)
            if (Wide(u).compare(login, Qt::CaseInsensitive) == 0)
                return 1;
        return 0;
    }
    default:
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return 0;
    }
}

void CZQDynDBUserManager::DropUser(const QString& login)
{
    CheckNewOrDroppedLogin(login);
    CExtDatabase& db = Connection();
    switch (db.GetDbType()) {
    case CExtDatabase::SqlAnywhere:
        db.ExecuteSQL(QStringLiteral("REVOKE CONNECT FROM %1").arg(login));
        break;
    case CExtDatabase::Firebird:
        // A removed login keeps no connection: the programs still running on
        // it fail at their next statement instead of reading and writing on.
        WithDbAdmin(FormatString(u"Dropping the login %s failed", login), [&](CZqDbAdmin& admin) {
            RefuseRoleName(login);
            admin.DropUser(Narrow(login));
            try {
                admin.EndAttachments(Narrow(login));
            } catch (const CZqDbAdminError& e) {
                // The login is gone all the same: said, not taken back.
                const QString text = FormatString(u"The login %s was removed, but its open connections could not be "
                                                  u"ended (%s): programs running on it go on until they are closed.",
                                                  login, Wide(e.what()));
                zq::RootLog().LogSource(QStringLiteral("CZQDynDBUserManager"), LogLevel::Error, u"%s", text);
                AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            }
        });
        break;
    default:
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
    }
}

void CZQDynDBUserManager::ChangeRights(const QString& login, const std::function<void(CExtDatabase&)>& change)
{
    CExtDatabase& db = Connection();
    if (db.GetDbType() != CExtDatabase::SqlAnywhere && db.GetDbType() != CExtDatabase::Firebird) {
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return;
    }
    try {
        CheckLogin(login);
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        change(db);
        transaction.Commit();
    } catch (const CDBException& e) {
        // A grant logs under the revocation's name too: one text for both.
        zq::RootLog().LogSource(QStringLiteral("CZQDynDBUserManager::DropPermissions"), LogLevel::Error, u"%s", e.GetMessage().left(2048));
        throw;
    }
}

void CZQDynDBUserManager::DropPermissions(const QString& login)
{
    ChangeRights(login, [&login](CExtDatabase& db) {
        if (db.GetDbType() == CExtDatabase::SqlAnywhere) {
            db.ExecuteSQL(QStringLiteral("REVOKE ALL FROM %1").arg(login));
            const std::int64_t uid = db.SQL(QStringLiteral("SELECT USER_ID FROM SYSUSERPERM WHERE USER_NAME = ?"), true,
                                            {zq::db::QueryParam::Text(login)});
            if (static_cast<std::int32_t>(uid) == 0)
                ThrowDB(FormatString(u"User '%s' does not exist", login));
            CExtStringArray names;
            db.SQL(names, FormatString(u"SELECT sp.PROC_NAME FROM SYSPROCEDURE sp, SYSPROCPERM spp WHERE sp.proc_id = "
                                       u"spp.proc_id AND spp.grantee = %i",
                                       static_cast<std::int32_t>(uid)),
                   true);
            for (const QString& proc : names)
                db.ExecuteSQL(QStringLiteral("REVOKE EXECUTE ON %1 FROM %2").arg(Quoted(proc, u'"'), login));
            names.RemoveAll();
            db.SQL(names, FormatString(u"SELECT u.user_name FROM SYSGROUP g, SYSUSERPERM u WHERE g.group_id = u.user_id "
                                       u"AND g.group_member = %i",
                                       static_cast<std::int32_t>(uid)),
                   true);
            for (const QString& group : names)
                db.ExecuteSQL(QStringLiteral("REVOKE MEMBERSHIP IN GROUP %1 FROM %2").arg(Quoted(group, u'"'), login));
            db.ExecuteSQL(QStringLiteral("REVOKE DBA FROM %1").arg(login));
            db.ExecuteSQL(QStringLiteral("REVOKE GROUP FROM %1").arg(login));
            db.ExecuteSQL(QStringLiteral("REVOKE RESOURCE FROM %1").arg(login));
        } else {
            // The system tables of Firebird 3 are read-only: rights go with REVOKE.
            db.ExecuteSQL(QStringLiteral("REVOKE ALL ON ALL FROM USER %1").arg(login));
            // That takes role memberships too: the database administrator keeps
            // the role his user administration works with.
            if (IsDatabaseAdministrator(db, login))
                db.ExecuteSQL(QStringLiteral("GRANT RDB$ADMIN TO USER %1").arg(login));
        }
    });
}

void CZQDynDBUserManager::GrantPermissions(const QString& login)
{
    ChangeRights(login, [this, &login](CExtDatabase& db) {
        // Joins this transaction: a failing grant takes the revocations back too.
        DropPermissions(login);
        for (const QString& statement : statements)
            db.ExecuteSQL(QString(statement).replace(QStringLiteral("%user%"), login));
    });
}
