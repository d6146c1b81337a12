// Functions: registration rules, placements, running, listing and the
// dynamic menus (real QMenus, offscreen).
#include "host/tests/HostTestSupport.h"
#include "host/tests/fixtures/FixtureTables.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/AppMessageBox.h"
#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/MenuForNoRow.h"
#include "platform/qtlayer/WindowMessages.h"

using namespace zq::host;
using namespace zq::test;
using namespace zq::fixture;

namespace {

int g_runs = 0;

// Serves both modes of a function callback. In query mode it answers how the item is to appear: 0
// leaves it out, 2 shows it grayed, 1 enables it. Any other mode counts as a run, so a query made
// while a menu is filled does not change g_runs.
void Callback(s_DynFunctionParam* param)
{
    if (param->mode == DYNMODE_QUERY)
        param->result = param->functionID == HiddenFunction ? 0 : param->functionID == GrayedFunction ? 2 : 1;
    else
        ++g_runs;
}

// Builds a registration in which everything not set here is zero. The name is copied into a fixed
// array, whose size the 64 must not exceed.
s_DynFunction Function(int id, int flags, QStringView name, DynFunctionProc callback = nullptr)
{
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    zq::dyn::CopyText(f.name, 64, name);
    f.image = -1;
    f.callback = callback;
    return f;
}

s_DynView View(int id)
{
    s_DynView v {};
    v.id = id;
    zq::dyn::CopyText(v.name, 128, u"A view");
    v.flags = DYNVIEW_WINDOW;
    return v;
}

class FunctionsTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        g_runs = 0;
    }

    // A fatal assertion returns from the function it stands in, so a failed Add ends this helper
    // while the test itself goes on.
    void Add(const s_DynFunction& f) { ASSERT_EQ(Services()->AddFunction(&f), 1); }
    // places is a mask of DYNPLACE_ bits, parent the function whose submenu takes the item (0 for
    // the top level), view the view it is for (0 for every view). The result is dropped here; the
    // test of refused placements calls AddFunctionPlace itself.
    void Place(int id, int places, int parent, int view = 0)
    {
        const s_DynFunctionPlace p {id, places, parent, view};
        Services()->AddFunctionPlace(&p);
    }
};

TEST_F(FunctionsTest, ViewAndSubmenuFunctionsGetTheQueryBit)
{
    // The view function below shares ID 700 with this view, and AddFunction throws when no such
    // view exists, so the view goes in first.
    const s_DynView v = View(700);
    Services()->AddView(&v);
    Add(Function(700, DYNFUNC_VIEW, u"&View"));
    Add(Function(701, DYNFUNC_SUBMENU, u"&Sub"));
    Add(Function(702, DYNFUNC_CALLBACK, u"Call", Callback));
    Add(Function(703, 0, u"Plain"));
    EXPECT_EQ(Reg().functions.Get(700).flags, DYNFUNC_VIEW | DYNFUNC_QUERY);
    EXPECT_EQ(Reg().functions.Get(701).flags, DYNFUNC_SUBMENU | DYNFUNC_QUERY);
    EXPECT_EQ(Reg().functions.Get(702).flags, DYNFUNC_CALLBACK);

    // A view function needs its view.
    const s_DynFunction orphan = Function(799, DYNFUNC_VIEW, u"Orphan");
    EXPECT_THROW(Services()->AddFunction(&orphan), CException);
    EXPECT_TRUE(Logged(QStringLiteral("View with ID 799 does not exist")));
    // A second ID keeps the first.
    const s_DynFunction again = Function(703, 0, u"Again");
    // A duplicate is answered with 0 and a message, while the orphan above throws. Neither enters
    // the registry, so the size stays 4.
    EXPECT_EQ(Services()->AddFunction(&again), 0);
    EXPECT_TRUE(Logged(QStringLiteral("Function ID 703 (Again) already exists as 'Plain'")));
    EXPECT_EQ(Reg().functions.GetSize(), 4);

    ClearLog();
    Reg().functions.Info();
    // The fourth column is the flags in decimal: 33 is the view bit 1 with the query bit 32, 40
    // the submenu bit 8 with 32, and 16 the callback bit alone. F marks the one function with a
    // callback. Names are listed with their ampersand, which GetPlainName removes.
    const std::vector<QString> expected = {
        QStringLiteral("001:\t  700\t&View\t33\t \t\t"),
        QStringLiteral("002:\t  701\t&Sub\t40\t \t\t"),
        QStringLiteral("003:\t  702\tCall\t16\tF\t\t"),
        QStringLiteral("004:\t  703\tPlain\t0\t \t\t"),
    };
    EXPECT_EQ(LoggedTexts(), expected);
    EXPECT_EQ(CDynFunctions::GetPlainName(Reg().functions.Get(700)), QStringLiteral("View"));
}

// A placement of something no loaded module registered is logged and
// skipped: the installation runs with the modules it has.
TEST_F(FunctionsTest, PlacementsOfUnknownFunctionsParentsAndViewsAreSkipped)
{
    Add(Function(800, 0, u"Plain"));
    Add(Function(801, DYNFUNC_SUBMENU, u"Sub"));
    struct Case {
        s_DynFunctionPlace place;
        QString error;
    };
    // Each row has one unknown ID: the function, then the parent, then the view. Unlike
    // AddFunction with a missing view, AddFunctionPlace returns 0 and does not throw.
    const Case cases[] = {
        {{899, DYNPLACE_MENU, 0, 0}, QStringLiteral("Function with ID 899 does not exist")},
        {{800, DYNPLACE_MENU, 898, 0}, QStringLiteral("Function with ID 898 does not exist")},
        {{800, DYNPLACE_POPUP, 801, 897}, QStringLiteral("View with ID 897 does not exist")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        ClearLog();
        EXPECT_EQ(Services()->AddFunctionPlace(&c.place), 0);
        EXPECT_TRUE(Logged(c.error));
        EXPECT_EQ(Reg().functions.GetPlaceCount(), 0);
    }
    // One call makes one placement whatever the number of bits in its mask, so the two calls count
    // 2. Only the first has the tool bit, and GetByPlace finds that one.
    Place(800, DYNPLACE_MENU | DYNPLACE_TOOL, 801);
    Place(800, DYNPLACE_MENU, 801); // repeats are not checked
    EXPECT_EQ(Reg().functions.GetPlaceCount(), 2);
    EXPECT_TRUE(Reg().functions.IsOnToolWindow(800));
    EXPECT_EQ(Reg().functions.GetByPlace(DYNPLACE_TOOL).size(), 1u);
}

TEST_F(FunctionsTest, ViewPlacesOfUnknownViewsAreSkippedAndNamedWhenNothingIsLeft)
{
    s_DynView form = View(710);
    form.flags = DYNVIEW_RECORD;
    Services()->AddView(&form);
    const s_DynViewPlace places[] = {{900, 1, 710}, {900, 1, 798}, {900, 2, 799}};
    for (const auto& p : places)
        Services()->AddViewPlace(&p);
    EXPECT_EQ(Reg().views.GetPlaceCount(), 1);
    EXPECT_TRUE(Logged(QStringLiteral("View with ID 798 does not exist: not placed for object (900:1)")));
    EXPECT_TRUE(Logged(QStringLiteral("View with ID 799 does not exist: not placed for object (900:2)")));

    zq::MessageAnswerer answers;
    struct Case {
        int otype, mask;
        std::vector<int> views;
        QString error;  // empty: no error
    };
    // Type 1 has 710 left, which fits the record mask and not the child mask; the empty list is no
    // error. Type 2 has lost its one placement, 799: asking for record views is then an error that
    // names it, asking for child views is not.
    const Case cases[] = {
        {1, DYNVIEW_RECORD, {710}, {}},
        {1, DYNVIEW_CHILD, {}, {}},
        {2, DYNVIEW_CHILD, {}, {}},
        {2, DYNVIEW_RECORD, {},
         QStringLiteral("Required view (799) of object (900:2) is not available. Check if all application modules are loaded")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otype * 100 + c.mask);
        answers.Clear();
        CArrayEx<int, int> found;
        // Stays empty when nothing is thrown, so one comparison covers both outcomes. A failed
        // lookup also shows its text as a message, which the answerer keeps for the last check.
        QString error;
        try {
            Reg().views.GetPlacedViews(900, c.otype, c.mask, &found);
        } catch (const CException& e) {
            error = e.GetMessage();
        }
        EXPECT_EQ(std::vector<int>(found.begin(), found.end()), c.views);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(answers.LastText(), c.error);
    }
}

TEST_F(FunctionsTest, ExecuteRunsCallbacksAndLeavesPlainCommandsToRouting)
{
    Add(Function(900, DYNFUNC_CALLBACK, u"Call", Callback));
    Add(Function(901, 0, u"Plain"));
    Add(Function(902, DYNFUNC_SUBMENU, u"Sub"));
    // 1 means the registry ran the function itself. 0 tells the caller to leave the command to the
    // routing, and an unknown ID gets the same answer without an exception.
    EXPECT_EQ(Services()->ExecuteFunction(nullptr, 900, DYNPLACE_MENU, 0), 1);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(Services()->ExecuteFunction(nullptr, 901, DYNPLACE_MENU, 0), 0);
    EXPECT_EQ(Services()->ExecuteFunction(nullptr, 902, DYNPLACE_MENU, 0), 0);
    EXPECT_EQ(Services()->ExecuteFunction(nullptr, 12345, DYNPLACE_MENU, 0), 0);
    // This submenu has no callback to ask; the registry answers the query itself and reports it
    // enabled.
    s_DynFunctionParam query {0, DYNMODE_QUERY, DYNPLACE_MENU, 0, nullptr, 902};
    EXPECT_TRUE(Reg().functions.Execute(902, &query));
    EXPECT_EQ(query.result, 1);
}

TEST_F(FunctionsTest, DynamicMenusFillThemselvesWhenTheyOpen)
{
    RequestBuiltinCommands();
    for (int id : {DYNFUNCID_MODULES, DYNFUNCID_SEPARATOR})
        Services()->Broadcast(std::array {zq::dyn::IdRequest(DYNMSG_FUNCTION, id)}.data());
    Add(Function(SubmenuFunction, DYNFUNC_SUBMENU, u"&Sub"));
    Add(Function(HiddenFunction, DYNFUNC_CALLBACK | DYNFUNC_QUERY, u"Hidden", Callback));
    Add(Function(GrayedFunction, DYNFUNC_CALLBACK | DYNFUNC_QUERY, u"Grayed", Callback));
    Add(Function(EnabledFunction, DYNFUNC_CALLBACK | DYNFUNC_QUERY, u"Enabled", Callback));
    Add(Function(FirstPlainFunction, 0, u"Plain"));
    Add(Function(FirstPlainFunction + 1, 0, u"Nested"));
    // Items appear in the order of these placements. Six go into the menu and five come out, since
    // Callback answers 0 for HiddenFunction.
    for (int id : std::initializer_list<int> {SubmenuFunction, HiddenFunction, GrayedFunction, EnabledFunction, DYNFUNCID_SEPARATOR,
                                             FirstPlainFunction})
        Place(id, DYNPLACE_MENU, DYNFUNCID_MODULES);
    Place(FirstPlainFunction + 1, DYNPLACE_MENU, SubmenuFunction);

    QMenu modules;
    // FillMenu has to know which function's placements belong to a QMenu, so the menu is mapped
    // first; for an unmapped one it returns false, as at the end of this test.
    Reg().functions.MapSubmenu(&modules, DYNFUNCID_MODULES);
    s_DynFunctionParam param {0, 0, DYNPLACE_MENU, 0, nullptr, 0};
    ASSERT_TRUE(Reg().functions.FillMenu(&modules, &param));
    auto actions = modules.actions();
    ASSERT_EQ(actions.size(), 5);
    ASSERT_NE(actions[0]->menu(), nullptr);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Sub"));
    EXPECT_TRUE(actions[0]->menu()->actions().isEmpty()) << "a submenu fills itself when it opens";
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Grayed"));
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Enabled"));
    EXPECT_TRUE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_FALSE(actions[4]->isEnabled()) << "no handler in the routing";

    QMenu* sub = actions[0]->menu();
    ASSERT_TRUE(Reg().functions.FillMenu(sub, &param));
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text(), QStringLiteral("Nested"));

    // With a handler in the routing the plain command is enabled; the old
    // submenu is dropped from the map once it is gone.
    Reg().functions.SetCommandStateQuery([](QWidget*, int id, bool& enabled) {
        enabled = true;
        return id == FirstPlainFunction;
    });
    const int mapped = Reg().functions.SubmenuCount();
    ASSERT_TRUE(Reg().functions.FillMenu(&modules, &param));
    // Refilling replaces the submenu, and the old one waits for its deferred delete. No event loop
    // runs here, so these events have to be delivered by hand before PurgeSubmenus can find the
    // old menu gone; the count then equals the one taken before the refill.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Reg().functions.PurgeSubmenus();
    EXPECT_EQ(Reg().functions.SubmenuCount(), mapped);
    EXPECT_TRUE(modules.actions()[4]->isEnabled());
    Reg().functions.SetCommandStateQuery(nullptr);

    QMenu plain;
    EXPECT_FALSE(Reg().functions.FillMenu(&plain, &param)) << "not a dynamic menu";
}

TEST_F(FunctionsTest, ContextMenusTakeTheTopLevelAndFillSubmenusAtOnce)
{
    const s_DynView v = View(600);
    Services()->AddView(&v);
    Add(Function(SubmenuFunction, DYNFUNC_SUBMENU, u"&Sub"));
    Add(Function(FirstPlainFunction, DYNFUNC_CALLBACK, u"Top", Callback));
    Add(Function(FirstPlainFunction + 1, DYNFUNC_CALLBACK, u"Inner", Callback));
    Add(Function(FirstPlainFunction + 2, DYNFUNC_CALLBACK, u"Other view", Callback));
    // Three of the four are top-level items; Inner has the submenu as its parent. The last one
    // names view 0 and therefore shows in the menu of view 600 as well.
    Place(SubmenuFunction, DYNPLACE_POPUP, 0, 600);
    Place(FirstPlainFunction, DYNPLACE_POPUP, 0, 600);
    Place(FirstPlainFunction + 1, DYNPLACE_POPUP, SubmenuFunction, 600);
    Place(FirstPlainFunction + 2, DYNPLACE_POPUP, 0, 0);

    QMenu menu;
    s_DynFunctionParam param {600, DYNMODE_QUERY, DYNPLACE_POPUP, 0, nullptr, 0};
    // The 0 selects the placements without a parent. No submenu is opened here, yet Inner is
    // already in place, while FillMenu leaves nested menus empty until they open.
    Reg().functions.FillPopupMenu(&menu, 0, 600, true, &param);
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    ASSERT_NE(actions[0]->menu(), nullptr);
    ASSERT_EQ(actions[0]->menu()->actions().size(), 1);
    EXPECT_EQ(actions[0]->menu()->actions()[0]->text(), QStringLiteral("Inner"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Top"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Other view")) << "placed for every view";
}

class HandlingView : public QWidget, public zq::win::CmdTarget
{
public:
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override
    {
        // Set for every ID, handled or not: the return value decides first, and an ID answered
        // with false ends up disabled despite this.
        state.enabled = true;
        return id == static_cast<zq::win::UINT>(FirstPlainFunction);
    }
};

TEST_F(FunctionsTest, PlainItemsAskTheTargetsCommandRouting)
{
    // A parent must be registered before anything can be placed under it, whatever its flags; the
    // menu itself is mapped by hand below.
    Add(Function(DYNFUNCID_MODULES, 0, u"&Modules"));
    Add(Function(FirstPlainFunction, 0, u"Handled"));
    Add(Function(FirstPlainFunction + 1, 0, u"Unhandled"));
    Place(FirstPlainFunction, DYNPLACE_MENU, DYNFUNCID_MODULES);
    Place(FirstPlainFunction + 1, DYNPLACE_MENU, DYNFUNCID_MODULES);
    HandlingView view;
    QMenu menu;
    Reg().functions.MapSubmenu(&menu, DYNFUNCID_MODULES);
    s_DynFunctionParam param {0, 0, DYNPLACE_MENU, 0, &view, 0};
    ASSERT_TRUE(Reg().functions.FillMenu(&menu, &param));
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
}

// A window that takes commands as window messages, as views do, and enables
// the routed function.
class CommandWindow : public QWidget, public zq::win::MsgTarget, public zq::win::CmdTarget
{
public:
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override
    {
        state.enabled = true;
        return id == static_cast<zq::win::UINT>(FirstPlainFunction);
    }
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_COMMAND_ID) {
            commands.push_back(static_cast<int>(wParam));
            if (then)
                then(static_cast<int>(wParam));
        }
        return 1;
    }
    std::vector<int> commands;
    std::function<void(int)> then;  // what a command does besides being counted
};

// Chooses the item of that text in the context menu once it is open, as the
// keyboard does; closes the menu when the item is missing or after a time limit.
void ChooseInPopup(const QString& text)
{
    // This function just arms a timer and returns, so it has to be called before ShowFunctionMenu,
    // whose event loop lets the timer fire while the menu is open. The timer belongs to qApp and
    // the clock to the lambda, because both outlive this call.
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, text] {
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QMenu*>(w); open && open->isVisible())
                menu = open;
        if (!menu) {
            if (clock->elapsed() > 5000)
                timer->deleteLater();
            return;
        }
        timer->deleteLater();
        // A disabled item cannot be chosen: the menu closes instead.
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                // QMenu triggers its active action on Return, so the choice takes the same path as
                // a user's key press. sendEvent delivers at once, which lets the event live on the
                // stack.
                menu->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
                return;
            }
        // Without this the menu would stay open and ShowFunctionMenu would not return, as the
        // timer is already on its way out.
        menu->close();
    });
    timer->start(10);
}

TEST_F(FunctionsTest, AChosenRoutedItemOfAContextMenuIsACommandOfItsWindow)
{
    const s_DynView v = View(600);
    Services()->AddView(&v);
    Add(Function(FirstPlainFunction, 0, u"Routed"));
    Add(Function(FirstPlainFunction + 1, DYNFUNC_CALLBACK | DYNFUNC_QUERY, u"Call", Callback));
    Place(FirstPlainFunction, DYNPLACE_POPUP, 0, 600);
    Place(FirstPlainFunction + 1, DYNPLACE_POPUP, 0, 600);
    CommandWindow window;
    ChooseInPopup(QStringLiteral("Routed"));
    EXPECT_EQ(Services()->ShowFunctionMenu(&window, 10, 10, DYNPLACE_POPUP, 600, 0), 1);
    EXPECT_EQ(window.commands, std::vector<int> {FirstPlainFunction});
    // A function the registry runs itself is not sent on.
    ChooseInPopup(QStringLiteral("Call"));
    Services()->ShowFunctionMenu(&window, 10, 10, DYNPLACE_POPUP, 600, 0);
    // The callback is also queried when the menu is filled; a count of one shows that the query
    // was not taken for a run. The window's list still holds just the first choice.
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(window.commands, std::vector<int> {FirstPlainFunction});
}

// A view that enables every command and takes them as window messages.
class EnablingWindow : public QWidget, public zq::win::MsgTarget, public zq::win::CmdTarget
{
public:
    bool onCommandState(zq::win::UINT, zq::win::CmdState& state) override
    {
        // Since this view enables every ID, an item shown disabled in the tests below must have
        // been disabled by another rule.
        state.enabled = true;
        return true;
    }
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg == zq::win::WM_COMMAND_ID) {
            commands.push_back(static_cast<int>(wParam));
            if (then)
                then(static_cast<int>(wParam));
        }
        return 1;
    }
    std::vector<int> commands;
    std::function<void(int)> then;  // what a command does besides being counted
};

// A view's command it has no records for (a list with no row selected) is
// disabled in the view's pop-up menu, as on its frame's route.
TEST_F(FunctionsTest, AViewsCommandItHasNoRecordsForIsDisabledInItsMenu)
{
    const s_DynView v = View(600);
    Services()->AddView(&v);
    Add(Function(FirstPlainFunction, 0, u"Hide"));
    Place(FirstPlainFunction, DYNPLACE_POPUP, 0, 600);
    class ListView : public EnablingWindow
    {
    public:
        bool rows = false;
        // onCommandState still enables the command, so the item's state follows this answer alone:
        // false disables it, true leaves it enabled.
        bool hasRecordsFor(zq::win::UINT) override { return rows; }
    } view;
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "a row selected" : "no row selected");
        view.rows = rows;
        QMenu menu;
        s_DynFunctionParam param {600, DYNMODE_QUERY, DYNPLACE_POPUP, 0, &view, 0};
        Reg().functions.FillPopupMenu(&menu, 0, 600, true, &param);
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions()[0]->isEnabled(), rows);
    }
}

// A list's context menu made for no row (a click below its rows) offers what
// needs none: the kinds under New and Add existing, as the view answers
// them, and the functions that answer for themselves; the view's other
// commands act on its rows and are shown disabled. Made for a row, the view
// answers for every item.
TEST_F(FunctionsTest, AContextMenuForNoRowShowsTheViewsRowCommandsDisabled)
{
    // AddExisting and Complete are registered alike apart from ID and name, yet for no row the
    // first stays enabled and the second does not. Kind stays enabled through its parent,
    // NewSubmenu, and Import because its callback answers the query.
    constexpr int NewSubmenu = 33086, AddExisting = 33062, Kind = FirstPlainFunction, Complete = FirstPlainFunction + 1,
                  Import = FirstPlainFunction + 2;
    const s_DynView v = View(600);
    Services()->AddView(&v);
    Add(Function(NewSubmenu, DYNFUNC_SUBMENU, u"&New"));
    Add(Function(Kind, 0, u"Kind"));
    Add(Function(AddExisting, 0, u"&Add existing"));
    Add(Function(Complete, 0, u"Complete"));
    Add(Function(Import, DYNFUNC_CALLBACK | DYNFUNC_QUERY, u"Import", Callback));
    for (const int id : {NewSubmenu, AddExisting, Complete, Import})
        Place(id, DYNPLACE_POPUP, 0, 600);
    Place(Kind, DYNPLACE_POPUP, NewSubmenu, 600);
    EnablingWindow view;
    for (const bool forNoRow : {false, true}) {
        SCOPED_TRACE(forNoRow ? "for no row" : "for a row");
        QMenu menu;
        s_DynFunctionParam param {600, DYNMODE_QUERY, DYNPLACE_POPUP, 0, &view, 0};
        Reg().functions.FillPopupMenu(&menu, 0, 600, true, &param, forNoRow);
        const auto items = menu.actions();
        ASSERT_EQ(items.size(), 4);
        ASSERT_NE(items[0]->menu(), nullptr);
        ASSERT_EQ(items[0]->menu()->actions().size(), 1);
        EXPECT_TRUE(items[0]->menu()->actions()[0]->isEnabled()) << "a kind of New";
        EXPECT_TRUE(items[1]->isEnabled()) << "Add existing";
        EXPECT_EQ(items[2]->isEnabled(), !forNoRow) << "the view's command";
        EXPECT_TRUE(items[3]->isEnabled()) << "a function that answers for itself";
    }
    // Shown through the services, the menu is for no row while the list says so.
    ChooseInPopup(QStringLiteral("Complete"));
    {
        // The object marks the view's menu as one for no row while it lives, so the inner block
        // must end before the second ShowFunctionMenu. In the first menu Complete is disabled, and
        // ChooseInPopup closes the menu instead.
        const zq::win::MenuForNoRow below(&view, true);
        Services()->ShowFunctionMenu(&view, 10, 10, DYNPLACE_POPUP, 600, 0);
    }
    EXPECT_TRUE(view.commands.empty()) << "a disabled item is not chosen";
    ChooseInPopup(QStringLiteral("Complete"));
    Services()->ShowFunctionMenu(&view, 10, 10, DYNPLACE_POPUP, 600, 0);
    EXPECT_EQ(view.commands, std::vector<int> {Complete});
    // A command chosen below the rows that opens a menu of the view (New's
    // kinds, as the files page does) gets a menu of its own, not one for no row.
    view.commands.clear();
    // Runs inside windowProc, right after the ID was recorded. The early return keeps Complete
    // from opening yet another menu. The second choice has to be armed here, before the nested
    // ShowFunctionMenu blocks.
    view.then = [&view](int id) {
        if (id != AddExisting)
            return;
        ChooseInPopup(QStringLiteral("Complete"));
        Services()->ShowFunctionMenu(&view, 10, 10, DYNPLACE_POPUP, 600, 0);
    };
    ChooseInPopup(QStringLiteral("&Add existing"));
    {
        // below is still alive when the nested menu opens from within this call, yet Complete can
        // be chosen there: the mark counts for the first menu and not for one opened by its
        // command. If it did carry over, commands would end as AddExisting alone.
        const zq::win::MenuForNoRow below(&view, true);
        Services()->ShowFunctionMenu(&view, 10, 10, DYNPLACE_POPUP, 600, 0);
    }
    // The parentheses keep the macro from reading the comma inside the braces as one between its
    // arguments.
    EXPECT_EQ(view.commands, (std::vector<int> {AddExisting, Complete}));
}

} // namespace
