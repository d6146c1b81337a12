// Two clients of one database on the local Firebird server: IDs from the
// one sequence never repeat across connections, a row locked by one client
// reaches the other as the system's -210, and committed work is seen.
#include "DbTestFixture.h"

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

} // namespace
} // namespace zq::dbtest
