// The task pages of record windows on the module test host (zqTodo and
// zqAdmin on a scratch database): the Tasks page of an account (listing,
// colours, the row limit, ticks, new tasks, removing, dropping) and the
// Subtasks page of a recurrent task (occurrences by year, overrides, the
// year control, moving the due date, removing overrides).
#include "TaskTestSupport.h"

#include "core/AppMessageBox.h"
#include "facade/CDBObject.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include "tests/support/GridCells.h"
#include "tests/support/RecordRefusals.h"
#include "tests/support/WaitForLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <set>

using namespace zq::tasks::test;

namespace {

// These are the view IDs OpenPage looks up in the folders' viewIDs; the object name of the page
// goes with them as a separate argument, so a new page needs both.
constexpr int TasksPage = 37006, SubtasksPage = 37028;
// Registration IDs of the two accounts SetUp inserts. Links and record windows take these numbers,
// while a task's RESPONSIBLE and SUPERVISOR take the ACCOUNT.ID that AccountID() derives from
// them.
constexpr std::int64_t Paula = 73001, Quentin = 73002;
// The views' own column numbers, Tc for the Tasks page and Oc for the Subtasks page. They are not
// places in the grid: grid->Column(n).position gives the place, which is negative for a column
// that is not shown.
enum { TcCheck = 0, TcSubject = 3, TcRelation = 9, OcSubject = 3, OcRecDate = 8 };
// A Windows COLORREF holds red in its low byte, so 0xFFA0A0 is a light blue and 0x8080FF a light
// red, the reverse of how an HTML colour would read.
constexpr zq::win::COLORREF Ticked = 0xFFA0A0, NoOccurrence = 0x8080FF, Due = 0x00FF00, White = 0xFFFFFF;

// The RID text stored for a seeded record: 73001 gives "973001". The drop test builds its drag
// data with the same function, so the inserted text and the dragged text have to come from here.
std::string Rid(std::int64_t rID) { return "9" + std::to_string(rID); }

// Seeds two accounts on the module host and opens record windows on a chosen page. OpenPage leaves
// that page's grid in `grid`, and the row and cell helpers read it from there, so a test has to
// open a page before it asks for cells, and after a second opening the helpers speak of the newer
// page.
class Pages : public TaskHost
{
protected:
    // The base comes first because the option and the SQL below go through its host. The accounts
    // are inserted as plain rows, with the cache refresh last so that it takes them in.
    void SetUp() override
    {
        TaskHost::SetUp();
        // With no value the option is not written at all, which is a different case from a limit
        // of 0; PagesNewProfile relies on this.
        if (const std::optional<int> rows = StoredGridMax())
            SetGridMax(*rows);
        for (const auto& [rID, name] : {std::pair {Paula, "Paula Person"}, std::pair {Quentin, "Quentin Quill"}}) {
            // OWNER is taken from ABASE.DB_ID, so the account belongs to this database. A record
            // with another OWNER is refused for changes, as
            // ARuleOfAnotherDatabaseKeepsItsDueDateAndOverrides shows. OWNERU is the lowest user
            // ID found.
            Host().Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, "
                           "OWNERU, OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '" + Rid(rID)
                           + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE "
                             "WHERE ID = 1010");
            // ID and REG_ID differ on purpose: Paula has ACCOUNT.ID 573001 and REG_ID 73001, so
            // code that confuses the two finds no task for her.
            Host().Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(AccountID(rID)) + ", "
                           + std::to_string(rID) + ", '" + name + "')");
        }
        // The rows were written by SQL, past the facade, so its caches have to be refreshed before
        // a window asks for the accounts.
        UpdateCacheNow(Facade());
    }
    void TearDown() override
    {
        // The dialog runner is set for the whole process. Left in place, it would answer the
        // dialogs of the next test with this test's choice.
        zq::host::views::SetDialogRunner(nullptr);
        TaskHost::TearDown();
    }

    // The accounts module opens the accounts' record windows.
    QStringList Modules() const override
    {
        return {QStringLiteral("zqTodo"), QStringLiteral("zqContacts"), QStringLiteral("zqDeals")};
    }

    // The offset keeps the ACCOUNT.ID numbers apart from the registration IDs used here, for
    // example 73002 and 573002.
    static std::int64_t AccountID(std::int64_t rID) { return rID + 500000; }
    // The row limit stored before a page opens; none: as a new profile has it.
    virtual std::optional<int> StoredGridMax() const { return 100; }

    // Stores the limit as an option, not in a page. The row limit test calls it again before its
    // page opens, which replaces the 100 that SetUp stored.
    void SetGridMax(int rows)
    {
        const QVariant value(rows);
        Host().Services()->SetOption(u"gridmax", &value);
    }

    // `responsible` and `supervisor` are ACCOUNT.ID values, so pass AccountID(Paula) and not
    // Paula; 0 names nobody. The returned task carries the ID and REG_ID that Add filled in, which
    // the tests use for queries and row lookups.
    s_Task Store(const QString& subject, std::int64_t responsible = 0, std::int64_t supervisor = 0, int status = 0)
    {
        s_Task t;
        t.SUBJECT = subject;
        t.TYPE = status;
        t.PRIORITY = 1;
        t.DATE = CTimestamp(2026, 5, 4, 10, 0);
        t.DURATION = 60;
        t.RESPONSIBLE = responsible;
        t.SUPERVISOR = supervisor;
        // EXPECT and not ASSERT, since a fatal GoogleTest assertion can be used only in a function
        // that returns void.
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
        return t;
    }
    // The task is the REG_ID side and the record it hangs on the LINK_REG_ID side; Links() asks in
    // the same direction. Nothing here looks for an existing link, so a second call adds a second
    // one, which the "twice" task of the listing test needs.
    void Link(std::int64_t taskRID, std::int64_t parentRID)
    {
        s_ObjectRelation2 link;
        link.REG_ID = taskRID;
        link.LINK_REG_ID = parentRID;
        link.REL_INDEX = 3501;
        EXPECT_EQ(Facade().m_tabObjectRelation2.Add(Db(), &link), 0);
    }
    // Counts rows and does not just say whether a link exists, so comparing with 1 also catches a
    // link written twice.
    std::int64_t Links(std::int64_t taskRID, std::int64_t parentRID)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2 "
                                    "AND REL_INDEX = 3501")
                         .arg(taskRID)
                         .arg(parentRID));
    }

    // The page of the record window, shown, the window at `size` (empty: as
    // it opened).
    CFrameView* OpenPage(std::int64_t rID, int viewID, const char* name, QSize size = QSize(1000, 700))
    {
        // The cast gives null both when no window came back and when it is some other kind of
        // frame; either way the last log text goes into the failure message.
        auto* frame = qobject_cast<CRecordSplitFrame*>(Host().OpenRecord(rID));
        if (!frame) {
            ADD_FAILURE() << "no record window: " << Host().LogTexts().size() << " "
                          << (Host().LogTexts().empty() ? std::string() : Host().LogTexts().back().toStdString());
            // ADD_FAILURE does not end the test, so the null result is what tells the caller to
            // stop; that is why the tests put ASSERT_NE on it before they touch `grid`.
            return nullptr;
        }
        // An empty QSize leaves the window at its opening size, which
        // AsTheWindowOpensEveryRowShowsItsDay needs for its measurements.
        if (!size.isEmpty())
            frame->resize(size);
        // The account's real window: the accounts module's person form above the pages.
        if (rID == Paula || rID == Quentin) {
            // The form's class is compared by name because its type is not known here. className()
            // gives the class of the actual object, so a plain CRecordFormView does not pass for
            // the accounts module's form.
            bool realForm = false;
            for (CRecordFormView* form : frame->findChildren<CRecordFormView*>())
                realForm = realForm || QByteArray(form->metaObject()->className()) == "CAccountPersonView";
            EXPECT_TRUE(realForm) << "the account window has no person form of the accounts module";
        }
        // The page is looked for in the window's folders, so a window that opened without a lower
        // folder is sent the command first. One that has it already is left alone.
        if (!frame->LowerFolder())
            frame->RouteCommand(33097);
        // The frame may hold several folders; those that list the view are told to show it, and
        // the others stay as they are.
        for (CFolderFrame* folder : frame->findChildren<CFolderFrame*>())
            if (folder->viewIDs.contains(viewID))
                folder->ShowPage(viewID, true);
        // The page may come up only after some events have run. The result of the wait is not
        // looked at: `page` stays null when no child of that name turned up, and the check below
        // reports that.
        CFrameView* page = nullptr;
        zq::test::WaitFor([&] {
            page = frame->findChild<CFrameView*>(QString::fromLatin1(name));
            return page && page->isVisible();
        });
        // Control 10000 is the page's grid. Without a page or without a grid the function returns
        // null, so a non-null result means that `grid` belongs to the returned page.
        if (page)
            grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000));
        else
            ADD_FAILURE() << "no page; lower views " << frame->Splitter()->lowerViews.size();
        return grid ? page : nullptr;
    }
    CFrameView* OpenTasks(std::int64_t rID) { return OpenPage(rID, TasksPage, "taskChildView"); }
    CFrameView* OpenSubtasks(std::int64_t rID, QSize size = QSize(1000, 700))
    {
        return OpenPage(rID, SubtasksPage, "recChildView", size);
    }

    // `row` counts from 0 and `column` is one of the view's numbers above. The result is null for
    // a column that is not shown or a row outside the data, so tests that read through it check
    // the row first where it might be missing.
    const zq::grid::s_GridCell* CellOf(int row, int column) const
    {
        const int position = grid->Column(column).position;
        if (position < 0 || !grid->Data().IsValidCell(row, position))
            return nullptr;
        return &grid->Data().GetRow(row).cells[static_cast<std::size_t>(position)];
    }
    // A missing cell and an empty one both give an empty text, so an empty result does not prove
    // that the row is there.
    QString Cell(int row, int column) const
    {
        const auto* cell = CellOf(row, column);
        return cell ? cell->text : QString();
    }
    // A multiset forgets the order of the rows but keeps repeats, so a task listed twice makes a
    // comparison fail while a different sort order does not.
    std::multiset<QString> Column(int column) const
    {
        std::multiset<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.insert(Cell(r, column));
        return out;
    }
    // Takes the registration ID, not TASK.ID, and is negative when the record has no row.
    int RowOf(std::int64_t rID) const { return grid->Data().FindRowByRegID(rID); }
    void ToggleCheck(int row)
    {
        // The grid's edit call counts rows and columns from 1, as 0 is the heading row and the row
        // number column, hence the + 1 on both. EditByClick makes it act as a mouse click on the
        // check box does.
        grid->BeginEdit(row + 1, grid->Column(TcCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    }
    // `enabled` starts as false, so a command the page does not answer for, or leaves untouched,
    // counts as disabled. Both the answer and the flag have to be true.
    bool Enabled(CFrameView* page, int command)
    {
        zq::win::CmdState state;
        state.enabled = false;
        return page->onCommandState(static_cast<zq::win::UINT>(command), state) && state.enabled;
    }
    // Accepts whatever dialog comes up without touching its controls, so the deletion runs with
    // the choice the dialog offers by default.
    void AcceptDeleteDialog()
    {
        zq::host::views::SetDialogRunner([](QDialog& d) {
            d.accept();
            return d.result();
        });
    }

    // The host's record picker answers with `rID`.
    void PickerChooses(std::int64_t rID)
    {
        // rID is captured by value because the runner is called long after this function has
        // returned. The cast is to a reference: if some other dialog came up it would throw
        // std::bad_cast instead of quietly answering the wrong one.
        zq::host::views::SetDialogRunner([rID](QDialog& d) {
            auto& picker = dynamic_cast<CRecordSelectDlg2&>(d);
            picker.selection = {rID};
            picker.accept();
            return picker.result();
        });
    }

    // Not owned: it points into the page opened last and is set by OpenPage. A test that works
    // with two lists keeps its own copy, as ATaskDeletedElsewhereLeavesTheOpenLists does.
    CExtGrid* grid = nullptr;
};

// ---- the Tasks page ---------------------------------------------------------------------

TEST_F(Pages, OnAnotherRecordsPageEveryTaskShowsTheLinkPicture)
{
    constexpr std::int64_t Deal = 73100;
    Host().Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                   "UMASK, \"TYPE\") SELECT " + std::to_string(Deal) + ", '" + Rid(Deal)
                   + "', 'OPPORTUNITY', 1021, DB_ID, 1, 37, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE WHERE ID = 1010");
    Host().Execute("INSERT INTO OPPORTUNITY (ID, REG_ID, SUBJECT, SET0) VALUES (" + std::to_string(Deal + 500000) + ", "
                   + std::to_string(Deal) + ", 'Deal', 0)");
    UpdateCacheNow(Facade());
    // Paula is both responsible and supervisor here. On her own page that would decide the
    // picture; on the deal's page it must not, and the link picture 77 is expected.
    const s_Task task = Store(QStringLiteral("for the deal"), AccountID(Paula), AccountID(Paula));
    Link(task.REG_ID, Deal);
    CFrameView* page = OpenTasks(Deal);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(CellOf(0, TcRelation)->image, 77);
}

// Each task reaches the page in a different way: by link, as responsible, as supervisor, or by
// several at once. The pictures then show which of these wins when more than one applies.
TEST_F(Pages, TasksPageListsEveryTaskOfTheRecordOnceWithItsRelationPicture)
{
    const s_Task linked = Store(QStringLiteral("linked"));
    Link(linked.REG_ID, Paula);
    const s_Task responsible = Store(QStringLiteral("responsible"), AccountID(Paula));
    const s_Task supervised = Store(QStringLiteral("supervised"), 0, AccountID(Paula));
    // Three reasons to be listed: Paula is responsible, and two link rows join the task to her. It
    // must still fill one row.
    const s_Task twice = Store(QStringLiteral("twice"), AccountID(Paula));
    Link(twice.REG_ID, Paula);
    Link(twice.REG_ID, Paula);
    const s_Task other = Store(QStringLiteral("Quentin's"), AccountID(Quentin));
    Link(other.REG_ID, Quentin);
    // Has neither a person nor a link, so it shows that the page filters by the record and does
    // not list every task.
    Store(QStringLiteral("nobody's"));

    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Column(TcSubject), (std::multiset<QString> {QStringLiteral("linked"), QStringLiteral("responsible"),
                                                          QStringLiteral("supervised"), QStringLiteral("twice")}));
    // 77 stands for a linked task, 75 for a supervised one and -1 for no picture. "twice" expects
    // -1 although it is linked, so being responsible comes before the link.
    const struct {
        std::int64_t rID;
        int picture;
    } pictures[] = {{linked.REG_ID, 77}, {responsible.REG_ID, -1}, {supervised.REG_ID, 75}, {twice.REG_ID, -1}};
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.rID);
        // Fatal, because CellOf gives null for a row that is not there and the next line reads
        // through it.
        ASSERT_GE(RowOf(c.rID), 0);
        EXPECT_EQ(CellOf(RowOf(c.rID), TcRelation)->image, c.picture);
    }
    zq::test::Screenshot(page->window(), QStringLiteral("tasks-pages-account"));
}

TEST_F(Pages, HiddenFinishedTasksAndATaskCompletedWhileListedStays)
{
    const s_Task open = Store(QStringLiteral("open"), AccountID(Paula));
    Store(QStringLiteral("done"), AccountID(Paula), 0, TASK_STATUS_COMPLETED);
    Store(QStringLiteral("failed"), AccountID(Paula), 0, TASK_STATUS_FAILED);
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    // Finished tasks are listed until the box is ticked, so all three show at first.
    EXPECT_EQ(grid->Data().RowCount(), 3);
    auto* hide = qobject_cast<QCheckBox*>(zq::win::dlgItem(page, 10136));
    ASSERT_NE(hide, nullptr);
    hide->click();
    EXPECT_EQ(Column(TcSubject), (std::multiset<QString> {QStringLiteral("open")}));
    // Completed elsewhere: the row stays (struck through) until the next search.
    Host().Execute("UPDATE TASK SET \"TYPE\" = 1 WHERE ID = " + std::to_string(open.ID));
    // The cache goes first: the notice makes the lists read the task again, and they should meet
    // the new TYPE by then.
    UpdateCacheNow(Facade());
    Host().NotifyRecordChanged(open.REG_ID);
    ASSERT_GE(RowOf(open.REG_ID), 0);
    // fontStyle is a set of bits; the mask looks at the strike bit alone, so other styles on the
    // row do not matter.
    EXPECT_EQ(grid->Data().GetRow(RowOf(open.REG_ID)).fontStyle & zq::grid::CellStrike, zq::grid::CellStrike);
    // Runs the search again. The box is still ticked and all three tasks are finished by now, so
    // the row that the notice had kept goes too.
    ASSERT_TRUE(page->onCommand(33051));
    EXPECT_EQ(grid->Data().RowCount(), 0);
}

// A task deleted elsewhere leaves the open task lists, the manager's and an
// account's Tasks page; the other task stays listed. Deleted in another
// window of this program, the notice still names the task's table (this
// program knew the record); deleted by another client, the deletion reaches
// this program through the refresh of its caches, when the record is gone:
// its notice names no table, also after this program announced a change of
// the task before.
TEST_F(Pages, ATaskDeletedElsewhereLeavesTheOpenLists)
{
    const s_Task goneHere = Store(QStringLiteral("Gone in another window"), AccountID(Paula));
    const s_Task goneElsewhere = Store(QStringLiteral("Gone by another client"), AccountID(Paula));
    const s_Task stays = Store(QStringLiteral("Stays"), AccountID(Paula));
    ASSERT_NE(OpenTasks(Paula), nullptr);
    // OpenTasks has put the page's grid into `grid`; it is kept under its own name because the
    // manager's grid is compared with it from here on.
    CExtGrid* page = grid;
    ASSERT_EQ(Host().Services()->ExecuteFunction(nullptr, 37027, DYNPLACE_MENU, 0), 1);
    QWidget* manager = nullptr;
    // The manager may be a top-level window itself or sit inside one, so both places are searched
    // by object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = w->objectName() == QLatin1String("taskManager") ? w : w->findChild<QWidget*>(QStringLiteral("taskManager")))
            manager = view;
    ASSERT_NE(manager, nullptr);
    auto* text = qobject_cast<QLineEdit*>(zq::win::dlgItem(manager, 1706));
    auto* find = qobject_cast<QPushButton*>(zq::win::dlgItem(manager, 11016));
    auto* managerGrid = qobject_cast<CExtGrid*>(zq::win::dlgItem(manager, 10000));
    ASSERT_TRUE(text && find && managerGrid);
    // Run before the deletions so that the manager holds rows. The loop below makes sure that both
    // lists show the three tasks; otherwise a row missing later would prove nothing.
    find->click();
    for (CExtGrid* list : {page, managerGrid})
        for (const s_Task& task : {goneHere, goneElsewhere, stays})
            ASSERT_GE(list->Data().FindRowByRegID(task.REG_ID), 0);

    // `task` refers to the locals above, which outlive the table.
    struct Deletion {
        const char* what;
        const s_Task& task;
        std::function<void()> remove;
        bool atOnce;  // told at once, not when the event loop is idle
    };
    const Deletion deletions[] = {
        {"in another window of this program", goneHere,
         [&] {
             // The record is deleted and the caches refreshed before the notice goes out, and the
             // query in between makes sure that the TASK row is really gone by the time the lists
             // hear of it.
             ASSERT_EQ(CDBObject(&Facade()).DeleteObject(goneHere.REG_ID, false, false), 0);
             UpdateCacheNow(Facade());
             ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK WHERE ID = %1").arg(goneHere.ID)), 0);
             Host().NotifyRecordChanged(goneHere.REG_ID);
         },
         true},
        {"by another client", goneElsewhere,
         [&] {
             // The order matters: the change is announced while the task still exists, and no
             // notice follows its removal. The lists can learn of that only through the refresh of
             // the caches.
             Host().NotifyRecordChanged(goneElsewhere.REG_ID);  // as a save in this program announces it
             zq::test::MakeRecordCase(Host(), goneElsewhere.REG_ID, zq::test::RecordCase::Missing);
         },
         false},
    };
    for (const Deletion& d : deletions) {
        SCOPED_TRACE(d.what);
        // A failed ASSERT inside the lambda leaves just the lambda. This check turns it into the
        // end of the test, so the lists are not judged after a deletion that did not happen.
        ASSERT_NO_FATAL_FAILURE(d.remove());
        const auto gone = [&] {
            return page->Data().FindRowByRegID(d.task.REG_ID) < 0 && managerGrid->Data().FindRowByRegID(d.task.REG_ID) < 0;
        };
        // WaitFor lets events run. In the first case it is not used, so the row has to be gone as
        // soon as the notice returns.
        EXPECT_TRUE(d.atOnce ? gone() : zq::test::WaitFor(gone))
            << "the Tasks page " << page->Data().FindRowByRegID(d.task.REG_ID) << ", the manager "
            << managerGrid->Data().FindRowByRegID(d.task.REG_ID);
        for (CExtGrid* list : {page, managerGrid})
            EXPECT_GE(list->Data().FindRowByRegID(stays.REG_ID), 0) << (list == page ? "the Tasks page" : "the manager");
    }
}

// With a limit of 3, three tasks and four tasks both fill three rows; only the message tells the
// user that something was left out. The page therefore has to know of a fourth task without
// listing it.
TEST_F(Pages, TheRowLimitShowsTheMessageOnlyWhenMoreTasksAreThere)
{
    SetGridMax(3);
    for (int i = 0; i < 3; ++i)
        Store(QStringLiteral("task %1").arg(i), AccountID(Paula));
    const struct {
        const char* name;
        int tasks;
        int messages;
    } cases[] = {{"exactly gridmax", 3, 0}, {"one more", 4, 1}};
    CFrameView* page = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tops the tasks up to the number of the case: none is added for the first, which has its
        // three already, and one for the second.
        while (Count(QStringLiteral("SELECT COUNT(*) FROM TASK WHERE RESPONSIBLE = %1").arg(AccountID(Paula))) < c.tasks)
            Store(QStringLiteral("extra"), AccountID(Paula));
        Host().Answers().Clear();
        // The first case opens the page and the second searches again on the same page, so both
        // ways of filling it meet the limit.
        if (!page)
            page = OpenTasks(Paula);
        else
            page->onCommand(33051);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(grid->Data().RowCount(), 3);
        EXPECT_EQ(Host().Answers().Count(), c.messages);
        if (c.messages) {
            EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("More than 3 records found. Result is truncated"));
        }
    }
}

// Runs with the "gridmax" option never stored. The override takes effect because SetUp is called
// on the finished object, not from a base constructor.
class PagesNewProfile : public Pages
{
protected:
    std::optional<int> StoredGridMax() const override { return std::nullopt; }
};

TEST_F(PagesNewProfile, TheTasksPageListsEveryTaskUnasked)
{
    for (int i = 0; i < 3; ++i)
        Store(QStringLiteral("task %1").arg(i), AccountID(Paula));
    // Cleared just before the page opens, so the count below holds nothing that came from setting
    // up.
    Host().Answers().Clear();
    ASSERT_NE(OpenTasks(Paula), nullptr);
    EXPECT_EQ(grid->Data().RowCount(), 3);
    EXPECT_EQ(Host().Answers().Count(), 0) << Host().Answers().LastText().toStdString();
}

// The tick has no column in the database that the test looks at; it is seen through the row's
// colour. A new search and a single row's refresh each have to bring the colour back.
TEST_F(Pages, ATickPaintsTheRowAndSurvivesSearchesAndRefreshes)
{
    const s_Task task = Store(QStringLiteral("ticked"), AccountID(Paula));
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(RowOf(task.REG_ID), 0);
    EXPECT_EQ(grid->Data().GetRow(0).backColor, White);
    ToggleCheck(0);
    EXPECT_EQ(grid->Data().GetRow(0).backColor, Ticked);
    page->onCommand(33051);
    EXPECT_EQ(grid->Data().GetRow(RowOf(task.REG_ID)).backColor, Ticked);
    Host().Execute("UPDATE TASK SET SUBJECT = 'ticked again' WHERE ID = " + std::to_string(task.ID));
    UpdateCacheNow(Facade());
    Host().NotifyRecordChanged(task.REG_ID);
    // The new subject proves that the row was really read again, so the colour checked next is not
    // simply that of an untouched row.
    EXPECT_EQ(Cell(RowOf(task.REG_ID), TcSubject), QStringLiteral("ticked again"));
    EXPECT_EQ(grid->Data().GetRow(RowOf(task.REG_ID)).backColor, Ticked);
}

TEST_F(Pages, NewTasksNeedAnAllowedLinkAndAreMadeForTheRecord)
{
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Enabled(page, 37022));
    ASSERT_TRUE(page->onCommand(37022));
    // The new task is taken to be the one with the highest registration ID; it is the only one
    // this test makes.
    const std::int64_t made = Count(QStringLiteral("SELECT MAX(REG_ID) FROM TASK"));
    EXPECT_EQ(Links(made, Paula), 1);
    EXPECT_GE(RowOf(made), 0);
    // The window is waited for, while the link and the row above are expected as soon as the
    // command returns.
    EXPECT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(made) != nullptr; }));

    // Takes away the permission to link this kind of record to an account. New would have to write
    // such a link, so the command has to go grey once the caches know about it.
    Host().Execute("DELETE FROM OBJECT_RELATION_ALLOW WHERE REL_INDEX = 3501 AND OID = 35 AND OTYPE = 2 AND LINK_OID = 104");
    UpdateCacheNow(Facade());
    EXPECT_FALSE(Enabled(page, 37022));
}

// A right click below the rows of a record's Tasks page, an empty one or one
// with a task current, offers what needs no row (the kinds of New); Complete,
// which needs one, is disabled there. On the task's row it completes it.
TEST_F(Pages, BelowItsRowsTheTasksPageOffersOnlyWhatNeedsNoRow)
{
    const s_Task task = Store(QStringLiteral("listed"), AccountID(Paula));
    Link(task.REG_ID, Paula);
    // Quentin comes first and Paula last, so that after the loop `grid` is Paula's, where the
    // listed task is completed.
    for (const std::int64_t account : {Quentin, Paula}) {
        SCOPED_TRACE(account == Quentin ? "an empty page" : "a page with a task current");
        ASSERT_NE(OpenTasks(account), nullptr);
        const int rows = account == Paula ? 1 : 0;
        ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == rows; }));
        if (rows > 0)
            grid->SetCurRow(0);
        // False means that the entry could not be chosen. The check of TYPE after it makes sure
        // that the current task was not completed all the same.
        EXPECT_FALSE(zq::test::ChooseFromListRoomMenu(*grid, {QStringLiteral("&Complete")}));
        EXPECT_EQ(Stored(task.ID).TYPE, 0);
        const std::int64_t tasks = Count(QStringLiteral("SELECT COUNT(*) FROM TASK"));
        // The list holds the path through the menu, a submenu and its entry. Counting the tasks
        // before and after shows that the entry really ran.
        EXPECT_TRUE(zq::test::ChooseFromListRoomMenu(*grid, {QStringLiteral("&New"), QStringLiteral("&Task")}));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK")), tasks + 1);
    }
    // The new task was just added to this page, so the row of the old one is waited for and looked
    // up again instead of being taken as 0.
    ASSERT_TRUE(zq::test::WaitFor([&] { return RowOf(task.REG_ID) >= 0; }));
    EXPECT_TRUE(zq::test::ChooseFromCellMenu(*grid, RowOf(task.REG_ID), TcSubject, {QStringLiteral("&Complete")}));
    EXPECT_EQ(Stored(task.ID).TYPE, TASK_STATUS_COMPLETED);
}

TEST_F(Pages, RemovingFromAnAccountClearsResponsibleSupervisorAndTheLink)
{
    // Joined to Paula in all three ways. Were one of them left behind, the task would still be
    // listed on her page after the removal.
    const s_Task task = Store(QStringLiteral("both"), AccountID(Paula), AccountID(Paula));
    Link(task.REG_ID, Paula);
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(RowOf(task.REG_ID), 0);
    // Delete works on the current row, so it has to be set before the command.
    grid->SetCurRow(0);
    AcceptDeleteDialog();
    ASSERT_TRUE(page->onCommand(33052));
    const s_Task stored = Stored(task.ID);
    EXPECT_EQ(stored.RESPONSIBLE, 0);
    EXPECT_EQ(stored.SUPERVISOR, 0);
    EXPECT_EQ(Links(task.REG_ID, Paula), 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(task.REG_ID) < 0; }));
}

TEST_F(Pages, DropsOfTasksCopyTheirLinksAndOthersAreRefused)
{
    const s_Task task = Store(QStringLiteral("dragged"));
    Link(task.REG_ID, Quentin);
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    const auto mime = [](int format) { return zq::win::ClipFormats::mimeType(format); };
    // Plays a whole drag: data, enter, drop. The drop is sent even when the enter was refused, so
    // the link count after the refused cases also shows that the drop itself did nothing. True
    // needs both events accepted.
    const auto drop = [&](const QString& rid, std::int64_t table, const QString& single, bool withInfo) {
        auto data = std::make_unique<QMimeData>();
        data->setData(mime(zq::grid::DragFormatRid()), zq::grid::BuildRidBlock({rid}));
        if (withInfo)
            data->setData(mime(zq::grid::DragFormatRidInfo()),
                          zq::grid::BuildRidInfo(Rid(Quentin).c_str(), single, table, 0, 0, 1, 1));
        // Qt delivers drag events of a scroll area to its viewport, not to the grid widget itself.
        QWidget* target = grid->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool offered = enter.isAccepted();
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return offered && dropped.isAccepted();
    };
    const QString taskRid = Facade().m_tabRegistration.Get(Db(), task.REG_ID).REG_ID;
    const QString paulaRid = QString::fromStdString(Rid(Paula));
    EXPECT_FALSE(drop(paulaRid, 104, paulaRid, true)) << "the record itself";
    EXPECT_FALSE(drop(paulaRid, 104, QString(), true)) << "no task";
    EXPECT_FALSE(drop(taskRid, 35, taskRid, false)) << "without its info block";
    // Checked once after all three refused drops: none of them may have left a link.
    EXPECT_EQ(Links(task.REG_ID, Paula), 0);
    EXPECT_TRUE(drop(taskRid, 35, taskRid, true));
    EXPECT_EQ(Links(task.REG_ID, Paula), 1);
    // The drop is a copy, so the link to Quentin stays next to the new one to Paula.
    EXPECT_EQ(Links(task.REG_ID, Quentin), 1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf(task.REG_ID) >= 0; }));
}

TEST_F(Pages, AddExistingLinksTheChosenTaskUnlessItMayNotChange)
{
    const s_Task free = Store(QStringLiteral("free"));
    const s_Task gone = Store(QStringLiteral("gone"));
    // Marks the registration as deleted while the TASK row stays, unlike
    // TyingATaskWhoseRowIsGoneTiesNothing, where the row itself is removed.
    Host().Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(gone.REG_ID));
    UpdateCacheNow(Facade());
    CFrameView* page = OpenTasks(Paula);
    ASSERT_NE(page, nullptr);
    const struct {
        const char* name;
        std::int64_t rID;
        std::int64_t links;
        QString message;
    } cases[] = {
        {"a plain task", free.REG_ID, 1, QString()},
        {"a task marked deleted", gone.REG_ID, 0, QStringLiteral("Record is marked deleted")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host().Answers().Clear();
        PickerChooses(c.rID);
        ASSERT_TRUE(page->onCommand(33062));
        EXPECT_EQ(Links(c.rID, Paula), c.links);
        // The page has to agree with the database: a row is there exactly when the link was
        // written.
        EXPECT_EQ(RowOf(c.rID) >= 0, c.links == 1);
        // The answers were cleared at the top of the round, so an empty text means that no message
        // came up.
        EXPECT_EQ(Host().Answers().LastText(), c.message);
    }
}

// ---- the Subtasks page --------------------------------------------------------------------

class Occurrences : public Pages
{
protected:
    // The days in date order whatever order the rows are in; use it where only the set of days
    // matters, and ListedDays() where the order is what is tested.
    std::vector<QString> Days() const
    {
        std::vector<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.push_back(Cell(r, OcRecDate));
        // Compared as dates because the text starts with the day: as text "01.01.2026" would come
        // before "30.12.2025".
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
            return QDate::fromString(a, QStringLiteral("dd.MM.yyyy")) < QDate::fromString(b, QStringLiteral("dd.MM.yyyy"));
        });
        return out;
    }
    // Clicks an arrow and tells whether the year field changed; false therefore means that the
    // step was refused.
    bool Step(CFrameView* page, const char* arrow)
    {
        const QString before = qobject_cast<QLineEdit*>(zq::win::dlgItem(page, 10127))->text();
        page->findChild<QToolButton*>(QString::fromLatin1(arrow))->click();
        return qobject_cast<QLineEdit*>(zq::win::dlgItem(page, 10127))->text() != before;
    }
    // Ties `task` to the rule's day `date` (a TASK_RECURRENCE row); 0 when written.
    int Tie(const s_Task& rule, const s_Task& task, const CTimestamp& date)
    {
        // Writes the row directly, without asking whether the rule meets the day and without
        // moving the due date. That lets a test tie a task to a day off the rule. REG_ID takes the
        // rule's registration ID, while TASK takes its task ID.
        s_TaskRecurrence tie;
        tie.REG_ID = rule.REG_ID;
        tie.DATE = date;
        tie.TASK = rule.ID;
        tie.TASK_OVERRIDE = task.ID;
        return Recurrences()->Add(Db(), &tie);
    }
    // The days as the page lists them, row by row.
    std::vector<QString> ListedDays() const
    {
        std::vector<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.push_back(Cell(r, OcRecDate));
        return out;
    }
    // The first row showing the day, counted from 0, or -1 when it is not listed. Look it up again
    // after a refresh, since rows can move.
    int RowOfDay(const QString& day) const
    {
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (Cell(r, OcRecDate) == day)
                return r;
        return -1;
    }
    // Double-clicks the cell of the row as the user does, in sight.
    void DoubleClick(int row, int column) { zq::test::DoubleClickCell(*grid, row, column); }
};

TEST_F(Occurrences, TheYearListsItsOccurrencesAndTheUpDownStaysWithinTheRule)
{
    // Five days across New Year: two fall in 2025 and three in 2026, so each year shows its own
    // part and there is one step between them.
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2025, 12, 30, 9, 0), CTimestamp(2026, 1, 3));
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Days(), (std::vector<QString> {QStringLiteral("30.12.2025"), QStringLiteral("31.12.2025")}));
    EXPECT_FALSE(Step(page, "yearDown")) << "before REC_START's year";
    ASSERT_TRUE(Step(page, "yearUp"));
    EXPECT_EQ(Days(), (std::vector<QString> {QStringLiteral("01.01.2026"), QStringLiteral("02.01.2026"),
                                             QStringLiteral("03.01.2026")}));
    EXPECT_FALSE(Step(page, "yearUp")) << "past REC_END's year";

    auto* ignore = qobject_cast<QCheckBox*>(zq::win::dlgItem(page, 10129));
    ASSERT_NE(ignore, nullptr);
    // Lists the rule without regard to the year, 2 + 3 = 5 days; the year field and its arrows
    // have nothing to choose then and are disabled.
    ignore->click();
    EXPECT_EQ(Days().size(), 5u);
    EXPECT_FALSE(zq::win::dlgItem(page, 10127)->isEnabled());
    EXPECT_FALSE(zq::win::dlgItem(page, 10128)->isEnabled());
    // The due occurrence (REC_START, the task's DATE) is green.
    EXPECT_EQ(CellOf(RowOfDay(QStringLiteral("30.12.2025")), OcRecDate)->backColor, Due);
    // An ordinary day stays white, so the green above marks the due one and not the whole list.
    EXPECT_EQ(CellOf(RowOfDay(QStringLiteral("31.12.2025")), OcRecDate)->backColor, White);
}

// In the window as it opens, every row shows its day whole, without
// scrolling: a plain occurrence fills no other cell.
TEST_F(Occurrences, AsTheWindowOpensEveryRowShowsItsDay)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 2, 9, 0), CTimestamp(2026, 3, 6));
    CFrameView* page = OpenSubtasks(rule.REG_ID, QSize());
    ASSERT_NE(page, nullptr);
    // Column widths and the viewport are measured below, so the layout has to have settled first.
    ASSERT_TRUE(zq::test::WaitForLayout(page->window()));
    ASSERT_EQ(grid->Data().RowCount(), 5);
    // The view's column (the grid's columns count the row numbers as 0).
    const int column = grid->Column(OcRecDate).position;
    ASSERT_GE(column, 0) << "the column is shown";
    // The right edge of the date column inside the viewport. Past the viewport's width the column
    // would be partly out of sight without scrolling.
    const int right = grid->columnViewportPosition(column) + grid->columnWidth(column);
    EXPECT_LE(right, grid->viewport()->width()) << "the window is " << page->window()->width() << " wide";
    for (int row = 0; row < grid->Data().RowCount(); ++row)
        EXPECT_LT(grid->fontMetrics().horizontalAdvance(Cell(row, OcRecDate)), grid->columnWidth(column))
            << Cell(row, OcRecDate).toStdString();
}

TEST_F(Occurrences, AYearOfRowsIsMadeAsReadAndSortsWhole)
{
    // 2026 is not a leap year, so a daily rule from 1 January to 31 December gives 365 rows.
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 1, 1, 9, 0), CTimestamp(2026, 12, 31));
    const s_Task tied = Store(QStringLiteral("tied"));
    ASSERT_EQ(Tie(rule, tied, CTimestamp(2026, 7, 14, 9, 0)), 0);
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    // 365 rows: the grid makes those it shows or is asked for.
    ASSERT_EQ(grid->Data().RowCount(), 365);
    EXPECT_NE(grid->RowSource(), nullptr);
    // Some rows have not been made yet. The tied task in July must be found by its registration ID
    // all the same, which the next check asks for.
    EXPECT_GT(grid->Data().PendingCount(), 0);
    EXPECT_EQ(grid->Data().FindRowByRegID(tied.REG_ID), RowOfDay(QStringLiteral("14.07.2026")));
    EXPECT_EQ(Cell(RowOfDay(QStringLiteral("14.07.2026")), OcSubject), QStringLiteral("tied"));

    // Sorting by the Rec. date, largest first, orders every row.
    grid->SortByColumn(grid->Column(OcRecDate).position + 1, true);
    // Sorting has to compare the cells of all rows, so none can be left unmade afterwards.
    EXPECT_EQ(grid->Data().PendingCount(), 0);
    EXPECT_EQ(Cell(0, OcRecDate), QStringLiteral("31.12.2026"));
    EXPECT_EQ(Cell(364, OcRecDate), QStringLiteral("01.01.2026"));
    // TextMatrix counts from 1 with the headings in row 0, so its row 365 is row 364 of the data.
    // Its column 0 is the row number, which follows the place in the list and not the record.
    EXPECT_EQ(grid->TextMatrix(365, grid->Column(OcRecDate).position + 1), QStringLiteral("01.01.2026"));
    EXPECT_EQ(grid->TextMatrix(365, 0), QStringLiteral("365"));
    // A refresh keeps the order and the current record.
    grid->SetCurRow(RowOfDay(QStringLiteral("14.07.2026")));
    ASSERT_TRUE(page->onCommand(33051));
    EXPECT_EQ(Cell(0, OcRecDate), QStringLiteral("31.12.2026"));
    EXPECT_EQ(grid->GetCurRow(), RowOfDay(QStringLiteral("14.07.2026")));
    EXPECT_EQ(Cell(grid->GetCurRow(), OcSubject), QStringLiteral("tied"));
}

TEST_F(Occurrences, ARuleWithoutEndRefusesEveryStep)
{
    // The empty timestamp leaves the rule without an end, so there is no last year to step
    // towards.
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp());
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Step(page, "yearUp"));
    EXPECT_FALSE(Step(page, "yearDown"));
}

TEST_F(Occurrences, AnOverrideOffTheRuleKeepsARowAndTheSubjectCellMakesOverrides)
{
    // Every second day from 1 to 9 March gives 1, 3, 5, 7 and 9; the stray task's 2 March makes
    // the sixth row.
    const s_Task rule = StoreRule(TASK_REC_DAILY, 2, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 9));
    // A task tied to 2 March, a day the rule (every second day) does not meet.
    const s_Task stray = Store(QStringLiteral("stray"));
    ASSERT_EQ(Tie(rule, stray, CTimestamp(2026, 3, 2, 9, 0)), 0);
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Days(), (std::vector<QString> {QStringLiteral("01.03.2026"), QStringLiteral("02.03.2026"),
                                             QStringLiteral("03.03.2026"), QStringLiteral("05.03.2026"),
                                             QStringLiteral("07.03.2026"), QStringLiteral("09.03.2026")}));
    const int strayRow = RowOfDay(QStringLiteral("02.03.2026"));
    EXPECT_EQ(CellOf(strayRow, OcRecDate)->backColor, NoOccurrence);
    EXPECT_EQ(Cell(strayRow, OcSubject), QStringLiteral("stray"));
    grid->SetCurRow(strayRow);
    // Neither moving the due date nor adding an existing task makes sense on a day the rule does
    // not meet, so both are disabled there; on 5 March, a plain occurrence, both are offered.
    EXPECT_FALSE(Enabled(page, 37030));
    EXPECT_FALSE(Enabled(page, 33062));
    const int plainRow = RowOfDay(QStringLiteral("05.03.2026"));
    grid->SetCurRow(plainRow);
    EXPECT_TRUE(Enabled(page, 37030));
    EXPECT_TRUE(Enabled(page, 33062));

    // The Subject cell of a plain occurrence makes its override task and opens it.
    zq::grid::s_GridCellChange change;
    // A data row counted from 0 and the view's own column number, not the place in the grid.
    change.row = plainRow;
    change.column = OcSubject;
    // The message carries a pointer to the local struct. That works because windowProc is called
    // directly and has returned before `change` goes out of scope.
    page->windowProc(zq::win::WM_GRID_CELLCHANGED, reinterpret_cast<zq::win::WPARAM>(&change), 0);
    // The stray task's tie and the new one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1").arg(rule.ID)), 2);
    const std::int64_t made = Count(QStringLiteral("SELECT n.REG_ID FROM TASK n JOIN TASK_RECURRENCE t ON t.TASK_OVERRIDE = n.ID "
                                                   "WHERE t.TASK = %1 AND n.ID <> %2")
                                        .arg(rule.ID)
                                        .arg(stray.ID));
    EXPECT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(made) != nullptr; }));
    // The override is made from the rule, so its row shows the rule's subject.
    EXPECT_TRUE(zq::test::WaitFor([&] { return Cell(RowOfDay(QStringLiteral("05.03.2026")), OcSubject) == rule.SUBJECT; }));
    // Still six: the new task fills the row of 5 March and does not add one.
    EXPECT_EQ(grid->Data().RowCount(), 6);
}

// A double click on an occurrence's row opens it, wherever on the row, as a
// double click opens a record in the other lists: a plain occurrence gets
// its task, which opens; an occurrence with its task opens that task.
TEST_F(Occurrences, ADoubleClickOnARowOpensItsOccurrence)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
    const s_Task tied = Store(QStringLiteral("tied"));
    ASSERT_EQ(Tie(rule, tied, CTimestamp(2026, 3, 2, 9, 0)), 0);
    UpdateCacheNow(Facade());
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(zq::test::WaitForLayout(page->window()));
    // Two plain occurrences and one with its task, clicked in the date and in the Subject cell, so
    // that the place on the row makes no difference.
    const struct {
        const char* day;  // as the row shows it, and as stored
        const char* stored;
        int column;
    } cases[] = {
        {"04.03.2026", "2026-03-04", OcRecDate}, {"05.03.2026", "2026-03-05", OcSubject},
        {"02.03.2026", "2026-03-02", OcRecDate}, {"02.03.2026", "2026-03-02", OcSubject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + (c.column == OcSubject ? " Subject" : " Rec. date"));
        const int row = RowOfDay(QString::fromLatin1(c.day));
        ASSERT_GE(row, 0);
        DoubleClick(row, c.column);
        // The stored date carries the rule's time of 09:00, so it is cut down to the day before it
        // is compared.
        const QString own = QStringLiteral("SELECT n.REG_ID FROM TASK n JOIN TASK_RECURRENCE t ON t.TASK_OVERRIDE = n.ID "
                                           "WHERE t.TASK = %1 AND CAST(t.\"DATE\" AS DATE) = '%2'")
                                .arg(rule.ID)
                                .arg(QLatin1String(c.stored));
        // A QPointer turns null when the window is destroyed, so it can still be asked after
        // close(), whether that deletes the window or merely hides it.
        QPointer<QWidget> opened;
        EXPECT_TRUE(zq::test::WaitFor([&] {
            const std::int64_t task = Count(own);
            opened = task > 0 ? Host().Services()->GetRecordWindow(task) : nullptr;
            return !opened.isNull();
        })) << "the occurrence's task opens";
        if (opened)
            opened->close();
        ASSERT_TRUE(zq::test::WaitFor([&] { return !opened || !opened->isVisible(); }));
        // The task's window was in front; the page has to be active again before the next double
        // click.
        page->window()->activateWindow();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT n.REG_ID FROM TASK n JOIN TASK_RECURRENCE t ON t.TASK_OVERRIDE = n.ID "
                                   "WHERE t.TASK = %1 AND CAST(t.\"DATE\" AS DATE) = '2026-03-02'")
                        .arg(rule.ID)),
              tied.REG_ID)
        << "the occurrence's own task is opened, no other made";
}

TEST_F(Occurrences, MovingTheDueDateAndRemovingAnOverride)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
    // Gives the rule a status other than 0, so that the later check can see moving the due date
    // set it back.
    Host().Execute("UPDATE TASK SET \"TYPE\" = 2 WHERE ID = " + std::to_string(rule.ID));
    const s_Task tied = Store(QStringLiteral("tied"));
    ASSERT_EQ(Tie(rule, tied, CTimestamp(2026, 3, 2, 9, 0)), 0);
    UpdateCacheNow(Facade());
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    grid->SetCurRow(RowOfDay(QStringLiteral("04.03.2026")));
    ASSERT_TRUE(page->onCommand(37030));
    const s_Task moved = Stored(rule.ID);
    // The day changes to 4 March and the time of 09:00 stays.
    EXPECT_EQ(Show(moved.DATE), Show(CTimestamp(2026, 3, 4, 9, 0)));
    EXPECT_EQ(moved.TYPE, 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return CellOf(RowOfDay(QStringLiteral("04.03.2026")), OcRecDate)->backColor == Due; }));
    zq::test::Screenshot(page->window(), QStringLiteral("tasks-pages-subtasks"));

    // Delete takes the override off the rule; the task stays.
    grid->SetCurRow(RowOfDay(QStringLiteral("02.03.2026")));
    AcceptDeleteDialog();
    ASSERT_TRUE(page->onCommand(33052));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1").arg(rule.ID)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK WHERE ID = %1").arg(tied.ID)), 1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Cell(RowOfDay(QStringLiteral("02.03.2026")), OcSubject).isEmpty(); }));
}

// The chosen task's row is gone (a colleague deleted it since the picker
// showed it): Add existing says so and ties nothing, not even a row without
// a task, which would hide the occurrence; the due date stays.
TEST_F(Occurrences, TyingATaskWhoseRowIsGoneTiesNothing)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
    const s_Task chosen = Store(QStringLiteral("chosen"));
    // Only the TASK row goes; its registration stays and the caches are not refreshed, so the
    // program may still believe in the task. The command has to find out from the database.
    Host().Execute("DELETE FROM TASK WHERE ID = " + std::to_string(chosen.ID));
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    Host().Answers().Clear();
    grid->SetCurRow(RowOfDay(QStringLiteral("01.03.2026")));
    PickerChooses(chosen.REG_ID);
    ASSERT_TRUE(page->onCommand(33062));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1").arg(rule.ID)), 0);
    // 1 March is the due occurrence, and tying a task to it would move the due date on. As nothing
    // was tied, it must stay.
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(rule.DATE));
    EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("This record no longer exists !"));
}

TEST_F(Occurrences, ARuleOfAnotherDatabaseKeepsItsDueDateAndOverrides)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    // The rule now belongs to another database: this user may not change it.
    Host().Execute("UPDATE REGISTRATION SET OWNER = OWNER + 1 WHERE ID = " + std::to_string(rule.REG_ID));
    // The page was opened while the rule could still be changed. The refreshed caches and the
    // search after them bring the new owner to a page that is already open.
    UpdateCacheNow(Facade());
    ASSERT_TRUE(page->onCommand(33051));
    const s_Task chosen = Store(QStringLiteral("chosen"));
    // Moving the due date and adding an existing task are both refused. The picker is set up for
    // both, though only the second is expected to use it.
    for (const int command : {37030, 33062}) {
        SCOPED_TRACE(command);
        Host().Answers().Clear();
        grid->SetCurRow(RowOfDay(QStringLiteral("03.03.2026")));
        PickerChooses(chosen.REG_ID);
        // True says that the page handled the command, not that it succeeded; the refusal is seen
        // in the message.
        ASSERT_TRUE(page->onCommand(command));
        EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("The record belongs to another database."));
    }
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(rule.DATE));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1").arg(rule.ID)), 0);
}

TEST_F(Occurrences, TyingATaskToTheDueOccurrenceAdvancesTheRule)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
    const s_Task chosen = Store(QStringLiteral("chosen"));
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    // 1 March is where the rule stands, so tying a task to it uses up the due occurrence and the
    // rule goes on to 2 March at the same time of day.
    grid->SetCurRow(RowOfDay(QStringLiteral("01.03.2026")));
    PickerChooses(chosen.REG_ID);
    ASSERT_TRUE(page->onCommand(33062));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1 AND TASK_OVERRIDE = %2 "
                                   "AND \"DATE\" = '2026-03-01 09:00:00'")
                        .arg(rule.ID)
                        .arg(chosen.ID)),
              1);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(CTimestamp(2026, 3, 2, 9, 0)));
    EXPECT_TRUE(zq::test::WaitFor([&] { return Cell(RowOfDay(QStringLiteral("01.03.2026")), OcSubject) == QStringLiteral("chosen"); }));
}

// The page lists its days in order, whichever of them have a task of their
// own: after one is opened, the due one completed and one tied on the page,
// as the changes leave it and read again; and where the page shows another
// year, a task of this year's day completed elsewhere adds no row.
TEST_F(Occurrences, TheDaysStayInOrderWhateverWasOpenedCompletedOrTied)
{
    // Thursdays from 17 December to 14 January, due on 17 December.
    s_Task rule = StoreRule(TASK_REC_WEEKLY, 1, CTimestamp(2026, 12, 17, 9, 0), CTimestamp(2027, 1, 14));
    // Bit 3 is Thursday, counting from Monday as bit 0. StoreRule is not given any weekdays, so
    // they are set here and the rule is stored again before the page opens.
    rule.REC_WEEK_DAYS = 1 << 3;
    ASSERT_EQ(Tasks()->Add(Db(), &rule, 1021, TASK_KIND_RECURRENT), 0);
    const s_Task chosen = Store(QStringLiteral("chosen"));
    UpdateCacheNow(Facade());
    CFrameView* page = OpenSubtasks(rule.REG_ID);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(zq::test::WaitForLayout(page->window()));
    const std::vector<QString> december {QStringLiteral("17.12.2026"), QStringLiteral("24.12.2026"), QStringLiteral("31.12.2026")};
    ASSERT_EQ(ListedDays(), december);
    // Compares the list twice: after pending events, as the change itself left it, and after a new
    // search. A row put in the wrong place by the change would be hidden by the search alone.
    const auto inOrder = [&](const char* after) {
        SCOPED_TRACE(after);
        zq::test::HandlePending();
        EXPECT_EQ(ListedDays(), december) << "as the change left the page";
        ASSERT_TRUE(page->onCommand(33051));
        EXPECT_EQ(ListedDays(), december) << "read again";
    };
    // The registration ID of the task tied to a day, which is what record windows and notices are
    // asked for by.
    const auto taskOfDay = [&](const char* stored) {
        return Count(QStringLiteral("SELECT n.REG_ID FROM TASK n JOIN TASK_RECURRENCE t ON t.TASK_OVERRIDE = n.ID "
                                    "WHERE t.TASK = %1 AND CAST(t.\"DATE\" AS DATE) = '%2'")
                         .arg(rule.ID)
                         .arg(QLatin1String(stored)));
    };

    // The next occurrence opened: it gets its task, the due date stays.
    DoubleClick(RowOfDay(QStringLiteral("24.12.2026")), OcRecDate);
    QPointer<QWidget> opened;
    ASSERT_TRUE(zq::test::WaitFor([&] {
        const std::int64_t task = taskOfDay("2026-12-24");
        opened = task > 0 ? Host().Services()->GetRecordWindow(task) : nullptr;
        return !opened.isNull();
    }));
    opened->close();
    ASSERT_TRUE(zq::test::WaitFor([&] { return !opened || !opened->isVisible(); }));
    // Opening an occurrence that is not due gives it a task but leaves the rule standing at 17
    // December.
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(CTimestamp(2026, 12, 17, 9, 0)));
    inOrder("24.12 opened");

    // The due one completed: the due date moves past 24.12, which has its
    // task already, to 31.12.
    grid->SetCurRow(RowOfDay(QStringLiteral("17.12.2026")));
    ASSERT_TRUE(page->onCommand(37026));
    // Completing the due occurrence gave it a task of its own, which carries the completion while
    // the rule goes on.
    EXPECT_GT(taskOfDay("2026-12-17"), 0);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(CTimestamp(2026, 12, 31, 9, 0)));
    inOrder("17.12 completed");

    // A task tied to 31.12, now the due one.
    grid->SetCurRow(RowOfDay(QStringLiteral("31.12.2026")));
    PickerChooses(chosen.REG_ID);
    ASSERT_TRUE(page->onCommand(33062));
    EXPECT_EQ(taskOfDay("2026-12-31"), chosen.REG_ID);
    // One week after 31 December. The due date is now in the next year while the page still shows
    // December, and the list must not follow it.
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(CTimestamp(2027, 1, 7, 9, 0)));
    inOrder("31.12 tied");

    // The next year shown; 24.12's task completed elsewhere.
    ASSERT_TRUE(Step(page, "yearUp"));
    // 14 January is the rule's last day and is still listed.
    const std::vector<QString> january {QStringLiteral("07.01.2027"), QStringLiteral("14.01.2027")};
    ASSERT_EQ(ListedDays(), january);
    // Looked up in the database, as the page no longer has a row for 24 December.
    const std::int64_t christmas = taskOfDay("2026-12-24");
    Host().Execute("UPDATE TASK SET \"TYPE\" = 1 WHERE REG_ID = " + std::to_string(christmas));
    UpdateCacheNow(Facade());
    Host().NotifyRecordChanged(christmas);
    zq::test::HandlePending();
    // The notice names an occurrence of this rule, but its day lies in 2026; the page showing 2027
    // must not take it in.
    EXPECT_EQ(ListedDays(), january);
}

} // namespace
