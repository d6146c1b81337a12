// Connecting through the driver manager: embedded and server attachments,
// refused logins and missing databases as diagnostics, driver information.
#include "platform/odbc/tests/OdbcTestKit.h"

#include <cstdlib>
#include <fstream>

using namespace zq::odbctest;
using zq::test::ScratchDatabase;

// Attaches to Firebird through the ODBC driver manager and checks what a program sees of a connect
// that works and of one that is refused. The parameterised tests ask questions of the fixture's
// `conn` as they find it, and GetParam tells whether a server or the embedded engine is behind it.
// The plain tests build their own Env and connection, as they need connects that fail or that go
// through SQLConnect. Refusals are judged by the SQLSTATE and text read from the connection
// handle.
class ConnectTest : public OdbcKindTest {};

TEST_P(ConnectTest, ConnectsRunsAQueryAndHidesThePassword)
{
    Stmt s(*conn);
    EXPECT_EQ(s.scalar("SELECT 40 + 2 FROM RDB$DATABASE"), "42");
    const bool server = GetParam() == ScratchDatabase::Kind::Server;
    // MON$REMOTE_PROTOCOL is NULL for an attachment made inside the process, so the answer proves
    // which way the connection string really led.
    EXPECT_EQ(s.scalar("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              server ? "TCPv4" : "<NULL>");
    // The completed connection string never carries the password back.
    EXPECT_EQ(conn->completed().find("PWD"), std::string::npos);
    // The search for the keyword would miss a password handed back under another name, so this
    // looks for the value itself.
    if (server) {
        EXPECT_EQ(conn->completed().find(db->target().password), std::string::npos);
    }
}

TEST_P(ConnectTest, ReportsTheDriverToTheDriverManager)
{
    char buf[64];
    SQLSMALLINT len = 0;
    ASSERT_EQ(SQLGetInfo(conn->get(), SQL_DBMS_NAME, buf, sizeof buf, &len), SQL_SUCCESS);
    EXPECT_STREQ(buf, "Firebird");
    ASSERT_EQ(SQLGetInfo(conn->get(), SQL_IDENTIFIER_QUOTE_CHAR, buf, sizeof buf, &len), SQL_SUCCESS);
    EXPECT_STREQ(buf, "\"");
    SQLUSMALLINT behaviour = 0;
    ASSERT_EQ(SQLGetInfo(conn->get(), SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof behaviour, nullptr), SQL_SUCCESS);
    // PRESERVE promises that an open cursor outlives a commit, so programs may go on fetching
    // without executing again.
    EXPECT_EQ(behaviour, SQL_CB_PRESERVE);
    for (SQLUSMALLINT f : {SQL_API_SQLBINDPARAMETER, SQL_API_SQLNUMPARAMS, SQL_API_SQLSETCURSORNAME, SQL_API_SQLCANCEL,
                           SQL_API_SQLFETCHSCROLL, SQL_API_SQLEXTENDEDFETCH, SQL_API_SQLMORERESULTS}) {
        // Starts as false, so a call that succeeds without writing an answer still fails the
        // check.
        SQLUSMALLINT yes = SQL_FALSE;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLGetFunctions(conn->get(), f, &yes)));
        EXPECT_EQ(yes, SQL_TRUE) << "function " << f;
    }
}

ZQ_ODBC_KINDS(ConnectTest);

TEST(ConnectFailure, BadTargetsGiveDiagnosticsNotCrashes)
{
    Env env;
    struct Case {
        const char* name;
        std::string cs;
        const char* state;
    };
    // HY024 in the third case shows that the option's value is reported, where a trouble with the
    // file would give 08001.
    std::vector<Case> cases = {
        {"missing file", "DRIVER=ZqFirebird;DBNAME=/nonexistent/dir/none.fdb;UID=SYSDBA;", "08001"},
        {"no DBNAME", "DRIVER=ZqFirebird;UID=SYSDBA;", "08001"},
        {"bad lock timeout", "DRIVER=ZqFirebird;DBNAME=/tmp/x.fdb;LOCKTIMEOUT=soon;", "HY024"},
    };
    // Without a server the list stays at the three cases above, which need none.
    if (zq::test::serverAvailable()) {
        const auto& db = sharedDb(ScratchDatabase::Kind::Server);
        cases.push_back({"wrong password",
                         "DRIVER=ZqFirebird;DBNAME=" + db.connectName() + ";UID=SYSDBA;PWD={not-the-password};",
                         "28000"});
        cases.push_back({"no server file", "DRIVER=ZqFirebird;DBNAME=localhost:/nonexistent/none.fdb;UID=SYSDBA;PWD={"
                                               + zq::test::serverAdminPassword() + "};",
                         "08001"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conn conn(env);
        EXPECT_EQ(conn.connect(c.cs), SQL_ERROR);
        const Diag d = conn.diag();
        EXPECT_EQ(d.state, c.state) << d.text;
        // The prefix shows that the message comes from the driver and not from the driver manager.
        EXPECT_NE(d.text.find("[ZqFirebird]"), std::string::npos);
        EXPECT_EQ(d.text.find("not-the-password"), std::string::npos);
    }
}

TEST(ConnectFailure, ConnectStringValuesInBracesMayHoldSemicolons)
{
    // A path with ';' only reaches the driver intact inside braces.
    Env env;
    Conn conn(env);
    // The connect has to fail: the path quoted in the message is how the test sees what the driver
    // took from the string.
    EXPECT_EQ(conn.connect("DRIVER=ZqFirebird;DBNAME={/nonexistent/a;b.fdb};UID=SYSDBA;"), SQL_ERROR);
    EXPECT_NE(conn.diag().text.find("a;b.fdb"), std::string::npos) << conn.diag().text;
}

TEST(ConnectDsn, SqlConnectReadsTheDataSourceFromOdbcIni)
{
    // A user DSN in a private odbc.ini, as an installation would register it.
    const auto& db = sharedDb(ScratchDatabase::Kind::Embedded);
    const auto ini = db.file().parent_path() / "user-odbc.ini";
    {
        // The inner block closes the stream, so the file is complete on disk before the driver
        // manager reads it.
        std::ofstream out(ini);
        out << "[ZqTestDsn]\nDriver = ZqFirebird\nDBNAME = " << db.file().string() << "\n";
    }
    const char* old = std::getenv("ODBCINI");
    // Copied, because the setenv below may invalidate the pointer getenv gave.
    const std::string saved = old ? old : "";
    setenv("ODBCINI", ini.c_str(), 1);
    Env env;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_DBC, env.get(), &dbc);
    const SQLRETURN rc = SQLConnect(dbc, (SQLCHAR*)"ZqTestDsn", SQL_NTS, (SQLCHAR*)"SYSDBA", SQL_NTS, nullptr, 0);
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diagOf(SQL_HANDLE_DBC, dbc).text;
    // A handle that is still connected cannot be freed, so the disconnect comes first.
    if (SQL_SUCCEEDED(rc)) {
        char name[256];
        SQLSMALLINT len = 0;
        EXPECT_EQ(SQLGetInfo(dbc, SQL_DATA_SOURCE_NAME, name, sizeof name, &len), SQL_SUCCESS);
        EXPECT_STREQ(name, "ZqTestDsn");
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    // The environment belongs to the whole test program. A variable that was not set is removed
    // again, since an empty one is not the same as none.
    if (old)
        setenv("ODBCINI", saved.c_str(), 1);
    else
        unsetenv("ODBCINI");
}
