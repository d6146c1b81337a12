// Item form view commands and the record rights texts.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridCommands.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zq::frametest;
using namespace zq::frames;
using zq::grid::s_GridSelItem;

namespace {

// Tests CItemFormView through two subclasses that stand in for a list view: SelectionView supplies
// a selection and a find result, HandlerView records what the base hands on. The tests drive a
// view as a frame does, with direct commands, a CommandRouter, window messages and context menu
// events, and then check the host's call record, the recorded members or the message boxes shown.
// Each test gets a new FrameTestScope from the fixture, but rounds of a loop inside one test share
// it, so a loop that counts host calls has to clear them itself.
class SelectionView : public CItemFormView {
public:
    std::vector<std::int64_t> selected;
    // An index into selected, not an rID; -1 means that no row is current.
    int current = -1;
    QString found;
    // Appends to items without clearing them, but overwrites cur. Only rowRID is filled in, so
    // code under test that reads another field of an item sees its default.
    void GetSelection(std::vector<s_GridSelItem>& items, int& cur) override
    {
        for (std::int64_t rID : selected) {
            s_GridSelItem item;
            item.rowRID = rID;
            items.push_back(item);
        }
        cur = current;
    }
    // Succeeds only for mode 2 and the exact text in found; the bool becomes the int 1 or 0.
    int Find(int mode, const QString& text) override { return mode == 2 && text == found; }
};

// A list view as the modules write one: the base hands it the changed cells
// of its list, the changed records, the right clicks and the list's commands.
class HandlerView : public CItemFormView {
public:
    // What OnContextMenu answers: true takes the click, false lets it go on.
    bool takeMenu = true;
    std::vector<int> changedRows;
    std::vector<std::int64_t> changedRecords;
    std::vector<QPoint> menus;

    // Lets a test set the list's grid after the view is made, or take it away again with null.
    void UseGrid(CExtGrid* grid) { SetListGrid(grid); }

protected:
    zq::win::LRESULT OnCellChanged(zq::grid::s_GridCellChange& change) override
    {
        changedRows.push_back(change.row);
        // Differs from the 0 a plain view gives, so the result of sendMsg shows whether this
        // handler ran.
        return 1;
    }
    // Has no result to send back: sendMsg gives 0 with or without a record, so changedRecords is
    // the only proof that one arrived.
    void OnRecordChanged(const s_RecordChange& change) override { changedRecords.push_back(change.registration.ID); }
    bool OnContextMenu(const QPoint& globalPos) override
    {
        // Recorded before the answer, so that refused clicks are counted too.
        menus.push_back(globalPos);
        return takeMenu;
    }
};

class ItemViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any widget is made, which is why the scope is a
        // pointer filled here and not a plain member. It outlives the views local to a test body,
        // since the fixture is destroyed after them.
        zq::test::ensureApplication();
        scope = std::make_unique<FrameTestScope>();
    }
    std::unique_ptr<FrameTestScope> scope;
};

TEST_F(ItemViewTest, SelectedRIDsAreAppendedInSelectionOrder)
{
    SelectionView view;
    // Starts with a foreign entry, so a call that cleared the vector or put the records in front
    // would show.
    std::vector<std::int64_t> rIDs {7};
    EXPECT_EQ(view.GetSelectedRIDs(rIDs), 0);
    EXPECT_EQ(rIDs, (std::vector<std::int64_t> {7})) << "nothing selected: nothing appended";
    view.selected = {Acorn, Apple};
    // Two records are appended and the answer is still 1: it is not a count.
    EXPECT_EQ(view.GetSelectedRIDs(rIDs), 1);
    EXPECT_EQ(rIDs, (std::vector<std::int64_t> {7, Acorn, Apple}));
}

TEST_F(ItemViewTest, RecordCommandsHandTheSelectionToTheHost)
{
    // expected names the host calls in order; current is the record the first call must carry, and
    // 0 leaves that unchecked.
    struct Case { UINT command; std::vector<std::string> expected; std::int64_t current; };
    const Case cases[] = {
        {CmdDelete, {"RID_Delete", "NotifyRecordsChanged"}, 0},
        {CmdOpen, {"RID_Open"}, Avocado},
        {CmdShares, {"ShowShares"}, 0},
        {CmdTranslations, {"ShowTranslations"}, 0},
        {CmdSetLanguage, {"RID_SetLang", "NotifyRecordsChanged"}, 0},
        {CmdChangeOwner, {"RID_Chown"}, 0},
        {CmdDetails, {"ShowRecordInfo"}, Avocado},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Host().calls.clear();
        SelectionView view;
        view.selected = {Apple, Avocado, Acorn};
        // Index 1 is Avocado, the middle of the three, so a command that just took the first
        // selected record would fail.
        view.current = 1;
        zq::win::CmdState state;
        // Disabled beforehand, so that the view itself has to enable the command.
        state.enabled = false;
        EXPECT_TRUE(view.onCommandState(c.command, state));
        EXPECT_TRUE(state.enabled);
        EXPECT_TRUE(view.onCommand(c.command));
        // An ASSERT, because the loop below indexes the calls by the expected count.
        ASSERT_EQ(Host().calls.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Host().calls[i].slot, c.expected[i]);
            // ShowRecordInfo is checked by its current record only. The others carry the whole
            // selection, including the change notice that follows a delete or a change of
            // language.
            if (c.expected[i] != "ShowRecordInfo") {
                EXPECT_EQ(Host().calls[i].rIDs, (std::vector<std::int64_t> {Apple, Avocado, Acorn}));
            }
        }
        if (c.current) {
            EXPECT_EQ(Host().calls[0].current, c.current);
        }
    }
}

TEST_F(ItemViewTest, NoCurrentRecordTakesTheFirstSelected)
{
    SelectionView view;
    view.selected = {Avocado, Acorn};
    view.current = -1;
    view.onCommand(CmdOpen);
    view.onCommand(CmdDetails);
    ASSERT_EQ(Host().calls.size(), 2u);
    // With no current row the first entry of the selection stands in: Avocado from {Avocado,
    // Acorn}, for both commands.
    EXPECT_EQ(Host().calls[0].current, Avocado);
    EXPECT_EQ(Host().calls[1].current, Avocado);
}

TEST_F(ItemViewTest, APlainViewEnablesTheCommandsAndDoesNothing)
{
    CItemFormView view;
    for (UINT id : {CmdDelete, CmdOpen, CmdDetails, CmdChangeOwner}) {
        zq::win::CmdState state;
        EXPECT_TRUE(view.onCommandState(id, state));
        // The commands count as handled even though no call reaches the host.
        EXPECT_TRUE(view.onCommand(id));
    }
    EXPECT_TRUE(Host().calls.empty());
    EXPECT_EQ(view.QueryClose(), CloseAnswer::Allow);
}

// On the route of a frame the record commands of a list with no selected
// row are disabled (the menus, keys and buttons with them); the commands
// that need no record stay as the view answers them.
TEST_F(ItemViewTest, TheRouteDisablesTheRecordCommandsWithoutASelection)
{
    SelectionView view;
    view.found = QStringLiteral("x");
    zq::win::CommandRouter route;
    route.setActiveView(&view);
    const UINT recordCommands[] = {CmdDelete, CmdOpen, CmdShares, CmdTranslations, CmdDetails, CmdChangeOwner, CmdSetLanguage};
    // View and route stay the same while the selection changes, so a state remembered from the
    // first round would fail the second.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a row selected" : "nothing selected");
        view.selected = selected ? std::vector<std::int64_t> {Apple} : std::vector<std::int64_t> {};
        for (UINT id : recordCommands)
            EXPECT_EQ(route.state(id).enabled, selected) << id;
        EXPECT_TRUE(route.state(CmdFindText).enabled);
        EXPECT_TRUE(route.state(CmdFindRid).enabled);
    }
}

// A manager list answers Hide selection as enabled; it acts on the selected
// rows, so with none it is disabled, on the route of the frame (the menu bar,
// keys and bars) and in the view's pop-up menus (asked of the view alone)
// alike, as the record commands are.
TEST_F(ItemViewTest, CommandsOnRowsAreDisabledWithoutASelectionByEveryWay)
{
    class HidingView : public SelectionView {
    public:
        bool onCommandState(UINT id, zq::win::CmdState& state) override
        {
            // Enabled without a look at the selection, so the disabling expected below has to
            // overrule the view's own answer. CmdNew gets the same answer and must keep it.
            if (id == CmdHideSelection || id == CmdNew) {
                state.enabled = true;
                return true;
            }
            return SelectionView::onCommandState(id, state);
        }
    } view;
    zq::win::CommandRouter route;
    route.setActiveView(&view);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a row selected" : "nothing selected");
        view.selected = selected ? std::vector<std::int64_t> {Apple} : std::vector<std::int64_t> {};
        for (UINT id : {CmdHideSelection, CmdDelete, CmdOpen}) {
            EXPECT_EQ(route.state(id).enabled, selected) << "the route: " << id;
            zq::win::CmdState popup;
            // Still true with nothing selected: the command is answered, only as disabled.
            EXPECT_TRUE(zq::win::targetState(view, id, popup)) << id;
            EXPECT_EQ(popup.enabled, selected) << "the view's pop-up menu: " << id;
        }
        EXPECT_TRUE(route.state(CmdNew).enabled) << "New needs no row";
    }
}

TEST_F(ItemViewTest, ListMessagesReachTheViewsHandlers)
{
    HandlerView view;
    zq::grid::s_GridCellChange change;
    change.row = 3;
    s_RecordChange record;
    record.registration.ID = Acorn;
    using zq::win::WPARAM;
    EXPECT_EQ(zq::win::sendMsg(&view, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<WPARAM>(&change), 0), 1);
    EXPECT_EQ(zq::win::sendMsg(&view, zq::win::WM_GRID_CELLCHANGED, 0, 0), 0) << "no change given";
    EXPECT_EQ(zq::win::sendMsg(&view, zq::win::WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&record), 0), 0);
    EXPECT_EQ(zq::win::sendMsg(&view, zq::win::WM_RECORD_CHANGED, 0, 0), 0) << "no record given";
    // One entry each after two messages each: those with a null WPARAM never reached the handlers.
    EXPECT_EQ(view.changedRows, (std::vector<int> {3}));
    EXPECT_EQ(view.changedRecords, (std::vector<std::int64_t> {Acorn}));

    // A plain item view keeps every cell as it was and ignores the records.
    CItemFormView plain;
    EXPECT_EQ(zq::win::sendMsg(&plain, zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<WPARAM>(&change), 0), 0);
}

TEST_F(ItemViewTest, RightClickInTheListOrTheViewShowsTheViewsMenu)
{
    // The list, its cells, its headers and the rest of the view: each right
    // click reaches the view's menu once when the view shows one.
    for (const bool take : {true, false}) {
        HandlerView view;
        view.takeMenu = take;
        // Owned by the view as its Qt parent, so it is not deleted here.
        auto* grid = new CExtGrid(&view);
        view.UseGrid(grid);
        auto* label = new QWidget(&view);
        // The casts give the braced list one element type, without which the loop does not
        // compile.
        for (QWidget* at : {static_cast<QWidget*>(grid), grid->viewport(), static_cast<QWidget*>(grid->horizontalHeader()),
                            label, static_cast<QWidget*>(&view)}) {
            view.menus.clear();
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 6), QPoint(105, 106));
            QCoreApplication::sendEvent(at, &click);
            EXPECT_EQ(click.isAccepted(), take) << "a view without a menu lets the click go on";
            ASSERT_FALSE(view.menus.empty()) << at->metaObject()->className();
            // The handler gets the global position (105, 106), not the widget's own (5, 6).
            EXPECT_EQ(view.menus.front(), QPoint(105, 106));
            // Qt offers an ignored context menu event to the parent widget as well, so a refusing
            // view may be asked more than once; only a taken click has an exact count.
            if (take) {
                EXPECT_EQ(view.menus.size(), 1u) << at->metaObject()->className();
            }
        }
    }
}

TEST_F(ItemViewTest, TheListsOwnCommandsAreAnsweredOnlyWithAList)
{
    HandlerView view;
    auto* grid = new CExtGrid(&view);
    // Only the first element is filled. Init gets no element count, so keep a default element
    // after the last column.
    zq::grid::s_GridColumn columns[2];
    columns[0].SetTitle(QStringLiteral("Text"));
    columns[0].domain = zq::grid::GD_TEXT;
    columns[0].width = 1500;
    ASSERT_EQ(grid->Init(columns, true, 700, false), 0);
    // Without a grid both calls must answer false, leaving the command unhandled; the same view
    // answers true once the grid is set.
    for (CExtGrid* list : {static_cast<CExtGrid*>(nullptr), grid}) {
        view.UseGrid(list);
        for (UINT id : {zq::grid::CmdCheckSelection, zq::grid::CmdUncheckSelection}) {
            zq::win::CmdState state;
            EXPECT_EQ(view.onCommandState(id, state), list != nullptr) << id;
            EXPECT_EQ(view.onCommand(id), list != nullptr) << id;
        }
    }
    EXPECT_TRUE(Host().calls.empty()) << "the list's commands are not record commands";
}

TEST_F(ItemViewTest, FindTextReportsATextThatIsNotFound)
{
    SelectionView view;
    view.found = QStringLiteral("Apple");
    // message is the box expected after the dialog closes, empty for none. The cancelled "Pear"
    // would not be found either, so its missing message shows that cancelling skips the search.
    struct Case { QString typed; bool cancel; QString message; };
    const Case cases[] = {
        {QStringLiteral("Pear"), false, QStringLiteral("String 'Pear' was not found")},
        {QStringLiteral("Apple"), false, QString()},
        {QStringLiteral("Pear"), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Made anew in each round, so that Count starts from zero.
        zq::MessageAnswerer answers(IDOK);
        // Has to be set up before the command runs, because the modal dialog holds onCommand until
        // it is closed.
        zq::test::whenModal([&](QDialog* dlg) {
            if (auto* edit = dlg->findChild<QLineEdit*>())
                zq::test::typeInto(edit, c.typed);
            c.cancel ? dlg->reject() : dlg->accept();
        });
        view.onCommand(CmdFindText);
        EXPECT_EQ(answers.Count(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(answers.LastText(), c.message);
        }
    }
}

TEST_F(ItemViewTest, StateCharAndRightsText)
{
    // The cases fix which mark wins: another database first, then another user, and the lock mark
    // "!" only on the user's own record. So owner 1, user 99, umask 0 gives "#", not "!".
    struct Case { int owner; std::int64_t user; std::int64_t group; int umask; QString mark; };
    const Case cases[] = {
        {1, ThisUser, 0, 1, QString()},
        {1, ThisUser, 0, 0, QStringLiteral("!")},
        {1, 99, 0, 1, QStringLiteral("#")},
        {1, 99, 0, 0, QStringLiteral("#")},  // also when locked
        {2, 99, 0, 1, QString(QChar(0x21E7))},  // another database, never "#"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.owner << " " << c.user << " " << c.umask);
        s_Registration row;
        row.OWNER = c.owner;
        row.OWNERU = c.user;
        row.OWNERG = c.group;
        row.UMASK = c.umask;
        EXPECT_EQ(GetRecordStateChar(row), c.mark);
    }
    // Gives the user's ID a name to look up; the texts below show "ann" instead of a number.
    Execute("INSERT INTO AUSER (ID, NAME) VALUES (7, 'ann')");
    s_Registration row;
    row.OWNER = 1;
    row.OWNERU = ThisUser;
    row.UMASK = 1;
    // UMASK 1 gives the "w", and the part between the colons is empty as OWNERG is not set.
    EXPECT_EQ(FormatRecordRights(row), QStringLiteral("w ann :  : Local database"));
    row.OWNER = 5;
    row.UMASK = 0;
    // UMASK 0 turns the "w" into "-", and a database without a known name shows its number, here
    // 5.
    EXPECT_EQ(FormatRecordRights(row), QStringLiteral("- ann :  : 5(unknown)"));
}

TEST_F(ItemViewTest, DefaultLanguageTextOnlyForAnotherLanguage)
{
    const std::int64_t actual = Host().actualLanguage;
    struct Case { std::int64_t language; QString text; };
    // The host's actual language gives an empty text; the other two give the language's name.
    for (const Case& c : {Case {actual, QString()}, Case {1022, QStringLiteral("Deutsch")}, Case {1023, QStringLiteral("Francais")}}) {
        s_Registration row;
        row.DEFAULT_LANGUAGE = c.language;
        EXPECT_EQ(RegDefaultLanguageText(row), c.text) << c.language;
    }
}

} // namespace
