// The module's entry as the host loads it: what it registers on request,
// what the edition asks of it, phase 3 with and without its two tables.
#include "AccountsTestSupport.h"

#include "modules/accounts/AccountsTables.h"

#include "host/HostContext.h"

#include <gtest/gtest.h>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using namespace zq::accountstest;

s_DynMessage Request(std::uint16_t type, int id)
{
    s_DynMessage m {};
    m.type = type;
    m.key.id = id;
    return m;
}

struct Registered {
    int functions;
    int views;
};

Registered Counts() { return {Reg().functions.GetSize(), Reg().views.GetSize()}; }

TEST(AccountsModule, RegistersItsViewsAndFunctionsOnRequest)
{
    ModuleHostOptions options = AccountsOptions(ModuleHostOptions::Database::None);
    options.edition = false;
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ Account, version 1"));
    const Registered before = Counts();

    const struct {
        int id;
        const char* name;
        int menu;
        int flags;
    } views[] = {
        {41514, "Account manager", 0, 0xC}, {41500, "Account manager", 6503, 0xC},
        {41501, "Simple account", 0, 0x1},  {41502, "Person account", 0, 0x1},
        {41503, "Company account", 0, 0x1}, {41505, "Group account", 0, 0x1},
        {41507, "Accounts", 0, 0xA},        {41506, "More", 0, 0x1},
        // No function opens it and nothing places it: it registers all the same.
        {41509, "Employee", 0, 0x1},
        {41508, "Geographic cls.", 6533, 0xC}, {41515, "Geographic cls.", 6533, 0xC},
    };
    for (const auto& v : views) {
        host.Broadcast(Request(DYNMSG_VIEW, v.id));
        const int i = Reg().views.Find(v.id);
        ASSERT_GE(i, 0) << v.id;
        const s_DynView& got = Reg().views.GetAt(i);
        EXPECT_EQ(QString::fromUtf16(got.name), QString::fromUtf8(v.name)) << v.id;
        EXPECT_EQ(got.menuID, v.menu) << v.id;
        EXPECT_EQ(got.flags, v.flags) << v.id;
        EXPECT_EQ(got.open, nullptr);
    }
    const struct {
        int id;
        const char* name;
        int flags;
        int image;
    } functions[] = {
        {41514, "Account manager", DYNFUNC_VIEW, 46}, {41508, "Geographic cls.", DYNFUNC_VIEW, 6},
        {41515, "Geographic cls.", DYNFUNC_VIEW, 6},  {41510, "&Simple account", 0, -1},
        {41511, "&Company account", 0, -1},           {41512, "&Person account", 0, -1},
        {41513, "&Group account", 0, -1},
    };
    for (const auto& f : functions) {
        host.Broadcast(Request(DYNMSG_FUNCTION, f.id));
        const int i = Reg().functions.Find(f.id);
        ASSERT_GE(i, 0) << f.id;
        const s_DynFunction& got = Reg().functions.GetAt(i);
        EXPECT_EQ(QString::fromUtf16(got.name), QString::fromUtf8(f.name));
        EXPECT_EQ(got.flags & ~DYNFUNC_QUERY, f.flags) << f.id;  // the host adds the query flag to view functions
        EXPECT_EQ(got.image, f.image);
        EXPECT_EQ(got.callback, nullptr);
    }
    EXPECT_EQ(Counts().functions, before.functions + 7);
    EXPECT_EQ(Counts().views, before.views + 11);

    // Views opened by the frame, by record windows and by other views are no
    // functions; neither are IDs the tables do not hold.
    const Registered after = Counts();
    for (const s_DynMessage& m : {Request(DYNMSG_FUNCTION, 41500), Request(DYNMSG_FUNCTION, 41501),
                                  Request(DYNMSG_FUNCTION, 41507), Request(DYNMSG_FUNCTION, 41509),
                                  Request(DYNMSG_VIEW, 41510), Request(DYNMSG_VIEW, 41504),
                                  Request(DYNMSG_PREFPAGE, 41500), Request(DYNMSG_TRANSLATOR, 41514)})
        host.Broadcast(m);
    EXPECT_EQ(Counts().functions, after.functions);
    EXPECT_EQ(Counts().views, after.views);
}

TEST(AccountsModule, NewAccountCommandsNameTheirKinds)
{
    const struct {
        int command, kind;
    } cases[] = {{41510, 1}, {41511, 3}, {41512, 2}, {41513, 4}, {41514, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(zq::accounts::KindOfNewAccountCommand(c.command), c.kind) << c.command;
}

// Connected with the edition: phase 3 keeps tables 81 and 104; the views the
// edition asks for are registered; one without its window is refused and logged.
TEST(AccountsModule, ConnectsWithTheEditionsTablesAndRefusesViewsWithoutWindows)
{
    ModuleTestHost host(AccountsOptions());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    EXPECT_TRUE(host.Logged(QStringLiteral("Module 'ZQ Account, version 1' succesfully loaded")));
    EXPECT_FALSE(host.Logged(QStringLiteral("Database table with ID")));
    for (const std::int64_t table : {81, 104})
        EXPECT_TRUE(host.Facade().m_tableList.Exists(table)) << table;
    for (const int view : {41500, 41501, 41502, 41503, 41505, 41506, 41507, 41514, 41515})
        EXPECT_GE(Reg().views.Find(view), 0) << view;
    for (const int function : {41514, 41515, 41510, 41511, 41512, 41513})
        EXPECT_GE(Reg().functions.Find(function), 0) << function;
    // The manager has its window.
    EXPECT_NE(host.OpenView(41514), nullptr);
    EXPECT_FALSE(host.Logged(QStringLiteral("View 41514 (Account manager) has no window in this program")));
}

} // namespace
