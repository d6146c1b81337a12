// The code-lists module loaded by the host's module registry: its title, its
// answers to requests (what the edition asks for, and a table of requests it
// must leave alone), phase 3 with and without the CURRENCY table object,
// reconnects, and views whose windows this program does not have yet.
#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/CodelistsTables.h"

#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabCurrency.h"
#include "host/HostContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// The module, then zqAdmin, on a scratch database.
ModuleHostOptions WithEdition()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqCodebook")};
    return o;
}

// Without the edition nobody asks the module for anything, so its registrations start out empty
// and a test can send each request itself. There is no database, so such a host is loaded but not
// connected.
ModuleHostOptions CodebookOnly()
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqCodebook")};
    o.edition = false;
    o.database = ModuleHostOptions::Database::None;
    return o;
}

// The registered IDs in this module's range, in registration order.
bool Ours(int id) { return id >= 39000 && id < 39100; }

// The registry also holds what other modules registered, so the IDs are filtered to 39000 through
// 39099. The order is kept because tests compare whole lists.
std::vector<int> ViewIDs()
{
    std::vector<int> ids;
    for (int i = 0; i < Reg().views.GetSize(); ++i)
        if (Ours(Reg().views.GetAt(i).id))
            ids.push_back(Reg().views.GetAt(i).id);
    return ids;
}

// Kept apart from the views because both use the same numbers: 39000 is a view and also a
// function.
std::vector<int> FunctionIDs()
{
    std::vector<int> ids;
    for (int i = 0; i < Reg().functions.GetSize(); ++i)
        if (Ours(Reg().functions.GetAt(i).id))
            ids.push_back(Reg().functions.GetAt(i).id);
    return ids;
}

} // namespace

TEST(CodelistsModule, TablesHoldTheirRowsInOrder)
{
    using namespace zq::codelists;
    // The counts are fatal checks because the loops below run to ViewCount() and FunctionCount()
    // while indexing the local tables. One row more in the module would read past their end.
    ASSERT_EQ(ViewCount(), 12);
    ASSERT_EQ(FunctionCount(), 8);
    struct View { int id; const char16_t* name; int menu; int flags; };
    const View views[] = {
        {39005, u"Translations", 7101, 0xC}, {39002, u"Text strings", 7100, 0xC}, {39004, u"Currency list", 0, 0xC},
        {39000, u"Supported languages", 0, 0xC}, {39006, u"Translation", 0, 0x1}, {39007, u"Share", 0, 0x1},
        {39008, u"Shares && translations", 0, 0xA}, {39009, u"Shares & translations", 0, 0xC},
        {39011, u"Special strings", 0, 0xC}, {39013, u"Unsorted records", 0, 0xC}, {39014, u"Index list", 0, 0xC},
        {39015, u"Index element", 0, 0x9},
    };
    for (int i = 0; i < ViewCount(); ++i) {
        const s_DynView& row = CodelistsViews[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.id, views[i].id);
        // Both names are turned into QString so that the texts are compared and not the pointers.
        // Ampersands count: 39008 has two of them, 39009 one.
        EXPECT_EQ(QString::fromUtf16(row.name), QString::fromUtf16(views[i].name));
        EXPECT_EQ(row.menuID, views[i].menu);
        EXPECT_EQ(row.flags, views[i].flags);
    }
    struct Function { int id; const char16_t* name; int image; };
    const Function functions[] = {
        {39000, u"Supported &languages", 6}, {39011, u"S&pecial strings", 6}, {39002, u"&Text strings", 29},
        {39009, u"&Shares && translations", 29}, {39005, u"&Translation list", 32}, {39004, u"&Currency list", 6},
        {39014, u"&Index list", 6}, {39013, u"&Unsorted records", 78},
    };
    for (int i = 0; i < FunctionCount(); ++i) {
        const s_DynFunction& row = CodelistsFunctions[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.id, functions[i].id);
        EXPECT_EQ(QString::fromUtf16(row.name), QString::fromUtf16(functions[i].name));
        EXPECT_EQ(row.image, functions[i].image);
        // These three hold for each function: it opens a view, so it has no callback, and its help
        // text is empty.
        EXPECT_EQ(row.flags, DYNFUNC_VIEW);
        EXPECT_EQ(row.callback, nullptr);
        EXPECT_EQ(row.help[0], u'\0');
    }
    // 7100 and 7101 are the menu numbers that the views 39002 and 39005 carry in the table above.
    const s_DynMenuResource* texts = FindViewMenu(7100);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(QString::fromUtf16(texts->popups[0].text), QStringLiteral("E&xtras"));
    EXPECT_EQ(texts->popups[0].items[0].commandID, 33074);
    // A null text ends the items of a popup, and in the same way the list of popups. This menu
    // therefore has one popup with one item.
    EXPECT_EQ(texts->popups[0].items[1].text, nullptr);
    EXPECT_EQ(texts->popups[1].text, nullptr);
    const s_DynMenuResource* translations = FindViewMenu(7101);
    ASSERT_NE(translations, nullptr);
    EXPECT_EQ(translations->popups[0].items[0].commandID, 39065);
    EXPECT_EQ(QString::fromUtf16(translations->popups[0].items[1].text), QStringLiteral("Find 'translate to' records"));
    // Zero is what views without a menu carry, so it must not find one.
    EXPECT_EQ(FindViewMenu(0), nullptr);
}

TEST(CodelistsModule, LoadedBeforeTheEditionItAnswersItsRequests)
{
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqCodebook")};
    o.database = ModuleHostOptions::Database::None;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 2);
    // Index 0 shows that this module was loaded ahead of the edition. It must be, in order to hear
    // the edition's requests.
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ Standard, version 1"));
    // Loading may have logged the title already. With the log emptied, a match below can come only
    // from the dlist command.
    host.ClearLog();
    EXPECT_TRUE(host.Command(QStringLiteral("dlist")));
    EXPECT_TRUE(host.Logged(QStringLiteral("ZQ Standard, version 1")));

    // The edition asks for three views and two functions of this module.
    for (const int id : {39000, 39014, 39015})
        EXPECT_GE(Reg().views.Find(id), 0) << id;
    for (const int id : {39000, 39014})
        EXPECT_GE(Reg().functions.Find(id), 0) << id;
    const s_DynView* element = Reg().views.FindView(39015);
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->flags, 0x9);
    EXPECT_EQ(QString::fromUtf16(element->name), QStringLiteral("Index element"));
    host.ClearLog();
    EXPECT_TRUE(host.Command(QStringLiteral("vlist")));
    EXPECT_TRUE(host.Logged(QStringLiteral("39014\tIndex list")));
    EXPECT_TRUE(host.Command(QStringLiteral("flist")));
    EXPECT_TRUE(host.Logged(QStringLiteral("39000\tSupported &languages")));
}

TEST(CodelistsModule, RequestsItDoesNotOwnRegisterNothing)
{
    ModuleTestHost host(CodebookOnly());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_TRUE(ViewIDs().empty() && FunctionIDs().empty()) << "nobody asked yet";
    struct Case {
        const char* what;
        s_DynMessage request;
        std::vector<int> views;
        std::vector<int> functions;
    };
    // The cases build on each other, since a registration stays for the rest of the test. View
    // 39015 leaves {39015}, view 39013 then makes it {39015, 39013}, and the function 39013
    // changes the second list alone. Moving a case means changing the expected lists of those
    // after it.
    const Case cases[] = {
        {"function 39006", zq::dyn::IdRequest(DYNMSG_FUNCTION, 39006), {}, {}},
        {"function 39007", zq::dyn::IdRequest(DYNMSG_FUNCTION, 39007), {}, {}},
        {"function 39008", zq::dyn::IdRequest(DYNMSG_FUNCTION, 39008), {}, {}},
        {"function 39015", zq::dyn::IdRequest(DYNMSG_FUNCTION, 39015), {}, {}},
        {"option", zq::dyn::NameRequest(DYNMSG_OPTION, u"gridmax"), {}, {}},
        {"preference page", zq::dyn::IdRequest(DYNMSG_PREFPAGE, 39000), {}, {}},
        {"command", zq::dyn::NameRequest(DYNMSG_COMMAND, u"vlist"), {}, {}},
        {"translator", zq::dyn::IdRequest(DYNMSG_TRANSLATOR, 39000), {}, {}},
        {"unknown view", zq::dyn::IdRequest(DYNMSG_VIEW, 39001), {}, {}},
        {"view 39015 without a function", zq::dyn::IdRequest(DYNMSG_VIEW, 39015), {39015}, {}},
        {"view 39013", zq::dyn::IdRequest(DYNMSG_VIEW, 39013), {39015, 39013}, {}},
        {"function 39013 after its view", zq::dyn::IdRequest(DYNMSG_FUNCTION, 39013), {39015, 39013}, {39013}},
        {"view 39008", zq::dyn::IdRequest(DYNMSG_VIEW, 39008), {39015, 39013, 39008}, {39013}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are compared after each request, so a view request that also registered a
        // function would show up, and the other way round.
        host.Broadcast(c.request);
        EXPECT_EQ(ViewIDs(), c.views);
        EXPECT_EQ(FunctionIDs(), c.functions);
    }
    EXPECT_EQ(Reg().views.FindView(39015)->flags, 0x9);
    EXPECT_EQ(QString::fromUtf16(Reg().views.FindView(39008)->name), QStringLiteral("Shares && translations"));
    // Asking again is refused by the host's registry, not answered twice.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39015));
    // The list is as long as before: a second answer would have added another 39015 at the end.
    EXPECT_EQ(ViewIDs(), (std::vector<int> {39015, 39013, 39008}));
}

TEST(CodelistsModule, TheModuleRegistersTheCurrencyTableWhenThereIsNone)
{
    ModuleTestHost host(WithEdition());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // Looked up before Connect, so the object found here cannot come from phase 3.
    auto* early = host.Table<CDAOTabCurrency>(72);
    ASSERT_NE(early, nullptr) << "registered in phase 1";
    ASSERT_TRUE(host.Connect()) << host.Error().toStdString();
    // The message about a missing table object would mean that phase 3 did not find the one
    // registered earlier.
    EXPECT_FALSE(host.Logged(QStringLiteral("No table object of CURRENCY (72)")));
    auto* currency = host.Table<CDAOTabCurrency>(72);
    ASSERT_NE(currency, nullptr) << "kept in phase 3";
    EXPECT_EQ(currency->GetCacheType(), 1);
    // One that is there stays.
    zq::codelists::RegisterCurrencyTable(host.Facade());
    // Compares addresses: had the call put a new object in place of the old one, the pointer held
    // from before would differ.
    EXPECT_EQ(host.Table<CDAOTabCurrency>(72), currency);
}

TEST(CodelistsModule, ReconnectsRegisterEverythingOnce)
{
    std::vector<int> views, functions;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The host lives for one round. It is destroyed at the end of the loop body, so the next
        // round loads and connects from the start.
        ModuleTestHost host(WithEdition());
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The first round records what was registered, and the comparisons below therefore tell
        // something from the second round on. Leftovers of an earlier round would lengthen the
        // lists or change their order.
        if (round == 0) {
            views = ViewIDs();
            functions = FunctionIDs();
            EXPECT_EQ(std::count(views.begin(), views.end(), 39015), 1);
        }
        EXPECT_EQ(ViewIDs(), views);
        EXPECT_EQ(FunctionIDs(), functions);
        EXPECT_FALSE(host.Logged(QStringLiteral("already exists")));
    }
}

// Every window view the module offers has a window in this program: a class
// or an open function (none is refused with "has no window").
TEST(CodelistsModule, EveryWindowViewHasAWindow)
{
    int windows = 0;
    // Runs to the row with an empty name that ends the table, not to ViewCount(), so it also
    // depends on that end row being there.
    for (int i = 0; zq::codelists::CodelistsViews[i].name[0] != 0; ++i) {
        const s_DynView& v = zq::codelists::CodelistsViews[i];
        // Views without the window flag are passed over, as they need neither a class nor an open
        // function.
        if ((v.flags & DYNVIEW_WINDOW) == 0)
            continue;
        SCOPED_TRACE(v.id);
        ++windows;
        EXPECT_TRUE(v.viewClass || v.open);
    }
    // Without this check the test would pass if no row had the window flag and nothing had been
    // looked at.
    EXPECT_GT(windows, 0);
}
