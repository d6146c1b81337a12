// Two clients of one database on the local Firebird server: IDs from the
// one sequence never repeat across connections, a row locked by one client
// reaches the other as the system's -210, and committed work is seen; a
// connection the server ends says so in the user's words.
#include "DbTestFixture.h"

#include "core/db/ConnectionEnded.h"

namespace zq::dbtest {
namespace {

TEST(ServerClients, ShareTheSequenceAndSeeEachOthersLocks)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    {
        auto s = scratch.attach();
        PrepareDatabase(s);
    }
    zq::MessageAnswerer answers;
    CExtDatabase a(CExtDatabase::Firebird), b(CExtDatabase::Firebird);
    a.OpenEx(ConnectString(scratch));
    b.OpenEx(ConnectString(scratch) + "LOCKTIMEOUT=1;");

    const std::int64_t first = a.GenerateID("TASK");
    const std::int64_t second = b.GenerateID("NOTE");
    const std::int64_t third = a.GenerateID("TASK");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, second + 1);
    EXPECT_EQ(a.GetUser(), "SYSDBA");

    a.BeginTrans();
    a.ExecuteSQL("UPDATE T_OPTION SET NAME = 'changed' WHERE ID = 5");
    b.PushQuietError(-210);
    try {
        b.ExecuteSQL("UPDATE T_OPTION SET NAME = 'b' WHERE ID = 5", true);
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(b.GetNativeError(&e), -210) << e.m_strError.toStdString();
    }
    a.CommitTrans();
    EXPECT_EQ(a.SQL2String("SELECT NAME FROM T_OPTION WHERE ID = 5", true), "changed");
    {
        CExtDatabase c(CExtDatabase::Firebird);
        c.OpenEx(ConnectString(scratch));
        EXPECT_EQ(c.SQL2String("SELECT NAME FROM T_OPTION WHERE ID = 5", true), "changed");
    }
    EXPECT_EQ(b.SQL2String("SELECT NAME FROM T_OPTION WHERE ID = 5", true), "changed");
    EXPECT_EQ(answers.Count(), 0);
}

// A connection the server ends (as the administrator's removal of a login
// does) is told in the user's words, at the statement that meets it and at
// every later one, which no longer reaches the server; a link lost otherwise
// is not taken for a removed access.
TEST(ServerClients, AnEndedConnectionSaysThatTheAccessWasRemoved)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    zq::MessageAnswerer answers;
    CExtDatabase a(CExtDatabase::Firebird);
    a.OpenEx(ConnectString(scratch));
    const QString id = a.SQL2String("SELECT CURRENT_CONNECTION FROM RDB$DATABASE", true);
    EXPECT_TRUE(zq::db::EndedConnectionText(a).isEmpty());
    scratch.attach().execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + id.toStdString());
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        try {
            a.SQL2String("SELECT 1 FROM RDB$DATABASE", true);
            ADD_FAILURE() << "no exception";
        } catch (const CDBException& e) {
            EXPECT_TRUE(zq::db::IsConnectionEnded(e)) << e.m_strSqlState.toStdString();
            EXPECT_TRUE(e.m_strError.startsWith(QStringLiteral("Your connection to the database was ended by the "
                                                               "database administrator: your access to the database "
                                                               "was removed")))
                << e.m_strError.toStdString();
        }
    }
    // Where a failed read would be taken for a missing row, the reason is asked for.
    EXPECT_TRUE(zq::db::EndedConnectionText(a).startsWith(QStringLiteral("Your connection to the database was ended")))
        << zq::db::EndedConnectionText(a).toStdString();
    EXPECT_EQ(zq::db::ConnectionEndedText(QStringLiteral("08S01"), QStringLiteral("Error reading data")).left(40),
              QStringLiteral("The connection to the database server wa"));
    EXPECT_TRUE(zq::db::ConnectionEndedText(QStringLiteral("42000"), QStringLiteral("connection shutdown")).isEmpty());
}

} // namespace
} // namespace zq::dbtest
