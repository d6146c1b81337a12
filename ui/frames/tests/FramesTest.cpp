// Splitter, split and tool frames, folder frame and tabs, record window.
#include "FrameTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CColorStatusBar.h"
#include "ui/frames/CExtSplitterWnd.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/WindowPlacement.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridColumn.h"
#include "platform/qtlayer/ClipFormats.h"
#include "tests/support/FieldLayout.h"

#include "core/CResourceException.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace zq::frametest;
using namespace zq::frames;

namespace {

// Drives real frame windows inside the test process and checks what a user would see: which panes
// exist, their sizes, the current page, the title and status colours. Each test registers views
// with a fake host, builds a frame or folder from view numbers, then acts through routed commands,
// simulated clicks and keys, or sent messages. Forms refuse to be left while marked dirty and
// count how often they were asked, which shows that the close query arrived exactly once. Layout
// travels from one window to the next through the gui.ini of the running test, so reopening tests
// let the first window save before they make the second. View lists and pane factories must be set
// before a frame is created, because creation builds from them.
enum : int { ViewFormA = 501, ViewFormB = 502, ViewList = 503, ViewFormA2 = 504, ViewTall = 505 };

// Shared fixture: every test gets its own scope, and with it a fresh gui.ini, so a layout saved by
// one test is not found by the next. The scratch database is made once for the whole program, so a
// test that changes records or the current user puts them back itself.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this comes
        // ahead of everything else.
        zq::test::ensureApplication();
        scope = std::make_unique<FrameTestScope>();
        // The numbers reappear as layout sections: a split frame for ViewFormA reads and writes
        // its settings under VIEW-501.
        Host().AddView(ViewFormA, QStringLiteral("General"), &TestFormA::staticMetaObject);
        Host().AddView(ViewFormB, QStringLiteral("Details"), &TestFormB::staticMetaObject);
        Host().AddView(ViewList, QStringLiteral("Links"), &TestList::staticMetaObject);
        Host().AddView(ViewFormA2, QStringLiteral("More"), &TestFormA2::staticMetaObject);
        Host().AddView(ViewTall, QStringLiteral("Tall"), &TestTallForm::staticMetaObject);
    }
    // Dropping the scope here rather than leaving it to the destructor ends it while the message
    // answerer below still exists, since members would otherwise be destroyed in reverse order,
    // the answerer first.
    void TearDown() override { scope.reset(); }

    std::unique_ptr<FrameTestScope> scope;
    // Answers OK to message boxes by default, so no test stops at a modal box. A test that needs
    // another answer puts its own answerer in an inner block.
    zq::MessageAnswerer answers {IDOK};
};

// Pane factories in the form that SetPanes and SetToolPaneClasses take. The new widget belongs to
// the parent passed in, so nobody deletes it by hand.
QWidget* MakeList(QWidget* parent) { return new TestList(parent); }
QWidget* MakeForm(QWidget* parent) { return new TestFormA(parent); }

// ---------------------------------------------------------------- splitter

TEST_F(FrameTest, SplitterDeletesOnlyTheRowItsSwapModeAllows)
{
    // In both modes only the row at the list end without swap, or at the form end with swap, may
    // go. Without swap the form stays in row 0 and row 1 can be deleted; with swap row 0 can be
    // deleted and row 1 stays.
    struct Case { bool swap; int row; bool deleted; };
    const Case cases[] = {{false, 0, false}, {false, 1, true}, {true, 0, true}, {true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "swap " << c.swap << " row " << c.row);
        CExtSplitterWnd splitter;
        splitter.resize(300, 400);
        splitter.SetPanes(MakeForm, MakeList, c.swap, false);
        ASSERT_TRUE(splitter.CreateDynamic(2, 1, 50, 50, IdFirstPane));
        ASSERT_TRUE(splitter.SplitRow(150));
        EXPECT_EQ(splitter.RowCount(), 2);
        // The added pane goes first when swapped, after the first otherwise.
        if (c.swap) {
            EXPECT_NE(qobject_cast<TestFormA*>(splitter.Pane(0)), nullptr);
        } else {
            EXPECT_NE(qobject_cast<TestList*>(splitter.Pane(1)), nullptr);
        }
        // A refused deletion must change nothing, so the row count is checked for both outcomes: 1
        // after a deletion, still 2 after a refusal.
        EXPECT_EQ(splitter.DeleteRow(c.row), c.deleted);
        EXPECT_EQ(splitter.RowCount(), c.deleted ? 1 : 2);
        // Whichever row went, the pane now on top must carry the first pane's id. In the swapped
        // case the survivor moves up from row 1, so it has to be renumbered.
        EXPECT_EQ(zq::win::ctrlId(splitter.Pane(0)), IdFirstPane);
    }
}

TEST_F(FrameTest, SplitterKeepsTheSecondRowHeightOnResize)
{
    CExtSplitterWnd splitter;
    splitter.resize(300, 400);
    // Shown first because Qt puts off the resize event of a hidden widget; without it the resizes
    // below would not lay the panes out.
    splitter.show();
    // The last argument is true here and false in the deletion test: it asks for the second row to
    // keep its height when the window is resized.
    splitter.SetPanes(MakeForm, MakeList, false, true);
    ASSERT_TRUE(splitter.CreateDynamic(2, 1, 50, 50, IdFirstPane));
    ASSERT_TRUE(splitter.SplitRow(300));
    // Read back instead of computed, because the splitter handle takes some of the 400 pixels and
    // its width depends on the style.
    const int second = splitter.GetRowHeight(1);
    splitter.resize(300, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.GetRowHeight(1), second);
    // At 120 pixels the second row cannot keep the nearly 100 it had, as the first would fall
    // below 50. The minimum of 50 given to CreateDynamic then wins over the kept height, and both
    // rows must still reach it.
    splitter.resize(300, 120);
    QCoreApplication::processEvents();
    EXPECT_GE(splitter.GetRowHeight(0), 50);
    EXPECT_GE(splitter.GetRowHeight(1), 50);
}

// ---------------------------------------------------------------- split frames

TEST_F(FrameTest, SplitFrameRestoresTheToolColumnAtItsSavedWidth)
{
    // Set on the class and not on one frame, so it has to be done before a frame opens its tool
    // column. Each test that uses the column sets the factories it needs.
    CSplitFrame::SetToolPaneClasses(MakeList, MakeList);
    {
        // The inner block destroys this frame before the second one is made, so the second can
        // learn of the tool column only from gui.ini.
        CSplitFrame frame(ViewFormA);
        frame.resize(800, 500);
        frame.show();
        ASSERT_TRUE(frame.Create());
        EXPECT_EQ(frame.Splitter()->ColumnCount(), 1);
        EXPECT_TRUE(frame.RouteCommand(CmdToolWindow));
        ASSERT_EQ(frame.Splitter()->ColumnCount(), 2);
        EXPECT_NE(frame.ToolFrame(), nullptr);
        // The tool column is column 0 and pushes the view to column 1. The sizes add up to 795 of
        // the 800 pixels and leave the rest to the handle.
        frame.Splitter()->setSizes({180, 615});
        frame.RouteCommand(CmdSaveLayout);
        EXPECT_EQ(frame.ToolWidth(), 180);
    }
    CIniFile ini(scope->IniPath());
    // Flag value 1 records that the tool column was open. The frame created below reads it and
    // opens with two columns without any command.
    EXPECT_EQ(ini.GetInt(QStringLiteral("SPLITFRM_FLAGS"), QStringLiteral("VIEW-501")), 1);
    CSplitFrame again(ViewFormA);
    again.resize(800, 500);
    again.show();
    ASSERT_TRUE(again.Create());
    ASSERT_EQ(again.Splitter()->ColumnCount(), 2);
    // The saved 180 may come back slightly changed once the splitter has shared out the real
    // width, so anything from 179 to 185 passes.
    EXPECT_NEAR(again.Splitter()->GetColumnWidth(0), 182, 3);
    // The tool column goes again, and the view stays.
    again.RouteCommand(CmdToolWindow);
    EXPECT_EQ(again.Splitter()->ColumnCount(), 1);
    EXPECT_NE(qobject_cast<TestFormA*>(again.Splitter()->Pane(0)), nullptr);
}

TEST_F(FrameTest, ToolExtensionOpensAtItsSavedHeightAndKeepsItOnResize)
{
    CSplitFrame::SetToolPaneClasses(MakeList, MakeList);
    // The settings are written before the frame exists, because Create reads them. Each write uses
    // a temporary CIniFile that is gone at the end of its statement.
    CIniFile(scope->IniPath()).WriteInt(QStringLiteral("SPLITFRM_FLAGS"), 1, QStringLiteral("VIEW-501"));
    CIniFile(scope->IniPath()).WriteInt(QStringLiteral("SPLITFRM_TOOLWIDTH"), 150, QStringLiteral("VIEW-501"));
    CIniFile(scope->IniPath()).WriteInt(QStringLiteral("SPLITFRM_FLAGSEXT"), 2, QStringLiteral("VIEW-501"));
    CIniFile(scope->IniPath()).WriteInt(QStringLiteral("SPLITFRM_TOOLEXTHEIGHT"), 120, QStringLiteral("VIEW-501"));
    CSplitFrame frame(ViewFormA);
    frame.resize(800, 500);
    frame.show();
    // Lets the shown frame take its 800 by 500 before Create divides that space among the saved
    // widths and heights.
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame.Create());
    CToolSplitFrame* tool = frame.ToolFrame();
    ASSERT_NE(tool, nullptr);
    // The tool frame has a splitter of its own. Flag value 2 under SPLITFRM_FLAGSEXT opens its
    // second row, the extension, at the saved height of 120.
    ASSERT_EQ(tool->Splitter()->RowCount(), 2);
    EXPECT_NEAR(tool->Splitter()->GetRowHeight(1), 120, 3);
    frame.resize(800, 700);
    QCoreApplication::processEvents();
    // The 200 pixels the window gained must go to the first row of the tool frame; the extension
    // stays at 120, give or take 3.
    EXPECT_NEAR(tool->Splitter()->GetRowHeight(1), 120, 3);
    frame.RouteCommand(CmdSaveLayout);
    EXPECT_EQ(CIniFile(scope->IniPath()).GetInt(QStringLiteral("SPLITFRM_FLAGSEXT"), QStringLiteral("VIEW-501")), 2);
}

TEST_F(FrameTest, SplitFrameClosesOnlyWhenNoViewRefuses)
{
    struct Case { bool viewDirty; bool closed; };
    for (const Case c : {Case {false, true}, Case {true, false}}) {
        SCOPED_TRACE(c.viewDirty);
        // The empty second factory leaves the extension without a class, as this test needs only
        // the list in the tool column.
        CSplitFrame::SetToolPaneClasses(MakeList, {});
        CSplitFrame frame(ViewFormA);
        frame.resize(600, 400);
        frame.show();
        ASSERT_TRUE(frame.Create());
        frame.RouteCommand(CmdToolWindow);  // a list that never answers is inside too
        // Opening the tool column moved the view from pane 0 to pane 1, so the form is looked up
        // only after the command.
        auto* form = qobject_cast<TestFormA*>(frame.Splitter()->Pane(1));
        ASSERT_NE(form, nullptr);
        form->dirty = c.viewDirty;
        EXPECT_EQ(frame.close(), c.closed);
        // The form is still there after a successful close, because closing the frame does not
        // destroy it. A count of 1 proves that it was asked once, also when it agreed.
        EXPECT_EQ(form->asked, 1);
    }
}

TEST_F(FrameTest, RefreshReachesEveryViewIncludingTheToolPane)
{
    CSplitFrame::SetToolPaneClasses(MakeList, {});
    CSplitFrame frame(ViewFormA);
    frame.resize(600, 400);
    frame.show();
    ASSERT_TRUE(frame.Create());
    frame.RouteCommand(CmdToolWindow);
    frame.RouteCommand(CmdRefresh);
    auto* tool = frame.ToolFrame();
    ASSERT_NE(tool, nullptr);
    // The list sits one level deeper, in the splitter of the tool frame, so the command has to be
    // passed down through a nested frame. Exactly 1 also rules out a second delivery by another
    // route.
    EXPECT_EQ(qobject_cast<TestList*>(tool->Splitter()->Pane(0))->refreshes, 1);
    EXPECT_EQ(qobject_cast<TestFormA*>(frame.Splitter()->Pane(1))->refreshes, 1);
}

// ---------------------------------------------------------------- folder frame and tabs

TEST_F(FrameTest, FolderTabsOverlapAndHitTestTheirOutlines)
{
    CFolderTabCtrl tabs;
    tabs.resize(400, CFolderTabCtrl::StripHeight());
    tabs.AddTab(QStringLiteral("General"));
    tabs.AddTab(QStringLiteral("Details"));
    tabs.AddTab(QStringLiteral("Links"));
    const QRect first = tabs.GetTab(0)->Rect();
    const QRect second = tabs.GetTab(1)->Rect();
    // Neighbouring tabs overlap by 8 pixels: a first tab at 0 that is 60 wide would put the second
    // at 52.
    EXPECT_EQ(second.left(), first.left() + first.width() - 8);
    // The total is where the last tab ends and not the sum of the widths, which would count each
    // overlap twice. The end is taken as left plus width because QRect::right() is one less.
    EXPECT_EQ(tabs.TotalWidth(), tabs.GetTab(2)->Rect().left() + tabs.GetTab(2)->Rect().width());
    const int h = CFolderTabCtrl::StripHeight();
    struct Case { QPoint point; int tab; };
    // The middles of the tabs lie clear of the overlap, so each belongs to one tab. The remaining
    // points must give -1, including one inside the first tab's rectangle but outside its slanted
    // outline.
    const Case cases[] = {
        {QPoint(first.left() + first.width() / 2, h / 2), 0},
        {QPoint(second.left() + second.width() / 2, h / 2), 1},
        {QPoint(1, h - 2), -1},                    // below the first tab's slanted edge
        {QPoint(tabs.TotalWidth() + 5, h / 2), -1},  // beside the last tab
        {QPoint(10, h + 5), -1},                   // outside the strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(tabs.HitTest(c.point), c.tab);
    }
    // With three tabs, 3 is past the end and gives -1; a valid index is returned as it was passed.
    EXPECT_EQ(tabs.SetCurSel(3), -1);
    EXPECT_EQ(tabs.SetCurSel(2), 2);
    // The strip now ends 10 pixels past the first tab's width. The second tab starts 8 pixels
    // before the first one's end, so it is partly visible and counts as painted, while the third
    // starts farther right.
    tabs.resize(first.width() + 10, h);
    EXPECT_EQ(tabs.PaintedCount(), 2);  // the rest is not painted
}

TEST_F(FrameTest, TabClickAsksThePageAndKeepsItWhenRefused)
{
    QWidget holder;
    holder.resize(500, 300);
    auto* folder = new CFolderFrame(&holder);
    folder->resize(500, 300);
    // The view numbers and the tab switch are filled in before CreateFolder, which makes the first
    // page and the tabs from them. The folder itself belongs to the holder widget.
    folder->viewIDs = {ViewFormA, ViewFormB};
    folder->showTabs = true;
    ASSERT_TRUE(folder->CreateFolder(true));
    holder.show();
    QCoreApplication::processEvents();
    auto* page = qobject_cast<TestFormA*>(folder->Page());
    ASSERT_NE(page, nullptr);
    CFolderTabCtrl* tabs = folder->Tabs();
    ASSERT_TRUE(tabs->isVisible());
    const QRect second = tabs->GetTab(1)->Rect();
    const QPoint onSecond(second.left() + second.width() / 2, second.height() / 2);

    // A dirty form refuses. The page must then be the very same object, and the tab selection must
    // stay at 0 even though the click landed on tab 1.
    page->dirty = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(folder->Page(), page);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(page->asked, 1);

    page->dirty = false;
    // Leaving succeeds now and the folder shows a different page, so the old page pointer is not
    // used after this click.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, onSecond);
    EXPECT_NE(qobject_cast<TestFormB*>(folder->Page()), nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    // Clicking the selected tab asks nobody.
    auto* pageB = qobject_cast<TestFormB*>(folder->Page());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(pageB->asked, 0);
}

TEST_F(FrameTest, PagingStopsAtTheEndsAndAsksBeforeLeavingAnEditedPage)
{
    QWidget holder;
    auto* folder = new CFolderFrame(&holder);
    folder->viewIDs = {ViewFormA, ViewFormB, ViewList};
    folder->showTabs = true;
    ASSERT_TRUE(folder->CreateFolder(false));
    // The argument gives the direction: true goes back, false goes forward. Paging does not wrap,
    // so going back from index 0 fails.
    EXPECT_FALSE(folder->ShowNextPage(true));  // first page
    auto* first = qobject_cast<TestFormA*>(folder->Page());
    first->dirty = true;
    EXPECT_FALSE(folder->ShowNextPage(false));
    EXPECT_EQ(folder->Page(), first);
    first->dirty = false;
    EXPECT_TRUE(folder->ShowNextPage(false));
    EXPECT_EQ(folder->FindPageIndex(folder->Page()), 1);
    // Jumps from index 1 to index 2, so the next step forward finds no further page and returns
    // false.
    EXPECT_TRUE(folder->ShowPage(ViewList, true));
    EXPECT_FALSE(folder->ShowNextPage(false));  // last page
    // The tab selection must follow although the page was changed by paging and by number, not by
    // a click on a tab.
    EXPECT_EQ(folder->Tabs()->GetCurSel(), 2);
}

// Takes or refuses the commits of a page's list, as a list's view does.
struct CellOwner : zq::win::MsgTarget {
    // Stands in for the view that owns the grid. The message carries a pointer to the changed cell
    // in wParam, and the return value tells the grid whether the new text is taken: zero refuses
    // it.
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM) override
    {
        if (msg != zq::win::WM_GRID_CELLCHANGED)
            return 0;
        // Only accepted values are recorded, so the list also shows that a refused value was not
        // taken.
        if (accept)
            taken << reinterpret_cast<zq::grid::s_GridCellChange*>(wParam)->newText;
        return accept;
    }
    int accept = 1;
    QStringList taken;
};

// A page about to go takes a cell being typed in its list first, as Enter
// does, by the paging keys and by a tab alike; a value the list refuses goes
// only on the user's word: Cancel keeps the page and the editor.
TEST_F(FrameTest, LeavingAPageTakesACellBeingTypedInItsListFirst)
{
    const zq::grid::s_GridColumn columns[] = {zq::grid::MakeGridColumn(u"Note", -1, zq::grid::GD_EDITTEXT, 2000, true), {}};
    const struct {
        const char* name;
        // Brings both ways to one meaning, true when the page was left. OnTabClick reports success
        // as 0, hence the comparison; tab 1 and the next page both lead from ViewFormA to
        // ViewFormB.
        std::function<bool(CFolderFrame&)> leave;
    } ways[] = {
        {"the next page (Ctrl+PgDn)", [](CFolderFrame& folder) { return folder.ShowNextPage(false); }},
        {"the second tab", [](CFolderFrame& folder) { return folder.OnTabClick(1) == 0; }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget holder;
        auto* folder = new CFolderFrame(&holder);
        folder->viewIDs = {ViewFormA, ViewFormB};
        folder->showTabs = true;
        ASSERT_TRUE(folder->CreateFolder(false));
        holder.show();
        CellOwner owner;
        // Puts a grid with an open, uncommitted editor on the current page. The grid is a child of
        // that page, so it has to be built again once the page has changed. The result is null if
        // no editor opened, which the callers check.
        const auto typeNote = [&] {
            auto* grid = new CExtGrid(folder->Page());
            grid->SetOwner(&owner);
            grid->Init(columns, true, 700, false);
            grid->SetRowCount(1);
            grid->SetCell(0, 0, QStringLiteral("old"));
            grid->resize(300, 100);
            grid->show();
            // The editor is opened by counts from 1, while SetCell counts from 0: with one row and
            // one column, cell (1, 1) here is the cell (0, 0) filled above.
            grid->BeginEdit(1, 1, false, 0, zq::grid::EditByEnter);
            auto* editor = qobject_cast<QLineEdit*>(grid->Editor());
            if (editor)
                editor->setText(QStringLiteral("typed"));
            return editor;
        };
        const QString lost = QStringLiteral("Changes will be lost. Do you want to continue ?");

        // Taken as Enter does, the page goes.
        ASSERT_NE(typeNote(), nullptr);
        EXPECT_TRUE(way.leave(*folder));
        EXPECT_EQ(owner.taken, QStringList {QStringLiteral("typed")});
        // Goes back to the first view so that the second half starts from the same place as the
        // first.
        ASSERT_TRUE(folder->ShowPage(ViewFormA, false));

        // Refused: Cancel keeps the page with the typed value, OK lets it go.
        owner.accept = 0;
        // A QPointer turns null if the editor is destroyed, so the check after the refused leave
        // detects a lost editor instead of reading a dead pointer.
        QPointer<QLineEdit> editor = typeNote();
        ASSERT_NE(editor, nullptr);
        QWidget* page = folder->Page();
        {
            // Takes over from the fixture's OK answer for this block only. The text check proves
            // that the box really appeared and was the one about lost changes.
            zq::MessageAnswerer asked(IDCANCEL);
            EXPECT_FALSE(way.leave(*folder));
            EXPECT_EQ(asked.LastText(), lost);
        }
        EXPECT_EQ(folder->Page(), page);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), QStringLiteral("typed"));
        EXPECT_TRUE(editor->isVisible());
        {
            zq::MessageAnswerer asked(IDOK);
            EXPECT_TRUE(way.leave(*folder));
            EXPECT_EQ(asked.LastText(), lost);
        }
        EXPECT_NE(folder->Page(), page);
        // The list still holds the single entry from the first half: leaving on OK discards the
        // refused value and does not commit it after all.
        EXPECT_EQ(owner.taken, QStringList {QStringLiteral("typed")}) << "nothing more taken";
    }
}

TEST_F(FrameTest, PagingFromADerivedClassMovesRelativeToTheFirstEntry)
{
    QWidget holder;
    auto* folder = new CFolderFrame(&holder);
    folder->viewIDs = {ViewFormA, ViewFormA2, ViewList};
    ASSERT_TRUE(folder->CreateFolder(false));
    ASSERT_TRUE(folder->ShowPage(ViewFormA2, false));
    // The page is a TestFormA2, which also is a TestFormA, and the index found is that of the
    // first entry the page's class fits: 0, not 1.
    EXPECT_EQ(folder->FindPageIndex(folder->Page()), 0);
    // The step counts from index 0, so it lands on index 1, which is ViewFormA2 again. The page
    // therefore keeps its class and ViewList is not reached.
    EXPECT_TRUE(folder->ShowNextPage(false));
    EXPECT_NE(qobject_cast<TestFormA2*>(folder->Page()), nullptr);
}

TEST_F(FrameTest, OneViewWithoutTabsFillsTheFrame)
{
    QWidget holder;
    auto* folder = new CFolderFrame(&holder);
    folder->resize(300, 200);
    folder->viewIDs = {ViewFormA};
    ASSERT_TRUE(folder->CreateFolder(false));
    holder.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(folder->Tabs()->isVisible());
    // With the tabs hidden no strip height is taken off; the page loses only the 4 pixels of the
    // folder's border, which leaves 196 of 200.
    EXPECT_EQ(folder->Page()->height(), 200 - 4);
}

// ---------------------------------------------------------------- record window

std::unique_ptr<CRecordSplitFrame> OpenRecordWindow(std::int64_t rID, const QList<int>& record, const QList<int>& children)
{
    // The constructor throws for a record without registration, and Create can fail as well, which
    // gives null here; callers check for null before using the window. The first list fills the
    // upper folder and the second the lower one.
    auto frame = std::make_unique<CRecordSplitFrame>(rID);
    frame->SetViews(record, children);
    if (!frame->Create())
        return nullptr;
    frame->show();
    // Lets the pending show and layout events run, so callers can read sizes and visibility at
    // once.
    QCoreApplication::processEvents();
    return frame;
}

TEST_F(FrameTest, RecordWindowWithoutRegistrationRaises)
{
    // The exception comes from the constructor itself, before any views are set or any window is
    // created.
    EXPECT_THROW(CRecordSplitFrame(123456789), CResourceException);
}

TEST_F(FrameTest, RecordWindowClampsTheSavedRectangle)
{
    // The text is left;top;right;bottom, and a side shorter than 100 is opened at 100. For
    // 10;20;60;420 the width of 50 becomes 100, so the inclusive right edge is 10 + 99 = 109. With
    // x as the third field, right and bottom count as missing and both sides become 100: 109 and
    // 119.
    struct Case { const char* openPos; QRect expected; };
    const Case cases[] = {
        {"10;20;60;420", QRect(QPoint(10, 20), QPoint(109, 419))},    // width 50 opens 100 wide
        {"-20;-5;500;400", QRect(QPoint(0, 0), QPoint(499, 399))},    // negative left/top become 0
        {"10;20;x;400", QRect(QPoint(10, 20), QPoint(109, 119))},     // parse stops at the bad field
        {"", QRect(QPoint(0, 0), QPoint(99, 99))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openPos);
        // The section is the table number and the object type of the record, 900 and 1 for Alpha,
        // so the layout is kept per kind of record and not per record.
        CIniFile(scope->IniPath()).WriteString(QStringLiteral("RECORD_OPENPOS"), QString::fromLatin1(c.openPos),
                                               QStringLiteral("900:1"));
        CRecordSplitFrame frame(Alpha);
        // Called without Create: only the reading and clamping of the rectangle is under test, and
        // no window is built.
        frame.LoadLayout();
        EXPECT_EQ(frame.OpenRect(), c.expected);
    }
}

TEST_F(FrameTest, RecordWindowColoursItsPanesByLanguageAndAccess)
{
    // The owner field is the user set as the current one, not the owner of the record. Colours are
    // COLORREF values with red in the lowest byte: 0x00C0FFFF is a light yellow for a record in
    // another language than the actual one, 0x00C0C0FF a light red for a user without the right to
    // change it.
    struct Case { std::int64_t actual; int owner; zq::win::COLORREF pane1; zq::win::COLORREF pane2; };
    const zq::win::COLORREF face = zq::win::sysColor(zq::win::SysColor::ButtonFace);
    const Case cases[] = {
        {English, ThisUser, face, face},
        {German, ThisUser, 0x00C0FFFF, face},
        {English, 99, face, 0x00C0C0FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.actual << " " << c.owner);
        // Language and user are set before the window opens, because the status panes are filled
        // while it is being opened.
        Host().actualLanguage = c.actual;
        Data()->SetCurrentUser(c.owner);
        auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {});
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->StatusBar()->GetPaneText(1), QStringLiteral("record: English"));
        EXPECT_EQ(frame->StatusBar()->GetPaneColour(1), c.pane1);
        EXPECT_EQ(frame->StatusBar()->GetPaneText(2), Host().ownerText);
        EXPECT_EQ(frame->StatusBar()->GetPaneColour(2), c.pane2);
    }
    // The data source is shared by the tests of the program, so the current user is put back for
    // those that follow.
    Data()->SetCurrentUser(ThisUser);
    Host().actualLanguage = English;
}

TEST_F(FrameTest, RecordWindowFollowsChangesOfItsRecord)
{
    auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {});
    ASSERT_NE(frame, nullptr);
    // The window has entered itself with the host as one that wants to hear of record changes.
    EXPECT_EQ(Host().changeWindows.size(), 1u);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Folder: Alpha (RID%1)").arg(RidOf(Alpha)));
    s_RecordChange change;
    change.registration = frame->Registration();
    change.registration.OWNERU = 99;  // a new owner: this user loses the right to change it
    change.objectType.OID = ItemTable;
    // The notice passes the address of a local variable, which works because the message is
    // handled before the call returns. That is also why the checks follow without processing
    // events.
    zq::win::sendMsg(frame.get(), zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(frame->StatusBar()->GetPaneColour(2), 0x00C0C0FFu);
    // Renamed (by its form or another user): the title follows the notice.
    Execute("UPDATE T_ITEM SET NAME = 'Alpha Renamed' WHERE REG_ID = 5001");
    // The notice is the same as before and carries nothing of the new name, so the title can only
    // have been read again from the database.
    zq::win::sendMsg(frame.get(), zq::win::WM_RECORD_CHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Folder: Alpha Renamed (RID%1)").arg(RidOf(Alpha)));
    Execute("UPDATE T_ITEM SET NAME = 'Alpha' WHERE REG_ID = 5001");
}

TEST_F(FrameTest, RecordWindowWithoutALayoutTakesItsFormsSizeWithinTheRoomAndKeepsWhatTheUserMakesOfIt)
{
    const QRect room(100, 50, 1200, 900);
    QSize kept;
    int topKept = 0;
    {
        auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {ViewList});
        ASSERT_NE(frame, nullptr);
        // The fresh gui.ini has no section for this kind of record yet, which is the condition for
        // the size to come from the form.
        EXPECT_FALSE(frame->HasStoredLayout());
        frame->FitInto(room);
        QCoreApplication::processEvents();
        EXPECT_TRUE(room.contains(frame->geometry()));
        // The form at the size it asks for, shown whole (the folder's hint is
        // its page's with the folder's border).
        QWidget* page = frame->UpperFolder()->Page();
        EXPECT_GE(frame->UpperFolder()->width(), frame->UpperFolder()->sizeHint().width());
        EXPECT_GE(frame->UpperFolder()->height(), frame->UpperFolder()->sizeHint().height());
        ASSERT_NE(frame->LowerFolder(), nullptr) << "the pages are shown";
        // The user makes it larger, moves the splitter and closes it.
        frame->resize(frame->size() + QSize(60, 90));
        QCoreApplication::processEvents();
        // The upper row gets 40 pixels more than the form asks for, so the height read back later
        // cannot be confused with the default one.
        frame->Splitter()->setSizes({page->sizeHint().height() + 40, 200});
        QCoreApplication::processEvents();
        // Both values are read after the events have run, since the splitter may adjust the sizes
        // it was given.
        kept = frame->size();
        topKept = frame->Splitter()->GetRowHeight(0);
        // No save command is sent in this test: closing the window is what stores the layout.
        EXPECT_TRUE(frame->close());
    }
    // Another record of the kind opens as it was left.
    auto frame = OpenRecordWindow(Beta, {ViewFormA}, {ViewList});
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->HasStoredLayout());
    EXPECT_EQ(frame->size(), kept);
    // The window size must match exactly, while the row height may differ by 3 pixels from sharing
    // out the space again.
    EXPECT_NEAR(frame->Splitter()->GetRowHeight(0), topKept, 3);
}

// A small main window's area is passed over for a larger room that holds the
// form's fields and its pages; a room that holds them is kept.
TEST_F(FrameTest, RecordWindowOpensInTheFirstRoomThatHoldsItsFieldsAndPages)
{
    // The rooms stand in order of preference, and taken is the index of the one expected. In the
    // last case heights of 280 and 300 are both too low for 16 fields and the pages, so the third
    // room, 1000 high, is used.
    struct Case { const char* name; QList<QRect> rooms; int taken; };
    const Case cases[] = {
        {"a large main window", {QRect(100, 80, 1200, 900), QRect(0, 0, 1600, 1000)}, 0},
        {"a small main window", {QRect(0, 60, 780, 360), QRect(0, 60, 1600, 940), QRect(0, 0, 1600, 1000)}, 1},
        {"a small main window low on the screen", {QRect(800, 700, 780, 280), QRect(0, 700, 1600, 300), QRect(0, 0, 1600, 1000)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = OpenRecordWindow(Alpha, {ViewTall}, {ViewList});
        ASSERT_NE(frame, nullptr);
        ASSERT_FALSE(frame->HasStoredLayout());
        frame->PlaceIn(c.rooms);
        ASSERT_TRUE(zq::test::WaitForLayout(frame.get()));
        const QRect room = c.rooms[c.taken];
        EXPECT_TRUE(room.contains(frame->geometry()));
        // As near the main window as the room allows.
        QRect near = frame->geometry();
        // Works out the ideal place: centred on the first room, then pushed into the room taken.
        // In the second case the first room's centre is at y 239, so a window 700 high would start
        // near -111 and is moved down to the room's top at 60.
        near.moveCenter(c.rooms.first().center());
        // One is added because QRect::right() is the last pixel inside. A difference of 1 is
        // allowed for the rounding of the centre.
        EXPECT_LE(std::abs(frame->geometry().x() - std::clamp(near.x(), room.left(), room.right() + 1 - near.width())), 1);
        EXPECT_LE(std::abs(frame->geometry().y() - std::clamp(near.y(), room.top(), room.bottom() + 1 - near.height())), 1);
        QWidget* form = frame->UpperFolder()->Page();
        EXPECT_GE(frame->UpperFolder()->height(), frame->UpperFolder()->sizeHint().height()) << "the form whole, at the size it asks for";
        EXPECT_EQ(zq::test::FieldLayoutFaults(form).join(u'\n').toStdString(), "");
        ASSERT_NE(frame->LowerFolder(), nullptr) << "the pages are shown";
        EXPECT_TRUE(frame->LowerFolder()->isVisible());
        // Closing stores a layout for this record kind, so the file has to be removed after it and
        // not before; otherwise the next case would find a stored layout.
        frame->close();
        // Each case opens as the kind's first window.
        QFile::remove(scope->IniPath());
    }
}

// A record window framed by the window manager otherwise than its room was
// reckoned lies on the screen's available area, frame and all: moved as
// little as it takes, smaller only where the area is smaller.
TEST(WindowPlacement, AFramedWindowLiesWithinTheAreaFrameAndAll)
{
    const QRect screen(0, 0, 1600, 1000);
    // Margins are left, top, right, bottom. On this screen the client area may therefore span x
    // from 1 to 1599 and y from 20 to 995.
    const QMargins frame(1, 20, 1, 5);
    const struct {
        const char* what;
        // The client rectangle is given without its frame. A height of 947 has to start at 995 -
        // 947 = 48; a width of 700 at 1599 - 700 = 899. A height of 990 does not fit at all and
        // shrinks to 1000 - 20 - 5 = 975 at y 20.
        QRect client;
        QRect kept;
    } cases[] = {
        {"within the area", QRect(342, 92, 915, 881), QRect(342, 92, 915, 881)},
        {"past the bottom", QRect(342, 63, 915, 947), QRect(342, 48, 915, 947)},
        {"past the top and the right", QRect(1000, 5, 700, 500), QRect(899, 20, 700, 500)},
        {"taller than the area", QRect(100, 30, 900, 990), QRect(100, 20, 900, 975)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect kept = zq::frames::FramedWithin(c.client, frame, screen);
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(screen.contains(kept.marginsAdded(frame)));
    }
}

// A record window placed in a room reckoned without the frame the window
// manager then puts round it (the main window's frame differs from a record
// window's) lies on the screen, frame and all, once it is shown.
TEST_F(FrameTest, RecordWindowPlacedWithTooSmallAFrameLiesOnTheScreenFrameAndAll)
{
    // Built by hand and not by OpenRecordWindow, because the window must be placed before it is
    // shown, while it has no frame yet.
    auto frame = std::make_unique<CRecordSplitFrame>(Alpha);
    frame->SetViews({ViewTall}, {ViewList});
    ASSERT_TRUE(frame->Create());
    const QRect screen = frame->screen()->availableGeometry();
    // The whole screen as its room: the window takes nearly all of it, its
    // frame more.
    frame->PlaceIn({screen});
    ASSERT_GT(frame->height(), screen.height() - 4) << "as tall as the room";
    frame->show();
    // The window manager adds its frame some time after show. Until then both geometries are
    // equal, so their difference is the sign that the frame has arrived.
    ASSERT_TRUE(zq::test::WaitFor([&] { return frame->frameGeometry() != frame->geometry(); })) << "framed";
    // The correction follows the frame and also takes time, so the test waits for the result
    // instead of checking once.
    EXPECT_TRUE(zq::test::WaitFor([&] { return screen.contains(frame->frameGeometry()); }))
        << "frame at " << frame->frameGeometry().y() << ", " << frame->frameGeometry().height() << " high on a screen "
        << screen.height() << " high";
    EXPECT_GE(frame->frameGeometry().height(), screen.height() - 4) << "no smaller than it must be";
}

// A screen lower than the form with its pages: the pages keep a few rows, the
// form scrolls with its fields whole, and Tab brings each field into sight.
TEST_F(FrameTest, RecordWindowSmallerThanItsFormScrollsTheFormAndShowsItsPages)
{
    auto frame = OpenRecordWindow(Alpha, {ViewTall}, {ViewList});
    ASSERT_NE(frame, nullptr);
    QWidget* form = frame->UpperFolder()->Page();
    ASSERT_NE(form, nullptr);
    // A screen 120 pixels lower than the least height at which form and pages fit together, so
    // something has to give way.
    const QRect screen(20, 30, 700, frame->LeastSize().height() - 120);
    // Guards the setup: a screen below the window's own minimum height could not contain it
    // whatever the layout did.
    ASSERT_GE(screen.height(), frame->minimumHeight());
    frame->PlaceIn({screen});
    ASSERT_TRUE(zq::test::WaitForLayout(frame.get()));
    EXPECT_TRUE(screen.contains(frame->geometry()));
    ASSERT_NE(frame->LowerFolder(), nullptr) << "the pages are shown";
    EXPECT_TRUE(frame->LowerFolder()->isVisible());
    EXPECT_GE(frame->LowerFolder()->height(), 80);
    EXPECT_LT(frame->UpperFolder()->height(), form->minimumSizeHint().height()) << "less room than the form needs";
    EXPECT_EQ(zq::test::FieldLayoutFaults(form).join(u'\n').toStdString(), "");
    // Each of the 16 fields counts twice, once for its label and once for its line, which makes
    // 32.
    EXPECT_EQ(zq::test::FieldCount(form), 2 * TestTallForm::Fields);
    auto* scroll = frame->UpperFolder()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The last field, reached by Tab, is scrolled into sight.
    const QList<QLineEdit*> lines = form->findChildren<QLineEdit*>();
    ASSERT_EQ(lines.size(), TestTallForm::Fields);
    // Keyboard focus is given only within the active window, so the window is activated before the
    // field asks for focus.
    frame->activateWindow();
    lines.first()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(zq::test::WaitFor([&] { return lines.first()->hasFocus(); }));
    // Fifteen presses lead from the first to the sixteenth field. The focus widget is looked up
    // anew each time because every Tab moves it.
    for (int i = 1; i < lines.size(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(zq::test::WaitFor([&] { return lines.last()->hasFocus(); }));
    // The field's rectangle is mapped to the viewport's coordinates, so the check covers the whole
    // field and not just a corner of it.
    const QRect last(lines.last()->mapTo(scroll->viewport(), QPoint(0, 0)), lines.last()->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(last));
    // A field more shown on the form (as a part of a form shown later): the
    // form keeps its fields whole and scrolls further.
    auto* more = new QLineEdit(form);
    static_cast<QFormLayout*>(form->layout())->addRow(QStringLiteral("Field added"), more);
    ASSERT_TRUE(zq::test::WaitForLayout(frame.get()));
    EXPECT_EQ(zq::test::FieldLayoutFaults(form).join(u'\n').toStdString(), "");
    // The added row brings one more label and line, 34 in all.
    EXPECT_EQ(zq::test::FieldCount(form), 2 * TestTallForm::Fields + 2);
}

TEST_F(FrameTest, RecordWindowPagesWithCtrlPageKeysAndAsksFirst)
{
    auto frame = OpenRecordWindow(Alpha, {ViewFormA, ViewFormB}, {});
    ASSERT_NE(frame, nullptr);
    CFolderFrame* upper = frame->UpperFolder();
    ASSERT_TRUE(upper->Tabs()->isVisible());
    auto* first = qobject_cast<TestFormA*>(upper->Page());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame->GetActiveView(), first);
    first->dirty = true;
    // The key goes to the page, not to the window, so this also shows that the window picks it up
    // from the view that has it.
    QTest::keyClick(first, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(upper->Page(), first);
    first->dirty = false;
    QTest::keyClick(first, Qt::Key_PageDown, Qt::ControlModifier);
    auto* second = qobject_cast<TestFormB*>(upper->Page());
    ASSERT_NE(second, nullptr);
    // The active view has to move along with the page; otherwise later commands would go to the
    // form that was left.
    EXPECT_EQ(frame->GetActiveView(), second);
    QTest::keyClick(second, Qt::Key_PageDown, Qt::ControlModifier);  // the last page: stays
    EXPECT_EQ(upper->Page(), second);
    QTest::keyClick(second, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_NE(qobject_cast<TestFormA*>(upper->Page()), nullptr);
    EXPECT_EQ(qobject_cast<TestFormB*>(upper->Page()), nullptr);
}

TEST_F(FrameTest, RecordWindowStaysOpenWhileTheFormRefuses)
{
    auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {});
    ASSERT_NE(frame, nullptr);
    auto* form = qobject_cast<TestFormA*>(frame->UpperFolder()->Page());
    form->dirty = true;
    EXPECT_FALSE(frame->close());
    QTest::keyClick(form, Qt::Key_Escape);
    // Lets a close that was only queued by Escape take effect, so that a window staying visible
    // means a real refusal.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    form->dirty = false;
    EXPECT_TRUE(frame->RouteCommand(CmdCloseQuery));
    // Closing only hides the window; the frame and its form live on, which lets the test show the
    // same window again below.
    EXPECT_FALSE(frame->isVisible());
    // Escape closes a window whose form allows it.
    frame->show();
    QTest::keyClick(form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, PressingTheDragButtonDragsTheOpenRecord)
{
    QByteArray rids;
    QByteArray info;
    zq::grid::SetRIdToRidConverter([](std::int64_t rID) { return RidOf(rID); });
    // Replaces the real drag, which would wait in its own event loop for a drop. The bytes are
    // copied out during the call and parsed after it.
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        rids = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()));
        info = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()));
        return 0;
    });
    auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {});
    ASSERT_NE(frame, nullptr);
    QToolButton* drag = nullptr;
    // The button is found through its command id, so the test does not depend on its text or on
    // the toolbar it sits in.
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (zq::win::commandId(a) == CmdDragRecord)
                drag = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        }
    }
    ASSERT_NE(drag, nullptr);
    // Pressing alone must start the drag; no mouse movement is simulated.
    QTest::mousePress(drag, Qt::LeftButton);
    QTest::mouseRelease(drag, Qt::LeftButton);
    // The runner holds references to local variables of this test, so it has to be removed before
    // the test returns.
    zq::grid::SetDragRunner(nullptr);
    zq::grid::SetRIdToRidConverter(nullptr);
    EXPECT_EQ(zq::grid::ParseRidBlock(rids), (std::vector<QString> {RidOf(Alpha)}));
    zq::grid::s_DDRidInfo parsed;
    ASSERT_TRUE(zq::grid::ParseRidInfo(info, parsed));
    EXPECT_EQ(parsed.table, ItemTable);
    EXPECT_EQ(parsed.flags, 1);
    EXPECT_EQ(parsed.count, 1);
}

TEST_F(FrameTest, RecordWindowWithoutChildViewsCannotSplit)
{
    auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {});
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->UpperFolder()->Tabs()->isVisible());
    // Without child views there is nothing to put in a lower area: the command is disabled, and
    // routing it anyway must leave a single row.
    EXPECT_FALSE(frame->CommandState(CmdChildWindow).enabled);
    frame->RouteCommand(CmdChildWindow);
    frame->RouteCommand(CmdAreaDown);
    EXPECT_EQ(frame->Splitter()->RowCount(), 1);
    // Moving down had no target, so the highlight stays on the upper folder.
    EXPECT_TRUE(frame->UpperFolder()->Highlight());
}

TEST_F(FrameTest, RecordWindowReopensSplitWithTheSavedLayout)
{
    int saved = 0;
    {
        auto frame = OpenRecordWindow(Alpha, {ViewFormA}, {ViewList});
        ASSERT_NE(frame, nullptr);
        frame->resize(640, 480);
        EXPECT_TRUE(frame->CommandState(CmdChildWindow).enabled);
        // A record kind with pages and no stored layout shows them at once;
        // the command hides and shows them.
        ASSERT_EQ(frame->Splitter()->RowCount(), 2);
        EXPECT_TRUE(frame->CommandState(CmdChildWindow).checked);
        frame->RouteCommand(CmdChildWindow);
        EXPECT_EQ(frame->Splitter()->RowCount(), 1);
        frame->RouteCommand(CmdChildWindow);
        ASSERT_EQ(frame->Splitter()->RowCount(), 2);
        // Alt+Down moves to the lower area, which then carries the highlight.
        frame->RouteCommand(CmdAreaDown);
        EXPECT_NE(qobject_cast<TestList*>(frame->GetActiveView()), nullptr);
        EXPECT_TRUE(frame->LowerFolder()->Highlight());
        EXPECT_FALSE(frame->UpperFolder()->Highlight());
        // The splitter fits these sizes to the height it really has, so the value to compare with
        // is read back and not taken as 150.
        frame->Splitter()->setSizes({150, 250});
        QCoreApplication::processEvents();
        saved = frame->Splitter()->GetRowHeight(0);
        // This window is destroyed without being closed, so the layout has to be stored by the
        // command.
        frame->RouteCommand(CmdSaveLayout);
    }
    // Another record of the same object type opens split at the saved height.
    auto frame = OpenRecordWindow(Beta, {ViewFormA}, {ViewList});
    ASSERT_NE(frame, nullptr);
    // Bit value 2 in the flags says that the lower area was open; it makes the window for Beta
    // start with two rows.
    EXPECT_EQ(frame->Flags() & 2, 2);
    // The stored number must come back exactly, while the height of the row on screen may differ
    // from it by up to 3 pixels.
    EXPECT_EQ(frame->TopHeight(), saved);
    EXPECT_EQ(frame->Splitter()->RowCount(), 2);
    EXPECT_NEAR(frame->Splitter()->GetRowHeight(0), saved, 3);
    EXPECT_EQ(frame->size(), QSize(frame->OpenRect().width(), frame->OpenRect().height()));
}

} // namespace
