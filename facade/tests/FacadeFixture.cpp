// The facade test fixture.
#include "FacadeFixture.h"

#include <QCoreApplication>

namespace zq::facadetest {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "zqfacade-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

QString ConnectString(const zq::test::ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

std::int64_t NextID(zq::fb::FbSession& s)
{
    return std::stoll(s.queryValue("SELECT GEN_ID(\"GLOBAL\", 1) FROM RDB$DATABASE"));
}

std::int64_t AddRegistration(zq::fb::FbSession& s, const std::string& table, int oid, std::int64_t language, int type)
{
    const std::int64_t id = NextID(s);
    const std::string rid = std::to_string(1000000000LL + id);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES (" +
              std::to_string(id) + ", '" + rid + "', '" + table + "', " + std::to_string(language) + ", 1, 1, " +
              std::to_string(oid) + ", 1, " + std::to_string(type) + ")");
    return id;
}

std::int64_t Count(zq::fb::FbSession& s, const std::string& sql)
{
    return std::stoll(s.queryValue(sql));
}

std::unique_ptr<zq::test::ScratchDatabase> FacadeTest::s_scratch;

void FacadeTest::SetUpTestSuite()
{
    EnsureApplication();
    s_scratch = std::make_unique<zq::test::ScratchDatabase>();
}

void FacadeTest::TearDownTestSuite()
{
    s_scratch.reset();
}

void FacadeTest::SetUp()
{
    host = std::make_unique<TestHost>(ConnectString(*s_scratch), CDBThread::DefaultTickMs, false);
    ASSERT_TRUE(host->Connect());
    // A listener of our own, offered registration like the host's.
    F().m_updater.AddCache(&listener);
    listener.Register();
}

void FacadeTest::TearDown()
{
    host.reset();
}

} // namespace zq::facadetest
