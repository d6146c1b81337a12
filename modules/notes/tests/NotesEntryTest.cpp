// The module entry on the module test host: what each request registers, the
// module's name, and the manager and the reminders view opened from the menu
// the edition module builds.
#include "NotesTestSupport.h"

#include "host/HostContext.h"
#include "ui/frames/CItemFormView.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::host::Reg;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Both helpers copy the IDs of a host registry in its own order, so that a test can compare the
// whole list before and after a request. The first test loads the module without the edition,
// broadcasts one request at a time and predicts each new list as the old one with the expected IDs
// at its end; afterwards it reads the fields of the rows those broadcasts left. The second test
// starts the full host, broadcasts nothing itself, and goes from the menu placements to running
// two functions and finding the views they open.
std::vector<int> ViewIDs()
{
    std::vector<int> ids;
    for (int i = 0; i < Reg().views.GetSize(); ++i)
        ids.push_back(Reg().views.GetAt(i).id);
    return ids;
}

std::vector<int> FunctionIDs()
{
    std::vector<int> ids;
    for (int i = 0; i < Reg().functions.GetSize(); ++i)
        ids.push_back(Reg().functions.GetAt(i).id);
    return ids;
}

TEST(NotesEntry, EachRequestRegistersOnlyTheRowsOfItsID)
{
    ModuleHostOptions o = NotesHost(ModuleHostOptions::Database::None);
    o.edition = false;
    ModuleTestHost host(o);
    ASSERT_TRUE(host.Load()) << host.Error().toStdString();
    ASSERT_EQ(Reg().modules.GetSize(), 1);
    EXPECT_EQ(Reg().modules.GetAt(0).name, QStringLiteral("ZQ Note, version 1"));
    // Nothing before it is asked for.
    EXPECT_LT(Reg().views.Find(NoteManager), 0);
    // Find gives a negative index for an ID that is not registered; 0 is a valid position, hence
    // the comparison with 0.
    EXPECT_LT(Reg().functions.Find(37501), 0);

    // A request and the IDs it must append; with both lists empty the broadcast must leave both
    // registries unchanged.
    struct Case {
        const char* what;
        s_DynMessage request;
        std::vector<int> newViews;
        std::vector<int> newFunctions;
    };
    // The cases share one host and their rows stay registered, so the order counts: 37509 is asked
    // for before 37507, which shows that the submenu did not bring that entry along.
    const Case cases[] = {
        {"the manager's view", zq::dyn::IdRequest(DYNMSG_VIEW, NoteManager), {NoteManager}, {}},
        {"the reminders view", zq::dyn::IdRequest(DYNMSG_VIEW, Reminders), {Reminders}, {}},
        {"a view of another module", zq::dyn::IdRequest(DYNMSG_VIEW, 41514), {}, {}},
        {"the function that opens the manager", zq::dyn::IdRequest(DYNMSG_FUNCTION, 37501), {}, {37501}},
        {"the submenu alone, not its entries", zq::dyn::IdRequest(DYNMSG_FUNCTION, 37509), {}, {37509}},
        {"one entry of the submenu", zq::dyn::IdRequest(DYNMSG_FUNCTION, 37507), {}, {37507}},
        {"a new-note command", zq::dyn::IdRequest(DYNMSG_FUNCTION, 37513), {}, {37513}},
        {"the function of the reminders view", zq::dyn::IdRequest(DYNMSG_FUNCTION, Reminders), {}, {Reminders}},
        {"a function of another module", zq::dyn::IdRequest(DYNMSG_FUNCTION, 37027), {}, {}},
        {"an option", zq::dyn::NameRequest(DYNMSG_OPTION, u"gridmax"), {}, {}},
        {"a page", zq::dyn::IdRequest(DYNMSG_PREFPAGE, 37501), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The snapshot taken before the broadcast is extended into the expected result. In the
        // 37507 case the functions end with 37501, 37509 beforehand and must end with 37501,
        // 37509, 37507 afterwards; an extra row, a missing one or another order fails.
        std::vector<int> views = ViewIDs(), functions = FunctionIDs();
        host.Broadcast(c.request);
        views.insert(views.end(), c.newViews.begin(), c.newViews.end());
        functions.insert(functions.end(), c.newFunctions.begin(), c.newFunctions.end());
        EXPECT_EQ(ViewIDs(), views);
        EXPECT_EQ(FunctionIDs(), functions);
    }

    // The rows read from here on were registered by the loop above, so this part has to follow it.
    const s_DynView* manager = Reg().views.FindView(NoteManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QString::fromUtf16(manager->name), QStringLiteral("Note manager"));
    EXPECT_EQ(manager->flags, DYNVIEW_MANAGER | DYNVIEW_WINDOW);
    ASSERT_NE(manager->viewClass, nullptr);
    EXPECT_STREQ(manager->viewClass->className(), "CTabNoteView");
    const s_DynView* reminders = Reg().views.FindView(Reminders);
    ASSERT_NE(reminders, nullptr);
    EXPECT_EQ(QString::fromUtf16(reminders->name), QStringLiteral("Reminders"));
    EXPECT_STREQ(reminders->viewClass->className(), "CTabRemindView");

    const s_DynFunction open = Reg().functions.Get(37501);
    EXPECT_EQ(QString::fromUtf16(open.name), QStringLiteral("&Note manager"));
    EXPECT_EQ(open.flags, DYNFUNC_VIEW | DYNFUNC_QUERY);
    EXPECT_EQ(open.image, 44);
    // Masked, because the submenu's row may carry other flags too; the plain command below is
    // compared whole and must have none.
    EXPECT_EQ(Reg().functions.Get(37509).flags & DYNFUNC_SUBMENU, DYNFUNC_SUBMENU);
    EXPECT_EQ(Reg().functions.Get(37507).flags, 0);
    EXPECT_EQ(QString::fromUtf16(Reg().functions.Get(37507).name), QStringLiteral("&Complete"));
}

TEST(NotesEntry, WithTheEditionTheMenuOpensTheManagerAndTheReminders)
{
    ModuleTestHost host(NotesHost());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    for (const int id : {NoteManager, Reminders})
        EXPECT_GE(Reg().views.Find(id), 0) << id;
    for (const int id : {37501, 37506, 37507, 37508, 37509, 37510, 37511, 37512, 37513, 37514, 37518})
        EXPECT_GE(Reg().functions.Find(id), 0) << id;

    // The reminders view stands beside the note manager in "&Modules".
    std::vector<s_DynFunctionPlace> modules;
    // The places are reduced to their function IDs in the order returned, since the test is about
    // which entry follows which.
    Reg().functions.GetPlaces(DYNFUNCID_MODULES, DYNPLACE_MENU, 0, modules);
    std::vector<int> top;
    for (const s_DynFunctionPlace& p : modules)
        top.push_back(p.functionID);
    const auto manager = std::find(top.begin(), top.end(), 37501);
    ASSERT_NE(manager, top.end());
    // If 37501 were the last entry, manager + 1 would be end(), which must not be dereferenced
    // below.
    ASSERT_NE(manager + 1, top.end());
    EXPECT_EQ(*(manager + 1), 37518);

    struct Case { int function; const char* viewClass; };
    for (const Case c : {Case {37501, "CTabNoteView"}, Case {37518, "CTabRemindView"}}) {
        SCOPED_TRACE(c.viewClass);
        ASSERT_EQ(host.Services()->ExecuteFunction(nullptr, c.function, DYNPLACE_MENU, 0), 1);
        // The function and the view it opens share one ID here, so c.function also finds the open
        // view.
        const int open = Reg().views.FindOpenView(c.function);
        ASSERT_GE(open, 0);
        CItemFormView* view = ViewIn(Reg().views.GetAt(open).hWnd);
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->metaObject()->className(), c.viewClass);
        EXPECT_TRUE(zq::test::WaitFor([&] { return view->isVisible(); }));
    }
}

} // namespace
