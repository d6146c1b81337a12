// The module's entry as the host loads it: what it registers on request
// (alone, and with the edition asking), what other requests leave alone, and
// Init's answer in every phase.
#include "DealsTestSupport.h"

#include "host/HostContext.h"

#include <gtest/gtest.h>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;
using namespace zq::dealstest;

s_DynMessage Request(std::uint16_t type, int id)
{
    s_DynMessage m {};
    m.type = type;
    m.key.id = id;
    return m;
}

s_DynMessage NamedRequest(std::uint16_t type, const QString& name)
{
    s_DynMessage m {};
    m.type = type;
    zq::dyn::CopyText(m.key.name, 64, name);
    return m;
}

struct Registered {
    int functions;
    int views;
};

Registered Counts() { return {Reg().functions.GetSize(), Reg().views.GetSize()}; }

// Alone, the module registers nothing until asked.
TEST(DealsModule, RegistersFunctionsAndViewsOnRequestOnly)
{
    ModuleHostOptions options = DealsOptions(ModuleHostOptions::Database::None);
    options.edition = false;
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ Business, version 1"));
    const Registered before = Counts();

    const struct {
        int id;
        QString name;
        int flags;
        int image;
    } functions[] = {
        {42500, QStringLiteral("&Opportunity manager"), DYNFUNC_VIEW, 74},
        {42504, QStringLiteral("&Product cls."), DYNFUNC_VIEW, 6},
        {42503, QStringLiteral("&Opportunity"), 0, -1},
        // No view of this module handles it; it registers all the same.
        {42505, QStringLiteral("&Complete"), 0, -1},
    };
    const struct {
        int id;
        QString name;
        int flags;
        const char* className;
    } views[] = {
        {42500, QStringLiteral("Opportunity manager"), DYNVIEW_MANAGER | DYNVIEW_WINDOW, "CTabOpportunityView"},
        {42501, QStringLiteral("Opportunities"), DYNVIEW_CHILD | DYNVIEW_WINDOW, "COpportunityChildView"},
        {42502, QStringLiteral("Note"), DYNVIEW_RECORD, "COpportunityStdView"},
        {42504, QStringLiteral("Product cls."), DYNVIEW_MANAGER | DYNVIEW_WINDOW, "CTabProductClsView"},
    };
    // Views first: a function that opens a view needs it registered.
    for (const auto& v : views) {
        host.Broadcast(Request(DYNMSG_VIEW, v.id));
        const int i = Reg().views.Find(v.id);
        ASSERT_GE(i, 0) << v.id;
        const s_DynView& got = Reg().views.GetAt(i);
        EXPECT_EQ(QString::fromUtf16(got.name), v.name);
        EXPECT_EQ(got.flags, v.flags) << v.id;
        EXPECT_EQ(got.menuID, 0);
        ASSERT_NE(got.viewClass, nullptr);
        EXPECT_STREQ(got.viewClass->className(), v.className);
        EXPECT_EQ(got.open, nullptr);
    }
    for (const auto& f : functions) {
        host.Broadcast(Request(DYNMSG_FUNCTION, f.id));
        const int i = Reg().functions.Find(f.id);
        ASSERT_GE(i, 0) << f.id;
        const s_DynFunction& got = Reg().functions.GetAt(i);
        EXPECT_EQ(QString::fromUtf16(got.name), f.name);
        EXPECT_EQ(got.flags & ~DYNFUNC_QUERY, f.flags) << f.id;  // the host adds the query flag to view functions
        EXPECT_EQ(got.image, f.image);
        EXPECT_EQ(got.callback, nullptr);
        EXPECT_EQ(QString::fromUtf16(got.help), QString());
    }
    EXPECT_EQ(Counts().functions, before.functions + 4);
    EXPECT_EQ(Counts().views, before.views + 4);

    // IDs of the tables' that are not asked for, and requests of other kinds, change nothing.
    const Registered after = Counts();
    const s_DynMessage others[] = {
        Request(DYNMSG_FUNCTION, 42501), Request(DYNMSG_FUNCTION, 42502), Request(DYNMSG_VIEW, 42503),
        Request(DYNMSG_VIEW, 42505),     Request(DYNMSG_FUNCTION, 4250),  NamedRequest(DYNMSG_OPTION, QStringLiteral("gridmax")),
        Request(DYNMSG_PREFPAGE, 42500), NamedRequest(DYNMSG_COMMAND, QStringLiteral("42500")),
        Request(DYNMSG_TRANSLATOR, 42500),
    };
    for (const s_DynMessage& m : others)
        host.Broadcast(m);
    EXPECT_EQ(Counts().functions, after.functions);
    EXPECT_EQ(Counts().views, after.views);
    EXPECT_FALSE(host.Logged(QStringLiteral("already exists")));
}

// With the edition: it asks for the four views and three of the functions;
// "&Complete" is not asked for and stays out.
TEST(DealsModule, TheEditionAsksForItsViewsAndFunctions)
{
    ModuleTestHost host(DealsOptions(ModuleHostOptions::Database::None));
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    for (const int view : {42500, 42501, 42502, 42504})
        EXPECT_GE(Reg().views.Find(view), 0) << view;
    for (const int function : {42500, 42504, 42503})
        EXPECT_GE(Reg().functions.Find(function), 0) << function;
    EXPECT_LT(Reg().functions.Find(42505), 0);
    // Placed: the manager in the modules menu, "&Opportunity" under "New" of the manager.
    std::vector<s_DynFunctionPlace> places;
    Reg().functions.GetPlaces(33086, DYNPLACE_POPUP, 42500, places);
    bool newOpportunity = false;
    for (const auto& p : places)
        newOpportunity = newOpportunity || (p.functionID == 42503 && p.parentID == 33086);
    EXPECT_TRUE(newOpportunity);
    EXPECT_FALSE(host.Logged(QStringLiteral("View with ID 42502 does not exist")));
}

TEST(DealsModule, InitAnswersZeroInEveryPhase)
{
    ModuleHostOptions options = DealsOptions(ModuleHostOptions::Database::None);
    options.edition = false;
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // A copy: the host keeps its own entry; the module keeps no pointer to it.
    s_DynModule module = Reg().modules.GetAt(0);
    ASSERT_NE(module.init, nullptr);
    // Without a database phase 3 finds no facade: logged, still 0.
    for (const int phase : {1, 3, 4, 0, 5, -1, 99, 2, 1})
        EXPECT_EQ(module.init(host.Services(), &module, phase), 0) << phase;
    EXPECT_TRUE(host.Logged(QStringLiteral("No database facade")));
    EXPECT_EQ(module.name, QStringLiteral("ZQ Business, version 1"));
    EXPECT_NE(module.onMessage, nullptr);
}

// Connected: phase 3 finds the four table objects the edition registered.
TEST(DealsModule, ConnectsWithTheEditionsTableObjects)
{
    ModuleTestHost host(DealsOptions());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    EXPECT_TRUE(host.Logged(QStringLiteral("Module 'ZQ Business, version 1' succesfully loaded")));
    EXPECT_FALSE(host.Logged(QStringLiteral("Database table with ID")));
    EXPECT_FALSE(host.Logged(QStringLiteral("CDynModules::Signal")));
    for (const std::int64_t table : {37, 45, 41, 104})
        EXPECT_TRUE(host.Facade().m_tableList.Exists(table)) << table;
}

} // namespace
