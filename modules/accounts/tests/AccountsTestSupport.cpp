// Shared pieces of the accounts module's tests.
#include "AccountsTestSupport.h"

namespace zq::accountstest {

// Builds the options of the module test host, reads values back on a database session opened for
// each query, and keeps one started host per suite behind a static pointer.
zq::test::ModuleHostOptions AccountsOptions(zq::test::ModuleHostOptions::Database database,
                                            std::function<void(zq::fb::FbSession&)> seed)
{
    zq::test::ModuleHostOptions o;
    o.modules = {QStringLiteral("zqContacts")};
    o.database = database;
    o.seed = std::move(seed);
    return o;
}

std::string Value(const zq::test::ModuleTestHost& host, const std::string& expression, const std::string& from)
{
    // The '=' keeps an empty string apart from NULL: '' comes back as "=", NULL as "<null>".
    return host.Scratch().attach().queryValue("SELECT COALESCE('=' || (" + expression + "), '<null>') FROM " + from);
}

int Count(const zq::test::ModuleTestHost& host, const std::string& from)
{
    return std::stoi(host.Scratch().attach().queryValue("SELECT COUNT(*) FROM " + from));
}

zq::test::ModuleTestHost* HostSuite::s_host = nullptr;

void HostSuite::SetUpTestSuite()
{
    // Stored before Start, so that TearDownTestSuite frees it after a failed start too.
    s_host = new zq::test::ModuleTestHost(AccountsOptions());
    ASSERT_TRUE(s_host->Start()) << s_host->Error().toStdString();
}

void HostSuite::TearDownTestSuite()
{
    delete s_host;
    s_host = nullptr;
}

} // namespace zq::accountstest
