// Feature modules on the module test host, with the edition module loaded
// last: a module linked to the shared module tables finds the table objects
// that zqAdmin registered, its views open as views and record windows, and a
// second module reaches its export by name only when it is loaded.
#include "fixtures/FixtureModules.h"

#include "tests/support/ModuleTestHost.h"

#include "moduletables/CDAOTabAccount.h"

#include "ui/frames/CRecordSplitFrame.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using namespace zq::modulefixture;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

constexpr std::int64_t Smith = 95001;  // a person account (104:2)
constexpr std::int64_t Jones = 95002;

void AddAccount(zq::fb::FbSession& s, std::int64_t rID, const std::string& name, const std::string& detail)
{
    const std::string id = std::to_string(rID);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + id + ", '10000" + id + "', 'ACCOUNT', 1021, 1, 2, 104, 1, 0, 1, 0)");
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, NAME_DETAIL) VALUES (" + std::to_string(rID + 1000) + ", " + id +
              ", '" + name + "', " + (detail.empty() ? std::string("NULL") : "'" + detail + "'") + ")");
}

ModuleHostOptions WithModules(QStringList modules)
{
    ModuleHostOptions o;
    o.modules = std::move(modules);
    o.seed = [](zq::fb::FbSession& s) { AddAccount(s, Smith, "Smith", "Ltd"); };
    return o;
}

QStringList Names(const std::vector<const char*>& names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

TEST(ModuleHost, AFeatureModuleStandsOnTheEditionsTablesViewsAndMenus)
{
    ModuleTestHost host(WithModules({QStringLiteral("zqFixtureAccounts")}));
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();

    // The module (a MODULE library linked to zqmoduletables) got zqAdmin's
    // ACCOUNT object as its own class, and so does the test program.
    EXPECT_TRUE(host.Logged(QStringLiteral("ACCOUNT table object found (CDAOTabAccount)")));
    CDAOTabAccount* accounts = host.Table<CDAOTabAccount>(104);
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->GetDisplayValue(host.Database(), Smith + 1000, 0, 0).GetText(), QStringLiteral("Smith, Ltd"));

    // Its function is placed in "&Modules"; the missing modules' rows were skipped.
    host.ClearLog();
    ASSERT_TRUE(host.Command(QStringLiteral("flist")));
    EXPECT_TRUE(host.Logged(QStringLiteral("\t41514\tAccount manager\t33\t")));
    EXPECT_EQ(host.CountLogged(QStringLiteral("\tAccount manager\t")), 1);

    // The manager view opens in its own window and follows change notices.
    QWidget* manager = host.OpenView(ManagerView);
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // A new database holds the first administrator's own account beside Smith.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->findItems(QStringLiteral("Smith, Ltd"), Qt::MatchExactly).size(), 1);
    {
        auto s = host.Scratch().attach();
        AddAccount(s, Jones, "Jones", "");
    }
    host.NotifyRecordChanged(Jones);
    EXPECT_TRUE(zq::test::WaitFor([&] { return list->count() == 3; }));
    manager->resize(500, 300);
    EXPECT_FALSE(zq::test::Screenshot(manager, QStringLiteral("module-accounts-manager")).isEmpty());

    // A person's record window holds the module's form, without the views of
    // the modules that are not loaded.
    auto* record = qobject_cast<CRecordSplitFrame*>(host.OpenRecord(Smith));
    ASSERT_NE(record, nullptr);
    auto* name = record->findChild<QLabel*>(QStringLiteral("accountName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Smith, Ltd"));
    EXPECT_TRUE(record->Splitter()->lowerViews.isEmpty());
    record->resize(600, 400);
    EXPECT_FALSE(zq::test::Screenshot(record, QStringLiteral("module-accounts-record")).isEmpty());

    // A later request for a view it owns is answered again and refused by the host.
    host.ClearLog();
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, ManagerView));
    EXPECT_TRUE(host.Logged(QStringLiteral("View with ID 41514 already exists as 'Account manager'")));
}

TEST(ModuleHost, ChangesOfOtherUsersReachTheModulesViewsThroughTheWatchdog)
{
    ModuleHostOptions options = WithModules({QStringLiteral("zqFixtureAccounts")});
    options.watchdog = true;
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    QWidget* manager = host.OpenView(ManagerView);
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const int before = list->count();  // Smith and the first administrator's own account
    ASSERT_EQ(before, 2);
    {
        auto s = host.Scratch().attach();  // another connection, as another user's program
        AddAccount(s, Jones, "Jones", "");
    }
    EXPECT_TRUE(zq::test::WaitFor([&] { return list->count() == before + 1; }, 20000));
}

TEST(ModuleHost, AModuleReachesAnotherModulesExportOnlyWhenItIsThere)
{
    struct Case {
        const char* what;
        std::vector<const char*> modules;
        QString phase1;  // what the caller logged in its phase 1
        QString command;
        QString answer;  // what the command logged
    };
    const QString notLoaded = QStringLiteral("no accounts: library 'libzqFixtureAccounts.so' is not loaded");
    const Case cases[] = {
        {"the other module is not loaded", {"zqFixtureCaller"}, notLoaded, QStringLiteral("fixture.count"), notLoaded},
        {"loaded before the caller", {"zqFixtureAccounts", "zqFixtureCaller"},
         QStringLiteral("phase 1: the accounts module's export is there"), QStringLiteral("fixture.count"),
         QStringLiteral("2 accounts")},
        {"loaded after the caller", {"zqFixtureCaller", "zqFixtureAccounts"}, notLoaded, QStringLiteral("fixture.count"),
         QStringLiteral("2 accounts")},
        {"a wrong export name", {"zqFixtureAccounts", "zqFixtureCaller"},
         QStringLiteral("phase 1: the accounts module's export is there"),
         QStringLiteral("fixture.count FixtureAccounts_Total"),
         QStringLiteral("no accounts: library 'libzqFixtureAccounts.so' has no export 'FixtureAccounts_Total'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleTestHost host(WithModules(Names(c.modules)));
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        EXPECT_TRUE(host.Logged(c.phase1));
        host.ClearLog();
        ASSERT_TRUE(host.Command(c.command));
        EXPECT_TRUE(host.Logged(c.answer));
        host.Stop();
    }
}

} // namespace
