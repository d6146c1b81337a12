// The Firebird user administration over libfbclient: attach with the
// administration role, run the user statements, read SEC$USERS.
#include "platform/dbadmin/CZqDbAdmin.h"

#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/FbParamBlock.h"
#include "platform/fbcreate/FbStatusText.h"
#include "platform/fbcreate/FbTransaction.h"
#include "platform/fbcreate/LoginName.h"
#include "platform/fbcreate/LoginStatement.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Administers Firebird logins over a single attachment. Connect attaches to the database given
// beforehand and keeps the handle in m_db, which Disconnect and the destructor release.
// CreateUser, DropUser and EndAttachments build SQL text, pass names and values through the
// quoting functions because they become part of that text, and hand it to Execute. ListUsers runs
// its own query in its own transaction and copies the rows out. Failures surface as
// CZqDbAdminError, and the static name and quoting functions work without a connection.
[[noreturn]] void Fail(const ISC_STATUS* status, const char* operation)
{
    throw CZqDbAdminError(std::string("CZqDbAdmin::") + operation + ": " + zq::fb::statusText(status));
}

} // namespace

CZqDbAdmin::CZqDbAdmin() = default;

CZqDbAdmin::~CZqDbAdmin()
{
    Disconnect();
}

bool CZqDbAdmin::IsValidUserName(const std::string& name)
{
    return zq::fb::isValidLoginName(name);
}

bool CZqDbAdmin::IsReservedUserName(const std::string& name)
{
    return zq::fb::isReservedLoginName(name);
}

// The specific refusals come before the general check, since a reserved word also fails
// IsValidUserName and would otherwise get the vaguer message.
std::string CZqDbAdmin::QuoteUserName(const std::string& name)
{
    if (IsReservedUserName(name))
        throw CZqDbAdminError("CZqDbAdmin: '" + name + "' is a reserved word and cannot be a login name");
    if (const std::string_view prefix = zq::fb::engineNamePrefix(name); !prefix.empty())
        throw CZqDbAdminError("CZqDbAdmin: '" + name + "' begins with " + std::string(prefix)
                              + ", which the server keeps for its own names, and cannot be a login name");
    if (!IsValidUserName(name))
        throw CZqDbAdminError("CZqDbAdmin: not a valid login name: '" + name + "'");
    // The server compares quoted identifiers case by case, so the name is folded first: anna and
    // Anna both become "ANNA". The cast to unsigned char matters because toupper is undefined for
    // negative values.
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    // No doubling of inner quotes is needed, because the check above has already refused a name
    // such as A"B.
    return "\"" + upper + "\"";
}

std::string CZqDbAdmin::QuoteLiteral(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        throw CZqDbAdminError("CZqDbAdmin: a text holds a zero byte");
    std::string out = "'";
    // Doubling keeps a quote inside the literal instead of ending it: O'Neil becomes 'O''Neil'.
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

void CZqDbAdmin::Connect(const std::string& host, const std::string& user, const std::string& password)
{
    // An earlier attachment is dropped first, so a failed Connect leaves the object disconnected
    // rather than still on the old server.
    Disconnect();
    if (m_database.empty())
        throw CZqDbAdminError("CZqDbAdmin::Connect: no database to reach the user administration through");
    // The host:path form goes through the server on that host. With an empty host and the database
    // /srv/a.fdb the target is localhost:/srv/a.fdb.
    const std::string target = (host.empty() ? std::string("localhost") : host) + ":" + m_database;
    // The parameter block must open with its version byte; the parameters are appended after it.
    std::vector<char> dpb {static_cast<char>(isc_dpb_version1)};
    zq::fb::addParam(dpb, isc_dpb_user_name, user);
    zq::fb::addParam(dpb, isc_dpb_password, password);
    // Logins that were given the administration role use it for user work.
    zq::fb::addParam(dpb, isc_dpb_sql_role_name, "RDB$ADMIN");
    // With the character set NONE the server does not convert texts for this connection, so names
    // arrive as the bytes it holds.
    zq::fb::addParam(dpb, isc_dpb_lc_ctype, "NONE");
    ISC_STATUS_ARRAY st;
    // The attach call requires a handle that is zero on entry. m_db takes it over only after
    // success, so IsConnected stays false when attaching fails.
    isc_db_handle db = 0;
    if (isc_attach_database(st, 0, target.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()))
        Fail(st, "Connect");
    m_db = db;
    m_user = zq::fb::AsciiUpper(user);
}

void CZqDbAdmin::Disconnect()
{
    if (!m_db)
        return;
    ISC_STATUS_ARRAY st;
    // Detaching works on a copy and its status is ignored, as the destructor also comes through
    // here and must not throw. m_db is cleared whatever the result, so the handle is not detached
    // twice.
    isc_db_handle db = m_db;
    isc_detach_database(st, &db);
    m_db = 0;
}

void CZqDbAdmin::RequireConnected(const char* operation) const
{
    if (!m_db)
        throw CZqDbAdminError(std::string("CZqDbAdmin::") + operation + ": not connected");
}

void CZqDbAdmin::Execute(const std::string& sql, const char* operation)
{
    // Arguments are quoted before this point, so a bad name is reported as such even when there is
    // no connection.
    RequireConnected(operation);
    isc_db_handle db = m_db;
    ISC_STATUS_ARRAY st;
    // The statement may hold a password: only the server's message is kept.
    const zq::fb::LoginStatementOutcome outcome = zq::fb::executeLoginStatement(st, &db, sql);
    if (outcome.done)
        return;
    const std::string text = zq::fb::loginStatementError(std::string("CZqDbAdmin::") + operation, outcome, st);
    // The server refuses at the statement or at its commit and names its
    // own table; the administrator needs to know what the login lacks.
    if (text.find("PLG$SRP_VIEW") == std::string::npos)
        throw CZqDbAdminError(text);
    // The server's own text stays in front and the advice is added behind it. m_user was folded to
    // upper case by Connect.
    throw CZqDbAdminError(text + "; the login " + m_user + " may not manage the server's logins: it needs the role "
                          "RDB$ADMIN in this database (zqCreateDb --upgrade gives it to the database "
                          "administrator) and the server's administration role (SYSDBA: ALTER USER " + m_user
                          + " GRANT ADMIN ROLE)");
}

void CZqDbAdmin::CreateUser(const std::string& name, const std::string& password, const std::string& firstName,
                            const std::string& middleName, const std::string& lastName)
{
    if (password.empty())
        throw CZqDbAdminError("CZqDbAdmin::CreateUser: a login needs a password");
    // Empty name parts leave their clause out. For anna, pw and the last name O'Neil the statement
    // is CREATE USER "ANNA" PASSWORD 'pw' LASTNAME 'O''Neil'.
    std::string sql = "CREATE USER " + QuoteUserName(name) + " PASSWORD " + QuoteLiteral(password);
    if (!firstName.empty())
        sql += " FIRSTNAME " + QuoteLiteral(firstName);
    if (!middleName.empty())
        sql += " MIDDLENAME " + QuoteLiteral(middleName);
    if (!lastName.empty())
        sql += " LASTNAME " + QuoteLiteral(lastName);
    Execute(sql, "CreateUser");
}

void CZqDbAdmin::DropUser(const std::string& name)
{
    Execute("DROP USER " + QuoteUserName(name), "DropUser");
}

void CZqDbAdmin::EndAttachments(const std::string& name)
{
    // The monitoring table lets the administration role end other logins'
    // attachments to this database; this one is left alone.
    const std::string quoted = QuoteUserName(name);
    // MON$USER is compared with a string, not an identifier, so the outer double quotes are cut
    // off and the rest is quoted as a literal: anna becomes "ANNA", then 'ANNA'.
    Execute("DELETE FROM MON$ATTACHMENTS WHERE MON$USER = " + QuoteLiteral(quoted.substr(1, quoted.size() - 2))
                + " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION",
            "EndAttachments");
}

void CZqDbAdmin::ListUsers(std::vector<std::string>& out)
{
    // Cleared before the connection check, so a caller does not keep an old list when the call
    // throws.
    out.clear();
    RequireConnected("ListUsers");
    isc_db_handle db = m_db;
    ISC_STATUS_ARRAY st;
    zq::fb::FbTransaction tr(st, &db);
    if (st[1])
        Fail(st, "ListUsers");
    isc_stmt_handle stmt = 0;
    if (isc_dsql_allocate_statement(st, &db, &stmt))
        Fail(st, "ListUsers");
    // Frees the statement on each way out, including the throws below. It is declared after the
    // transaction and therefore destroyed before it, while the transaction still exists.
    struct StmtGuard {
        isc_stmt_handle* h;
        ~StmtGuard()
        {
            ISC_STATUS_ARRAY s;
            isc_dsql_free_statement(s, h, DSQL_drop);
        }
    } guard {&stmt};

    // An XSQLDA ends in a variable number of column entries, so its memory is sized by the macro,
    // here for the one selected column.
    std::vector<char> sqldaMem(XSQLDA_LENGTH(1)); // zero-filled
    auto* sqlda = reinterpret_cast<XSQLDA*>(sqldaMem.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = 1;
    const char* sql = "SELECT CAST(SEC$USER_NAME AS VARCHAR(63) CHARACTER SET NONE) FROM SEC$USERS";
    // The first 0 lets the server find the end of the text itself, and 3 is the SQL dialect.
    // Preparing also describes the column in sqlda, so the binding below has to come afterwards.
    if (isc_dsql_prepare(st, tr.handle(), &stmt, 0, sql, 3, sqlda))
        Fail(st, "ListUsers");
    // Two bytes of length and then the text; the cast in the query limits a name to 63 bytes,
    // which fits in the 64.
    char buffer[2 + 64] = {};
    short nullInd = 0;
    XSQLVAR& var = sqlda->sqlvar[0];
    // The added 1 marks the column as nullable, which makes the server report NULL through sqlind.
    var.sqltype = SQL_VARYING + 1;
    var.sqldata = buffer;
    var.sqlind = &nullInd;
    if (isc_dsql_execute(st, tr.handle(), &stmt, 1, nullptr))
        Fail(st, "ListUsers");
    while (true) {
        // Fetch returns 0 for a row, 100 after the last one, and an error code otherwise.
        const ISC_STATUS rc = isc_dsql_fetch(st, &stmt, 1, sqlda);
        if (rc == 100)
            break;
        if (rc)
            Fail(st, "ListUsers");
        if (nullInd < 0)
            continue;
        short length = 0;
        // The length is copied out because the char buffer need not be aligned for a short. The
        // clamp then keeps the read within the 63 bytes the column can hold.
        std::memcpy(&length, buffer, sizeof length);
        std::string name(buffer + 2, static_cast<std::size_t>(std::clamp<short>(length, 0, 63)));
        // Padding blanks are removed so that callers can compare names directly, such as with
        // SYSDBA.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        out.push_back(name);
    }
}
