// Opening, activating and closing views and record windows.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"

#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"

#include <QApplication>
#include <QMenu>

using namespace zq::viewstest;
using namespace zq::viewsfixture;
using zq::host::views::ViewWindows;

namespace {
QWidget* OpenRecord(std::int64_t rID) { return zq::host::Services()->OpenRecord(rID); }
}

TEST_F(ViewsTest, RecordWindowIsBuiltFromThePlacedViews)
{
    auto* frame = qobject_cast<CRecordSplitFrame*>(OpenRecord(Folder));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->RecordID(), Folder);
    // findChildren searches all levels, so 1 means that only one of the two views listed in
    // upperViews exists as a widget here.
    EXPECT_EQ(frame->UpperFolder()->findChildren<CFrameView*>().size(), 1);  // one page shown at a time
    EXPECT_EQ(frame->Splitter()->upperViews, (QList<int> {FormView, DetailsView}));
    EXPECT_EQ(frame->Splitter()->lowerViews, (QList<int> {LinksView}));
    // The second object type has one record view and no child list.
    auto* leaf = qobject_cast<CRecordSplitFrame*>(OpenRecord(Leaf));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Splitter()->upperViews, (QList<int> {FormView}));
    EXPECT_TRUE(leaf->Splitter()->lowerViews.isEmpty());
    // Opening the second record leaves the first window open, so both count.
    EXPECT_EQ(ViewWindows().RecordWindowCount(), 2);
}

TEST_F(ViewsTest, OpeningAnOpenRecordActivatesItsWindow)
{
    QWidget* first = OpenRecord(Folder);
    ASSERT_NE(first, nullptr);
    // Minimized first, so that the second opening has a state to undo and activation can be told
    // from merely returning the pointer.
    first->showMinimized();
    QWidget* again = OpenRecord(Folder);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(ViewWindows().RecordWindowCount(), 1);
    EXPECT_EQ(zq::host::Services()->GetRecordWindow(Folder), first);
    EXPECT_EQ(zq::host::Services()->GetRecordWindow(Leaf), nullptr);  // not open: no window is made
    EXPECT_TRUE(ViewWindows().IsRecordOpen(Folder, 0));
}

TEST_F(ViewsTest, RecordsThatCannotBeOpened)
{
    struct Case { std::int64_t rID; const char* message; };
    const Case cases[] = {
        {Deleted, "Cannot open. Record does not exist !"},
        {NoData, "Cannot open. Record does not exist !"},
        {123456789, "Cannot open. Record does not exist !"},
        {Orphan, "Required view (60005) of object (Orphan) is not available. Check if all application modules are loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rID);
        answers.Clear();
        EXPECT_EQ(OpenRecord(c.rID), nullptr);
        // Stops here when nothing was reported, since front() on an empty list is undefined.
        // Further messages may follow; only the first is compared.
        ASSERT_GE(answers.Count(), 1);
        EXPECT_EQ(answers.Messages().front().text, QString::fromLatin1(c.message));
    }
    // Counted once after all the cases: a refused record must not leave a registered window
    // behind.
    EXPECT_EQ(ViewWindows().RecordWindowCount(), 0);
}

TEST_F(ViewsTest, CloseAllStopsAtAFormThatRefuses)
{
    QWidget* folder = OpenRecord(Folder);
    QWidget* leaf = OpenRecord(Leaf);
    ASSERT_TRUE(folder && leaf);
    // The record's form (the upper area; the lower one shows the linked records).
    auto* frame = qobject_cast<CRecordSplitFrame*>(folder);
    ASSERT_NE(frame, nullptr);
    // Searched from the upper folder, not from the frame, because a search of the whole frame
    // could return the lower area's view.
    CFrameView* form = frame->UpperFolder()->findChild<CFrameView*>();
    ASSERT_NE(form, nullptr);
    // While this property is true the form refuses to close, which makes CloseAllRecords return
    // false.
    form->setProperty("dirty", true);
    EXPECT_FALSE(ViewWindows().CloseAllRecords());
    EXPECT_TRUE(folder->isVisible());
    // Leaf has nothing that refuses, yet it stays open as well: one refusal keeps both windows.
    EXPECT_EQ(ViewWindows().RecordWindowCount(), 2);
    form->setProperty("dirty", false);
    EXPECT_TRUE(ViewWindows().CloseAllRecords());
    // The count is waited for because a closed window may leave the register only once events have
    // been handled.
    EXPECT_TRUE(zq::test::WaitFor([] { return ViewWindows().RecordWindowCount() == 0; }));
}

TEST_F(ViewsTest, WindowsTellTheirRecord)
{
    QWidget* folder = OpenRecord(Folder);
    ASSERT_NE(folder, nullptr);
    // The form lies inside the window, so the lookup has to find the record from a nested widget
    // and not just from the top-level one.
    CFrameView* form = folder->findChild<CFrameView*>();
    EXPECT_EQ(zq::host::Services()->GetWindowRecordID(form), Folder);
    EXPECT_EQ(zq::host::Services()->GetWindowRecordID(nullptr), 0);
    EXPECT_TRUE(ViewWindows().CloseRecord(Folder, 1));
    // Asks with the same second argument as CloseRecord above and waits, as the close may finish
    // only in the event loop.
    EXPECT_TRUE(zq::test::WaitFor([] { return !ViewWindows().IsRecordOpen(Folder, 1); }));
}

TEST_F(ViewsTest, OpeningAViewTwiceBringsTheFirstWindow)
{
    s_DynServices* s = zq::host::Services();
    QWidget* first = s->OpenView(ManagerView);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(qobject_cast<CSplitFrame*>(first), nullptr);
    EXPECT_EQ(s->OpenView(ManagerView), first);
    EXPECT_EQ(s->GetViewWindow(ManagerView), first);
    EXPECT_EQ(s->GetViewID(first->findChild<CFrameView*>()), ManagerView);
    first->close();
    // Without this wait the next OpenView could still find the closing window and return it.
    EXPECT_TRUE(zq::test::WaitFor([s] { return s->GetViewWindow(ManagerView) == nullptr; }));
    QWidget* second = s->OpenView(ManagerView);
    // Not compared with first: that window may be deleted by now, and a new widget can get the
    // same address.
    ASSERT_NE(second, nullptr);
    second->close();
}

TEST_F(ViewsTest, WindowMenuListsTheOpenViews)
{
    QMenu menu;
    menu.addAction(QStringLiteral("stale"))->setData(ManagerView);  // an item of an earlier fill
    QWidget* view = zq::host::Services()->OpenView(ManagerView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ViewWindows().FillWindowMenu(&menu), 1);
    // One action in all, so the fill has removed the stale item, although it carried the same view
    // ID, and not added to it.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("1. Fixture manager"));
    // The item's data holds the view ID, which tells the views apart independently of the numbered
    // text.
    EXPECT_EQ(menu.actions().front()->data().toInt(), ManagerView);
    view->close();
}

TEST_F(ViewsTest, ActiveRecordIsTheActiveRecordWindows)
{
    QWidget* folder = OpenRecord(Folder);
    ASSERT_NE(folder, nullptr);
    QApplication::setActiveWindow(folder);
    // setActiveWindow is only a request that the platform may not grant, so the expected value
    // follows from the window that really is active.
    EXPECT_EQ(zq::host::Services()->GetActiveRecordID(), QApplication::activeWindow() == folder ? Folder : 0);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // A plain widget belongs to no record, so the answer is 0 even though the folder's window is
    // still open.
    EXPECT_EQ(zq::host::Services()->GetActiveRecordID(), 0);
}

TEST_F(ViewsTest, QueryAndShowRecordReachTheViewInsideTheFrame)
{
    s_DynServices* s = zq::host::Services();
    // No OpenView comes first: this call has to open the view itself and then select the record in
    // it.
    EXPECT_EQ(s->ShowRecordInView(Leaf, ManagerView), 1);
    QWidget* window = s->GetViewWindow(ManagerView);
    ASSERT_NE(window, nullptr);
    s_DynViewState state {};
    state.parentRID = 99;  // zeroed before the view is asked
    ZqIDList ids;
    EXPECT_EQ(s->QueryView(ManagerView, &state, &ids), 1);
    EXPECT_EQ(state.parentRID, 0);
    EXPECT_EQ(state.table, Table);
    // The selection made by ShowRecordInView comes back twice, as the count in the state and as
    // the ID in the list.
    EXPECT_EQ(state.selCount, 1);
    EXPECT_EQ(std::vector<std::int64_t>(ids.begin(), ids.end()), std::vector<std::int64_t> {Leaf});
    // View ID 0 names no view and gives 0; the ID list may be null.
    EXPECT_EQ(s->QueryView(0, &state, nullptr), 0);
    window->close();
    // The query below is only meaningful once the window has left the register, and closing may
    // take some turns of the event loop.
    ASSERT_TRUE(zq::test::WaitFor([s] { return s->GetViewWindow(ManagerView) == nullptr; }));
    EXPECT_EQ(s->QueryView(ManagerView, &state, nullptr), 0);  // not open
}
