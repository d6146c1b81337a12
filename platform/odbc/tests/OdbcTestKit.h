// Small RAII helpers for tests that drive the driver through unixODBC's
// driver manager: environment, connection and statement handles, the
// connection string of a scratch database, and diagnostics as values.
#pragma once

#include "tests/support/ScratchDatabase.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zq::odbctest {

struct Diag {
    std::string state;
    SQLINTEGER native = 0;
    std::string text;
};

inline Diag diagOf(SQLSMALLINT type, SQLHANDLE h)
{
    Diag d;
    SQLCHAR state[6] = {0};
    SQLCHAR text[2048] = {0};
    SQLSMALLINT len = 0;
    if (SQLGetDiagRec(type, h, 1, state, &d.native, text, sizeof text, &len) == SQL_SUCCESS) {
        d.state = reinterpret_cast<char*>(state);
        d.text = reinterpret_cast<char*>(text);
    }
    return d;
}

inline std::string connectString(const zq::test::ScratchDatabase& db, const std::string& extra = {})
{
    const auto t = db.target();
    const std::string s = zq::test::odbcConnectString(t.database, t.user, t.password);
    return s + extra;
}

class Env {
public:
    explicit Env(SQLINTEGER version = SQL_OV_ODBC3)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_h);
        SQLSetEnvAttr(m_h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(version)), 0);
    }
    ~Env() { SQLFreeHandle(SQL_HANDLE_ENV, m_h); }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
    SQLHENV get() const { return m_h; }

private:
    SQLHENV m_h = SQL_NULL_HANDLE;
};

class Conn {
public:
    explicit Conn(const Env& env) { SQLAllocHandle(SQL_HANDLE_DBC, env.get(), &m_h); }
    ~Conn()
    {
        if (m_connected)
            SQLDisconnect(m_h);
        SQLFreeHandle(SQL_HANDLE_DBC, m_h);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    SQLRETURN connect(const std::string& cs)
    {
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        const SQLRETURN rc = SQLDriverConnect(m_h, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, out, sizeof out, &outLen,
                                              SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        if (m_connected)
            m_completed.assign(reinterpret_cast<char*>(out), static_cast<size_t>(outLen));
        return rc;
    }
    void disconnect()
    {
        if (m_connected)
            SQLDisconnect(m_h);
        m_connected = false;
    }
    void setAutocommit(bool on)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
            m_h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0)));
    }
    SQLRETURN endTran(bool commit) { return SQLEndTran(SQL_HANDLE_DBC, m_h, commit ? SQL_COMMIT : SQL_ROLLBACK); }
    Diag diag() const { return diagOf(SQL_HANDLE_DBC, m_h); }
    SQLHDBC get() const { return m_h; }
    const std::string& completed() const { return m_completed; }

private:
    SQLHDBC m_h = SQL_NULL_HANDLE;
    bool m_connected = false;
    std::string m_completed;
};

class Stmt {
public:
    explicit Stmt(const Conn& c) { SQLAllocHandle(SQL_HANDLE_STMT, c.get(), &m_h); }
    ~Stmt()
    {
        if (m_h)
            SQLFreeHandle(SQL_HANDLE_STMT, m_h);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    SQLHSTMT get() const { return m_h; }
    // Frees the handle now (before its connection disconnects).
    SQLRETURN release()
    {
        const SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, m_h);
        m_h = SQL_NULL_HANDLE;
        return rc;
    }
    SQLRETURN exec(const std::string& sql) { return SQLExecDirect(m_h, (SQLCHAR*)sql.c_str(), SQL_NTS); }
    // Runs a statement that must succeed.
    void run(const std::string& sql)
    {
        const SQLRETURN rc = exec(sql);
        ASSERT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) << sql << ": " << diag().state << " " << diag().text;
        SQLFreeStmt(m_h, SQL_CLOSE);
    }
    SQLRETURN prepare(const std::string& sql) { return SQLPrepare(m_h, (SQLCHAR*)sql.c_str(), SQL_NTS); }
    // Text of column `col` of the current row ("<NULL>" for NULL).
    std::string text(SQLUSMALLINT col)
    {
        std::string out;
        char buf[256];
        SQLLEN ind = 0;
        for (;;) {
            const SQLRETURN rc = SQLGetData(m_h, col, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                ADD_FAILURE() << "SQLGetData: " << diag().state << " " << diag().text;
                break;
            }
            if (ind == SQL_NULL_DATA)
                return "<NULL>";
            out += buf;
            if (rc == SQL_SUCCESS)
                break;
        }
        return out;
    }
    // First column of the first row of a query, as text.
    std::string scalar(const std::string& sql)
    {
        if (!SQL_SUCCEEDED(exec(sql))) {
            ADD_FAILURE() << sql << ": " << diag().text;
            return {};
        }
        std::string v = SQLFetch(m_h) == SQL_SUCCESS ? text(1) : "<no row>";
        SQLFreeStmt(m_h, SQL_CLOSE);
        return v;
    }
    Diag diag() const { return diagOf(SQL_HANDLE_STMT, m_h); }

private:
    SQLHSTMT m_h = SQL_NULL_HANDLE;
};

} // namespace zq::odbctest

namespace zq::odbctest {

// One scratch database per kind for the whole test program; tests use
// tables of their own names in it.
struct SharedDb {
    std::unique_ptr<zq::test::ScratchDatabase> db;
    // An attachment held open for the program's life keeps the engine
    // loaded between tests (an engine with no attachment shuts down).
    std::unique_ptr<zq::fb::FbSession> keepAlive;
    ~SharedDb() { keepAlive.reset(); }
};

inline SharedDb& sharedSlot(zq::test::ScratchDatabase::Kind kind)
{
    static SharedDb embedded, server;
    SharedDb& slot = kind == zq::test::ScratchDatabase::Kind::Server ? server : embedded;
    if (!slot.db) {
        slot.db = std::make_unique<zq::test::ScratchDatabase>(kind);
        slot.keepAlive = std::make_unique<zq::fb::FbSession>(slot.db->attach());
    }
    return slot;
}

inline zq::test::ScratchDatabase& sharedDb(zq::test::ScratchDatabase::Kind kind) { return *sharedSlot(kind).db; }

// The DROP statement of every object of the database's own (not the
// engine's): tables, views, procedures, triggers, sequences, exceptions.
inline std::set<std::string> ownObjects(zq::fb::FbSession& session)
{
    const auto v = session.queryColumn(
        "SELECT 'DROP ' || IIF(RDB$VIEW_BLR IS NULL, 'TABLE', 'VIEW') || ' \"' || REPLACE(TRIM(RDB$RELATION_NAME), "
        "'\"', '\"\"') || '\"' FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'DROP PROCEDURE \"' || REPLACE(TRIM(RDB$PROCEDURE_NAME), '\"', '\"\"') || '\"' "
        "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL "
        "UNION ALL SELECT 'DROP TRIGGER \"' || REPLACE(TRIM(RDB$TRIGGER_NAME), '\"', '\"\"') || '\"' "
        "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'DROP SEQUENCE \"' || REPLACE(TRIM(RDB$GENERATOR_NAME), '\"', '\"\"') || '\"' "
        "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'DROP EXCEPTION \"' || REPLACE(TRIM(RDB$EXCEPTION_NAME), '\"', '\"\"') || '\"' "
        "FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    return {v.begin(), v.end()};
}

// Drops what was made since `before` was taken. A drop that another object
// still needs (a key's table, a procedure's table) waits for the next
// round; what cannot be dropped at all fails the running test.
inline void dropObjectsSince(zq::fb::FbSession& session, const std::set<std::string>& before)
{
    for (;;) {
        std::vector<std::string> made;
        for (const std::string& drop : ownObjects(session))
            if (!before.count(drop))
                made.push_back(drop);
        if (made.empty())
            return;
        std::string refused;
        bool dropped = false;
        for (const std::string& drop : made) {
            try {
                session.execute(drop);
                dropped = true;
            } catch (const zq::fb::FbError& e) {
                refused = drop + ": " + e.what();
            }
        }
        if (!dropped) {
            ADD_FAILURE() << "left in the shared scratch database: " << refused;
            return;
        }
    }
}

// A test run against the embedded engine and against the server. Each
// leaves the shared database as it found it: what it made is dropped when
// it ends, also when it failed.
class OdbcKindTest : public ::testing::TestWithParam<zq::test::ScratchDatabase::Kind> {
protected:
    void SetUp() override
    {
        if (GetParam() == zq::test::ScratchDatabase::Kind::Server) {
            ZQ_REQUIRE_SERVER();
        }
        SharedDb& shared = sharedSlot(GetParam());
        db = shared.db.get();
        session = shared.keepAlive.get();
        before = ownObjects(*session);
        conn = std::make_unique<Conn>(env);
        const SQLRETURN rc = conn->connect(connectString(*db));
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << conn->diag().state << " " << conn->diag().text;
    }
    void TearDown() override
    {
        // The test's own connection goes first: a table it used is dropped after.
        conn.reset();
        if (session)
            dropObjectsSince(*session, before);
    }
    std::string cs(const std::string& extra = {}) const { return connectString(*db, extra); }

    Env env;
    zq::test::ScratchDatabase* db = nullptr;
    std::unique_ptr<Conn> conn;

private:
    zq::fb::FbSession* session = nullptr;
    std::set<std::string> before;
};

inline std::string kindName(const ::testing::TestParamInfo<zq::test::ScratchDatabase::Kind>& info)
{
    return info.param == zq::test::ScratchDatabase::Kind::Server ? "Server" : "Embedded";
}

} // namespace zq::odbctest

#define ZQ_ODBC_KINDS(suite)                                                                                       \
    INSTANTIATE_TEST_SUITE_P(Kinds, suite,                                                                         \
                             ::testing::Values(zq::test::ScratchDatabase::Kind::Embedded,                          \
                                               zq::test::ScratchDatabase::Kind::Server),                           \
                             zq::odbctest::kindName)
