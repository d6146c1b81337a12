// CZQDynDBUserManager: the logins of the database server and their rights.
// Logins are created, tested and dropped (SQL on SQL Anywhere, the server's
// user administration on Firebird); rights are taken away and given again
// from the permission statements the installation adds ("%user%" stands for
// the login).
#pragma once

#include "core/ExtArrays.h"

#include <QString>

#include <functional>

class CExtDatabase;
class CZqDbAdmin;

// What the manager needs of the running connection and the profile.
class IDbUserContext
{
public:
    virtual ~IDbUserContext() = default;
    // The main connection (its database type selects the dialect).
    virtual CExtDatabase* MainConnection() = 0;
    // The profile's login, password and further connection options.
    virtual QString ProfileUser() const = 0;
    virtual QString ProfilePassword() const = 0;
    virtual QString ProfileOptions() const = 0;
    // The profile's database: a file path (embedded) or "host:path" (server).
    virtual QString ProfileDatabase() const = 0;
};

class CZQDynDBUserManager
{
public:
    CZQDynDBUserManager() = default;
    ~CZQDynDBUserManager() { Clear(); }
    CZQDynDBUserManager(const CZQDynDBUserManager&) = delete;
    CZQDynDBUserManager& operator=(const CZQDynDBUserManager&) = delete;

    void SetContext(IDbUserContext* context) { m_context = context; }

    int AddStatement(const QString& statement);
    void Clear() { statements.RemoveAll(); }
    int Info() const;

    void CreateUser(const QString& login, const QString& password);
    int UserExists(const QString& login);
    void DropUser(const QString& login);
    void DropPermissions(const QString& login);
    void GrantPermissions(const QString& login);

    // Opens the server's user administration for the profile's database;
    // an embedded database raises CZQException (EmbeddedText).
    void ConnectDbAdmin(CZqDbAdmin& admin);
    // The server and the database path named by the connection options.
    static void ParseAdminTarget(const QString& options, QString& host, QString& database);
    // The server and path of a profile's database; FALSE for a local file
    // (embedded), which has no server to keep logins.
    static bool ParseDatabase(const QString& profileDatabase, QString& host, QString& path);
    // Says what to do: an embedded file has no logins, the server keeps them.
    static QString EmbeddedText()
    {
        return QStringLiteral("Local database users need the database server: this database is a file opened by this "
                              "computer alone. For colleagues, make the database on the server (help, \"An office on "
                              "one server\").");
    }
    // A login is a plain identifier: a letter, then letters, digits, "_", "$";
    // never a reserved word of the server nor PUBLIC.
    static bool IsValidLogin(const QString& login);
    // Why the name cannot be made or removed as a login here (a reserved
    // word, a prefix the server keeps for its own names, no plain identifier,
    // the server's own SYSDBA); empty when it can. Role names need the
    // database: CreateUser and DropUser refuse them too.
    static QString LoginNameRefusal(const QString& login);

    CExtStringArray statements;

private:
    CExtDatabase& Connection();
    // Raises a CDBException for a login that is not a plain identifier or is
    // a reserved word; every statement that names a login passes here first.
    static void CheckLogin(const QString& login);
    // CheckLogin for making or dropping a login: LoginNameRefusal.
    static void CheckNewOrDroppedLogin(const QString& login);
    // Raises a CDBException when a role of this database (Firebird) has the name.
    void RefuseRoleName(const QString& login);
    // Checks the login and runs `change` in the caller's transaction or, when
    // none is open, in one of its own; a failure is rolled back, logged and
    // thrown on. Database types without a rights dialect only get a message.
    void ChangeRights(const QString& login, const std::function<void(CExtDatabase&)>& change);
    // Runs `work` on the server's user administration; its failures become
    // CZQException with `what` and the server's text.
    void WithDbAdmin(const QString& what, const std::function<void(CZqDbAdmin&)>& work);

    IDbUserContext* m_context = nullptr;
};
