// The edition module loaded by the host's module registry: its requests,
// placements and menu rows in order, its own answers, the start cache for
// both sets, and a load without any feature module that leaves out what is
// missing and still registers the start cache.
#include "modules/edition/EditionTables.h"
#include "modules/edition/InitStartCache.h"

#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// The edition after the stand-in of the feature modules, without a database.
ModuleHostOptions Registration()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqEditionStubFeatures")};
    o.database = ModuleHostOptions::Database::None;
    return o;
}

TEST(EditionModule, TablesHaveTheirRowCounts)
{
    EXPECT_EQ(zq::edition::RequestCount(), 132);
    EXPECT_EQ(zq::edition::FunctionCount(), 7);
    EXPECT_EQ(zq::edition::ViewPlaceCount(), 51);
    EXPECT_EQ(zq::edition::MenuRowCount(), 123);
}

TEST(EditionModule, RegistersEverythingInOrderAfterTheFeatureModules)
{
    ModuleTestHost host(Registration());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 2);
    EXPECT_EQ(Reg().modules.GetAt(1).name, QStringLiteral("ZQ Manager, version 1"));

    // Functions arrive in the order of the requests: every one has an owner.
    std::vector<int> requested;
    std::vector<int> views;
    for (const s_DynMessage* m = zq::edition::EditionRequests; m->type != DYNMSG_END; ++m) {
        if (m->type == DYNMSG_FUNCTION)
            requested.push_back(m->key.id);
        if (m->type == DYNMSG_VIEW)
            views.push_back(m->key.id);
    }
    ASSERT_EQ(Reg().functions.GetSize(), static_cast<int>(requested.size()));
    for (int i = 0; i < Reg().functions.GetSize(); ++i)
        EXPECT_EQ(Reg().functions.GetAt(i).id, requested[static_cast<std::size_t>(i)]) << "function row " << i;
    ASSERT_EQ(Reg().views.GetSize(), static_cast<int>(views.size()));
    for (int i = 0; i < Reg().views.GetSize(); ++i)
        EXPECT_EQ(Reg().views.GetAt(i).id, views[static_cast<std::size_t>(i)]) << "view row " << i;

    const int admin = Reg().functions.Find(39501);
    ASSERT_GE(admin, 0);
    EXPECT_EQ(QString::fromUtf16(Reg().functions.GetAt(admin).name), QStringLiteral("&Administration"));
    EXPECT_TRUE(Reg().functions.GetAt(admin).flags & DYNFUNC_SUBMENU);

    EXPECT_EQ(Reg().views.GetPlaceCount(), 51);
    EXPECT_EQ(Reg().functions.GetPlaceCount(), 123);

    // The top of "&Modules" in the order of the menu tree.
    std::vector<s_DynFunctionPlace> top;
    Reg().functions.GetPlaces(DYNFUNCID_MODULES, DYNPLACE_MENU, 0, top);
    std::vector<int> topIDs;
    for (const auto& p : top)
        topIDs.push_back(p.functionID);
    EXPECT_EQ(topIDs, (std::vector<int> {41514, 43000, 38006, 37501, 37518, 37027, 39506, 33108, 39504, 33108, 39501}));

    // Submenus and a view's popup menu.
    const auto ids = [](int parent, int mask, int view) {
        std::vector<s_DynFunctionPlace> places;
        Reg().functions.GetPlaces(parent, mask, view, places);
        std::vector<int> out;
        for (const auto& p : places)
            if (p.parentID == parent)
                out.push_back(p.functionID);
        return out;
    };
    EXPECT_EQ(ids(39501, DYNPLACE_MENU, 0), (std::vector<int> {39502, 39507}));
    EXPECT_EQ(ids(39502, DYNPLACE_MENU, 0), (std::vector<int> {43504, 43501, 43500}));
    EXPECT_EQ(ids(39507, DYNPLACE_MENU, 0), (std::vector<int> {39000, 39014, 41515}));
    EXPECT_EQ(ids(39506, DYNPLACE_MENU, 0), (std::vector<int> {42500, 42504}));
    EXPECT_TRUE(ids(39504, DYNPLACE_MENU, 0).empty());
    EXPECT_EQ(ids(0, DYNPLACE_POPUP, 37501), (std::vector<int> {33086, 37509, 33108, 33074}));
    EXPECT_EQ(ids(33086, DYNPLACE_POPUP, 37501), (std::vector<int> {37510, 37513, 37512, 37511, 37514}));
    EXPECT_EQ(ids(0, DYNPLACE_POPUP, 37028), (std::vector<int> {33055, 37026, 33052, 37030, 33062}));

    for (const char* name : {"gridmax", "deflang1", "deflang2", "deflang3", "defcountry", "useraccount", "deflang",
                             "taskpriocolorlow", "startcache"})
        EXPECT_GE(Reg().options.Find(QString::fromLatin1(name)), 0) << name;
    EXPECT_GE(Reg().preferences.Find(zq::edition::DefaultsPageID), 0);
    EXPECT_GE(Reg().commands.Find(QStringLiteral("dbusage")), 0);
    EXPECT_EQ(Reg().translators.GetSize(), 5);
    // No facade: logged, no start cache, no crash.
    EXPECT_TRUE(host.Logged(QStringLiteral("the start cache is not registered")));
}

TEST(EditionModule, LoadsWithoutTheFeatureModulesAndLeavesOutWhatIsMissing)
{
    ModuleTestHost host;  // zqAdmin alone, on a database
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    // The rows naming functions and views of modules that are not there are
    // logged and skipped; the host's and the edition's own are placed.
    EXPECT_TRUE(host.Logged(QStringLiteral("Function with ID 41514 does not exist")));
    EXPECT_TRUE(host.Logged(QStringLiteral("View with ID 41502 does not exist: not placed for object (104:2)")));
    EXPECT_EQ(Reg().views.GetSize(), 0);
    EXPECT_EQ(Reg().views.GetPlaceCount(), 0);
    EXPECT_GE(Reg().functions.Find(39502), 0);
    EXPECT_GE(Reg().functions.Find(33084), 0);
    std::vector<s_DynFunctionPlace> top;
    Reg().functions.GetPlaces(DYNFUNCID_MODULES, DYNPLACE_MENU, 0, top);
    std::vector<int> topIDs;
    for (const auto& p : top)
        topIDs.push_back(p.functionID);
    EXPECT_EQ(topIDs, (std::vector<int> {39506, 33108, 39504, 33108, 39501}));
    // The start cache is registered all the same, and the connection opens.
    EXPECT_EQ(host.Facade().m_updater.entries.size(), 33u);
    ASSERT_TRUE(host.Connect()) << host.Error().toStdString();
    EXPECT_EQ(host.Facade().m_tableList.GetBase(104)->GetCacheType(), 3);
}

TEST(EditionModule, AnAnswerThatRaisesIsLoggedAndTheRestIsDeclared)
{
    ModuleHostOptions options;
    options.modules = {QStringLiteral("zqFixtureAccountsBroken")};
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 2);
    // The module's view function without its view was refused with an
    // exception inside the edition's broadcast; the edition logged it.
    EXPECT_TRUE(host.Logged(QStringLiteral("View with ID 41514 does not exist")));
    EXPECT_LT(Reg().functions.Find(41514), 0);
    EXPECT_GE(Reg().views.Find(41502), 0);
    // The requests after it, the placements and the start cache followed.
    EXPECT_GE(Reg().functions.Find(39501), 0);
    EXPECT_GT(Reg().functions.GetPlaceCount(), 0);
    EXPECT_EQ(host.Facade().m_updater.entries.size(), 33u);
    ASSERT_TRUE(host.Connect()) << host.Error().toStdString();
}

TEST(EditionModule, EachRequestIsAnsweredOnceAndTheListsShowIt)
{
    ModuleTestHost host(Registration());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // No option, function or view was offered twice (the module answers its
    // own rows before the broadcast, which does not reach it yet).
    EXPECT_FALSE(host.Logged(QStringLiteral("already exists")));

    host.ClearLog();
    ASSERT_TRUE(host.Command(QStringLiteral("flist")));
    const QString importExport = QStringLiteral("011:\t39504\t&Import/Export\t%1\t \t\t");
    EXPECT_EQ(host.CountLogged(importExport.arg(DYNFUNC_SUBMENU | DYNFUNC_QUERY)), 1);
    host.ClearLog();
    ASSERT_TRUE(host.Command(QStringLiteral("olist")));
    EXPECT_TRUE(host.Logged(QStringLiteral(" gridmax = ")));
    EXPECT_TRUE(host.Logged(QStringLiteral(" useraccount = ")));
}

TEST(EditionModule, AReconnectRegistersTheSameAgain)
{
    const auto snapshot = [] {
        std::vector<int> ids;
        for (int i = 0; i < Reg().functions.GetSize(); ++i)
            ids.push_back(Reg().functions.GetAt(i).id);
        for (int i = 0; i < Reg().views.GetSize(); ++i)
            ids.push_back(Reg().views.GetAt(i).id);
        ids.push_back(Reg().functions.GetPlaceCount());
        ids.push_back(Reg().views.GetPlaceCount());
        ids.push_back(Reg().options.GetSize());
        ids.push_back(Reg().preferences.GetSize());
        return ids;
    };
    std::vector<int> first;
    {
        ModuleTestHost host(Registration());
        ASSERT_TRUE(host.Load()) << host.Error().toStdString();
        first = snapshot();
        host.Stop();
        EXPECT_EQ(Reg().functions.GetPlaceCount(), 0);
        EXPECT_EQ(Reg().modules.GetSize(), 0);
    }
    // Every connection loads the modules anew.
    ModuleTestHost again(Registration());
    ASSERT_TRUE(again.Load()) << again.Error().toStdString();
    EXPECT_EQ(snapshot(), first);
    EXPECT_FALSE(again.Logged(QStringLiteral("already exists")));
}

TEST(EditionModule, LaterRequestsAreAnsweredOnlyForItsOwnIDs)
{
    ModuleTestHost host(Registration());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    const int before = Reg().preferences.GetSize();
    const s_DynMessage page = zq::dyn::IdRequest(DYNMSG_PREFPAGE, 39999);
    host.Broadcast(page);
    EXPECT_EQ(Reg().preferences.GetSize(), before);
    const int functions = Reg().functions.GetSize();
    const s_DynMessage unknown = zq::dyn::IdRequest(DYNMSG_FUNCTION, 39503);
    host.Broadcast(unknown);
    EXPECT_EQ(Reg().functions.GetSize(), functions);
}

// The start cache, for both sets, through the loaded module.
class EditionStartCache : public ::testing::TestWithParam<int>
{
};

TEST_P(EditionStartCache, RegistersTheSetInOrder)
{
    ModuleHostOptions options;
    options.modules = {QStringLiteral("zqEditionStubFeatures")};
    options.startCache = GetParam();
    ModuleTestHost host(options);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    CDynDatabase& facade = host.Facade();
    const auto expected = zq::edition::StartCacheEntries(GetParam());
    ASSERT_EQ(expected.size(), 33u);
    ASSERT_EQ(facade.m_updater.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& e = facade.m_updater.entries[i];
        EXPECT_EQ(e.tableID, expected[i].tableID);
        EXPECT_EQ(e.hashSize, expected[i].hashSize);
        EXPECT_EQ(e.rowsetSize, expected[i].rowsetSize);
        EXPECT_EQ(facade.m_tableList.GetBase(e.tableID)->GetCacheType(), expected[i].cacheType);
    }
    EXPECT_EQ(facade.m_tableList.GetTableName(81), QStringLiteral("GEOGRAPHIC_CLASSIFICATION"));

    // A second registration keeps the first objects and their cache types
    // (the new module-table objects are freed).
    CDataAccessObjectBase* firstTask = facade.m_tableList.GetBase(35);
    host.ClearLog();
    zq::edition::InitStartCache(facade, GetParam() >= 0 ? -1 : 0);
    EXPECT_EQ(facade.m_updater.entries.size(), expected.size());
    EXPECT_EQ(facade.m_tableList.GetSize(), static_cast<int>(expected.size()));
    EXPECT_EQ(facade.m_tableList.GetBase(35), firstTask);
    EXPECT_EQ(facade.m_tableList.GetBase(112)->GetCacheType(), GetParam() >= 0 ? 1 : 0);
    EXPECT_EQ(host.CountLogged(QStringLiteral("CDBUpdater::Add: Table 'TASK' is already in table list")), 1);
}

INSTANTIATE_TEST_SUITE_P(Sets, EditionStartCache, ::testing::Values(0, 5, -1));

} // namespace
