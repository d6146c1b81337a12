// The scratch database of the connection and recordset tests.
#include "DbTestFixture.h"

namespace zq::dbtest {

// Shared by the tests of a suite: SetUpTestSuite fills it and TearDownTestSuite empties it, so
// rows one test leaves are still there for the next.
std::unique_ptr<zq::test::ScratchDatabase> DbTest::s_scratch;

namespace {

// The query must be a COUNT(*), which gives one row whatever it finds, so "0" is the reply that
// means absent.
bool exists(zq::fb::FbSession& s, const std::string& query)
{
    return s.queryValue(query) != "0";
}

} // namespace

void PrepareDatabase(zq::fb::FbSession& s)
{
    // The catalogue keeps unquoted names in upper case, so the literal must be upper case too.
    if (!exists(s, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'NEXTVAL'")) {
        // SUSPEND is what lets the procedure be read with SELECT AVAL FROM NEXTVAL('GLOBAL').
        // Another name returns no row.
        s.execute("CREATE PROCEDURE NEXTVAL (SEQ_NAME VARCHAR(31)) RETURNS (AVAL NUMERIC(18,0)) AS "
                  "BEGIN IF (SEQ_NAME = 'GLOBAL') THEN BEGIN AVAL = GEN_ID(\"GLOBAL\", 1); SUSPEND; END END");
    }
    s.execute("CREATE TABLE T_KINDS (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REF_ID NUMERIC(18,0), "
              "NAME VARCHAR(255), E250 VARCHAR(250), E2050 VARCHAR(2050), E20050 VARCHAR(20050), "
              "NUM INTEGER, FLAG SMALLINT, WHEN_AT TIMESTAMP, AMOUNT DOUBLE PRECISION, DATA BLOB SUB_TYPE 0)");
    s.execute("CREATE TABLE T_PARENT (ID NUMERIC(18,0) NOT NULL PRIMARY KEY)");
    s.execute("CREATE TABLE T_CHILD (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, "
              "PARENT_ID NUMERIC(18,0) REFERENCES T_PARENT (ID))");
    s.execute("CREATE TABLE T_MANY (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, NAME VARCHAR(40), N INTEGER)");
    // N is twice the ID: row 450 has N = 900.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 450) DO BEGIN "
              "INSERT INTO T_MANY (ID, NAME, N) VALUES (:I, 'row ' || :I, :I * 2); I = I + 1; END END");
    s.execute("CREATE TABLE T_OPTION (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, NAME VARCHAR(255), "
              "\"VALUE\" VARCHAR(250), NOTE VARCHAR(250))");
    s.execute("INSERT INTO T_OPTION (ID, NAME) VALUES (5, 'a')");
    s.execute("INSERT INTO T_OPTION (ID, NAME) VALUES (6, 'b')");
    // AOPTION is not created here, so the scratch schema must bring it.
    s.execute("INSERT INTO AOPTION (ID, NAME) VALUES (5, 'a')");
    s.execute("INSERT INTO AOPTION (ID, NAME) VALUES (6, 'b')");
    s.execute("CREATE EXCEPTION E_ZQ_TEST 'custom failure'");
}

void DbTest::SetUpTestSuite()
{
    s_scratch = std::make_unique<zq::test::ScratchDatabase>();
    auto session = s_scratch->attach();
    PrepareDatabase(session);
}

void DbTest::TearDownTestSuite()
{
    s_scratch.reset();
}

void DbTest::SetUp()
{
    db = std::make_unique<CExtDatabase>(CExtDatabase::Firebird);
    ASSERT_TRUE(db->OpenEx(ConnectString(*s_scratch)));
    // Taken after the connect, so its entries do not count as new.
    m_logStart = zq::RootLog().GetCount();
}

void DbTest::TearDown()
{
    db.reset();
}

std::vector<s_LogEntry> DbTest::NewLogEntries() const
{
    auto all = zq::RootLog().GetEntries();
    // Also covers a log that got shorter, where begin() + m_logStart would pass the end.
    if (int(all.size()) <= m_logStart)
        return {};
    return {all.begin() + m_logStart, all.end()};
}

} // namespace zq::dbtest
