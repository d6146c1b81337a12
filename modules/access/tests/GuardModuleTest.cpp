// The access administration module loaded by the host's module registry: its
// title, and the functions and views it registers when asked, and only those.
#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include <gtest/gtest.h>

namespace {

using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// zqGuard alone (without the edition's own requests), without a database.
ModuleHostOptions Alone()
{
    // The host loads the modules named here and seeds nothing, since no database is asked for.
    // Both tests therefore look at registration alone.
    ModuleHostOptions o;
    o.modules = {QStringLiteral("zqGuard")};
    o.edition = false;
    o.database = ModuleHostOptions::Database::None;
    return o;
}

// Nothing is broadcast between loading and counting, so the two zero counts show that loading by
// itself adds no function and no view to the registry.
TEST(GuardModule, LoadsWithItsTitleAndRegistersNothingUnasked)
{
    ModuleTestHost host(Alone());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ Secure Base Small, version 1"));
    EXPECT_EQ(Reg().functions.GetSize(), 0);
    EXPECT_EQ(Reg().views.GetSize(), 0);
}

TEST(GuardModule, RegistersExactlyWhatIsAskedFor)
{
    struct Function { int id; int flags; const char* name; int image; };
    // The order matters: requests go out in this order and the results are compared by index, so
    // 43504 stands before 43503 in both places.
    const Function functions[] = {
        {43500, DYNFUNC_VIEW, "&User list", 69},     {43501, DYNFUNC_VIEW, "&Group list", 69},
        {43502, DYNFUNC_VIEW, "&Database list", 69}, {43504, DYNFUNC_VIEW, "&Database list", 69},
        {43503, DYNFUNC_VIEW, "&Option list", 69},   {43505, 0, "&User", -1},
        {43506, 0, "&Group", -1},
    };
    struct View { int id; const char* name; const char* className; int flags; };
    // The IDs differ from the function table: 43505 and 43506 are functions without a view, and
    // 43507 is a view without a function.
    const View views[] = {
        {43500, "User list", "CTabAUserView", 12},     {43501, "Group list", "CTabAGroupView", 12},
        {43502, "Database list", "CTabABaseView", 12}, {43504, "Database list", "CTabABaseSView", 12},
        {43503, "Option list", "CTabAOptionView", 12}, {43507, "User", "CUserEditView", 9},
    };
    ModuleTestHost host(Alone());
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();

    // Foreign IDs, and the types a module that offers no options, pages,
    // commands or translators ignores.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, 43507));
    // 43505 is a real ID of this module, but of a function. Together with 43507 above, it checks
    // that the message type counts as well as the number; 43499 lies just below the range.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 43505));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 43499));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_PREFPAGE, 43500));
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_TRANSLATOR, 43500));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_OPTION, u"guipath"));
    host.Broadcast(zq::dyn::NameRequest(DYNMSG_COMMAND, u"flist"));
    EXPECT_EQ(Reg().functions.GetSize(), 0);
    EXPECT_EQ(Reg().views.GetSize(), 0);

    // A view's function needs its view: the views first.
    for (const View& v : views)
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, v.id));
    for (const Function& f : functions)
        host.Broadcast(zq::dyn::IdRequest(DYNMSG_FUNCTION, f.id));
    // Seven after seven requests also proves that the foreign requests left nothing behind, and it
    // keeps the index loop below inside the array.
    ASSERT_EQ(Reg().functions.GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        const s_DynFunction& got = Reg().functions.GetAt(i);
        const Function& want = functions[i];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.id, want.id);
        // Masking the query bit out lets one table serve both kinds: DYNFUNC_VIEW with the query
        // flag compares as DYNFUNC_VIEW, and a plain 0 stays 0.
        EXPECT_EQ(got.flags & ~DYNFUNC_QUERY, want.flags);  // the host adds the query flag to views
        EXPECT_EQ(QString::fromUtf16(got.name), QString::fromLatin1(want.name));
        EXPECT_EQ(got.image, want.image);
        EXPECT_EQ(got.callback, nullptr);
        EXPECT_EQ(got.help[0], 0);
    }
    ASSERT_EQ(Reg().views.GetSize(), 6);
    for (int i = 0; i < 6; ++i) {
        const s_DynView& got = Reg().views.GetAt(i);
        const View& want = views[i];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(QString::fromUtf16(got.name), QString::fromLatin1(want.name));
        // A null class must stop the test here, because the next line calls through the pointer.
        ASSERT_NE(got.viewClass, nullptr);
        EXPECT_STREQ(got.viewClass->className(), want.className);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.menuID, 0);
        EXPECT_EQ(got.open, nullptr);
    }
}

} // namespace
