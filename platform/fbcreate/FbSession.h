// A direct session on a Firebird database through libfbclient, for the steps
// that come before ODBC can be used: creating a database and running schema
// scripts. A local path opens the database embedded; "host:path" goes to a
// server. zqCreateDb watches each of its calls for an answer
// (CallWatchdog.h): one the server leaves unanswered throws NoAnswer.
#pragma once

#include "platform/fbcreate/CallBounds.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zq::fb {

class FbError : public std::runtime_error {
public:
    FbError(const std::string& what, long sqlcode = 0, long gdscode = 0, std::vector<long> codes = {})
        : std::runtime_error(what), m_sqlcode(sqlcode), m_gdscode(gdscode), m_codes(std::move(codes))
    {
    }
    long sqlcode() const { return m_sqlcode; }
    // The server's first error code (isc_...), 0 where none was given.
    long gdscode() const { return m_gdscode; }
    // Whether the server's answer held `code`, first or among the causes it
    // gave after (an I/O error's cause, say).
    bool hasCode(long code) const
    {
        return code == m_gdscode || std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
    }
    const std::vector<long>& codes() const { return m_codes; }

private:
    long m_sqlcode;
    long m_gdscode;
    std::vector<long> m_codes;
};

struct Target {
    std::string database; // a local path (embedded) or host:path (server)
    std::string user = "SYSDBA";
    std::string password; // not needed for embedded access

    bool isServer() const;
};

class FbSession {
public:
    // Creates a new database (page size 8192, dialect 3, character set NONE).
    static FbSession create(const Target& target);
    // The database's shutdown state (ShutMode.h) is checked at every
    // attach: a shut database takes only SYSDBA and its owner, to one
    // connection at a time where it is shut so ("database ... shutdown").
    static FbSession attach(const Target& target);

    FbSession(FbSession&& other) noexcept;
    FbSession& operator=(FbSession&& other) noexcept;
    FbSession(const FbSession&) = delete;
    FbSession& operator=(const FbSession&) = delete;
    ~FbSession();

    // Runs one statement in its own transaction and commits it. A statement
    // that may legitimately take long (CallBounds.h) says so.
    void execute(std::string_view sql, CallLength length = CallLength::Ordinary);
    // Runs a statement that makes, changes or removes a server login, tried
    // again while another program changes the logins (LoginStatement.h). Its
    // error says "<what> failed[ after N tries]: <the server's answer>" and
    // never holds the statement, which may hold a password.
    void executeLoginStatement(const std::string& sql, std::string_view what);
    // Runs the statements in one transaction: all of them, or none after the
    // first that fails (its error is thrown). They and their commit may take
    // long, as the statements of a script may.
    void executeInOneTransaction(const std::vector<std::string>& statements);
    // Runs every statement of a script, each of which may take long; COMMIT
    // lines are accepted.
    void runScript(std::string_view script);
    // Runs every statement of a script, then the statements given, in one
    // transaction: all of them, or none after the first that fails (its error,
    // naming the statement, is thrown). A script that commits is refused
    // before anything runs.
    void runScriptInOneTransaction(std::string_view script, const std::vector<std::string>& then);
    // First column of every row, as text (NULL gives an empty string).
    std::vector<std::string> queryColumn(std::string_view sql, CallLength length = CallLength::Ordinary);
    // First column of the first row; throws when there is no row.
    std::string queryValue(std::string_view sql, CallLength length = CallLength::Ordinary);
    // The numbers of the transactions in limbo: prepared in a two-phase
    // commit whose program ended before it committed or rolled them back.
    // Their rows can be neither read nor changed until each is ended
    // (gfix -commit or -rollback).
    std::vector<std::int64_t> limboTransactions();

    // Reserves `table` for protected write in a transaction that waits for
    // no lock and stays open until releaseReservation() or the session's end:
    // every other transaction that reserves it so, or writes to it, is
    // refused meanwhile; readers are not. Throws FbError where another
    // transaction holds it (isc_lock_conflict).
    void reserveTable(const std::string& table);
    void releaseReservation();

    void detach();
    void dropDatabase();

private:
    explicit FbSession(std::string database) : m_database(std::move(database)) {}
    void runInOneTransaction(const std::vector<std::string>& statements, CallLength length);

    std::string m_database; // as the target named it, for the words of a call
    unsigned int m_db = 0;  // isc_db_handle
    unsigned int m_reservation = 0; // isc_tr_handle of reserveTable()
};

} // namespace zq::fb
