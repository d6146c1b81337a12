// CZqDbAdmin: the users (logins) of a Firebird 3 server, through the server's
// SQL user management (CREATE USER, DROP USER, SEC$USERS). Texts are narrow
// (UTF-8, as the server keeps and words them). Login names are checked as plain identifiers and quoted;
// passwords are never logged and never part of an error text. A change that
// meets another program's change of the logins is tried again
// (platform/fbcreate/LoginStatement.h).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

class CZqDbAdminError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CZqDbAdmin
{
public:
    CZqDbAdmin();
    ~CZqDbAdmin();
    CZqDbAdmin(const CZqDbAdmin&) = delete;
    CZqDbAdmin& operator=(const CZqDbAdmin&) = delete;

    // The database on the server through which users are administered (any
    // database of that server; the security database itself refuses remote
    // attachments). Set before Connect.
    void SetDatabase(const std::string& path) { m_database = path; }

    // Opens the user administration of `host` as `user`; the login works with
    // the user-administration role RDB$ADMIN when the database grants it
    // (zqCreateDb grants it to the database administrator). Without it the
    // server refuses the changes; the refusal says what the login lacks.
    void Connect(const std::string& host, const std::string& user, const std::string& password);
    bool IsConnected() const { return m_db != 0; }
    void Disconnect();

    void CreateUser(const std::string& name, const std::string& password, const std::string& firstName,
                    const std::string& middleName, const std::string& lastName);
    void DropUser(const std::string& name);
    // Ends every attachment of the login to the connected database (but this
    // one): its running programs fail at their next statement. Needs the
    // administration role (RDB$ADMIN) in the database, as the changes of
    // logins do.
    void EndAttachments(const std::string& name);
    // Clears `out`, then lists every login the connected user may see.
    void ListUsers(std::vector<std::string>& out);

    // A login name: a letter, then letters, digits, "_" or "$"; 1 to 31
    // characters; not a reserved word of the server nor PUBLIC (in any case).
    static bool IsValidUserName(const std::string& name);
    static bool IsReservedUserName(const std::string& name);
    // The name as a quoted identifier in upper case (what an unquoted name means).
    static std::string QuoteUserName(const std::string& name);
    // A text as an SQL string literal (quotes doubled); refuses NUL bytes.
    static std::string QuoteLiteral(const std::string& text);

private:
    void Execute(const std::string& sql, const char* operation);
    void RequireConnected(const char* operation) const;

    unsigned int m_db = 0; // isc_db_handle
    std::string m_database;
    std::string m_user; // the connected login, for the refusals that name it
};
