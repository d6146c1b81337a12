// The task manager (view 37027), opened by the edition's menu function, in a
// window of the host with zqTodo and zqAdmin on a scratch database: the bound
// search and the hidden finished tasks, the row limit, marks and colours,
// cells that open the task, change notices, Find by RID, new tasks,
// completing the selection, the view query.
#include "TaskTestSupport.h"

#include "moduletables/CDAOTabNote.h"

#include "core/AppMessageBox.h"
#include "host/HostContext.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <set>

using namespace zq::tasks::test;

namespace {

constexpr int ManagerView = 37027;
// Definition indexes of the manager's columns.
enum { ColCheck = 0, ColSubject = 3, ColDuration = 6, ColResponsible = 9, ColText = 11 };
constexpr int SubjectColumn = 1, TextColumn = 2;

class Manager : public TaskHost
{
protected:
    void SetUp() override
    {
        TaskHost::SetUp();
        if (const std::optional<int> rows = StoredGridMax())
            SetGridMax(*rows);
    }
    // The row limit stored before the manager opens; none: as a new profile has it.
    virtual std::optional<int> StoredGridMax() const { return 100; }

    void SetGridMax(int rows)
    {
        const QVariant value(rows);
        Host().Services()->SetOption(u"gridmax", &value);
    }

    // A task of kind 2 stored through the table object.
    s_Task Store(const QString& subject, int status = 0, const QString& text = QString(), int priority = 1)
    {
        s_Task t;
        t.SUBJECT = subject;
        t.TEXT = text;
        t.TYPE = status;
        t.PRIORITY = priority;
        t.DATE = TimestampNow();
        t.DURATION = 90;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
        return t;
    }

    // Opens the manager as the user does: the edition's menu function 37027.
    void Open()
    {
        ASSERT_EQ(Host().Services()->ExecuteFunction(nullptr, ManagerView, DYNPLACE_MENU, 0), 1);
        const int open = zq::host::Reg().views.FindOpenView(ManagerView);
        ASSERT_GE(open, 0);
        QWidget* window = zq::host::Reg().views.GetAt(open).hWnd;
        ASSERT_NE(window, nullptr);
        view = window->objectName() == QLatin1String("taskManager") ? window
                                                                     : window->findChild<QWidget*>(QStringLiteral("taskManager"));
        ASSERT_NE(view, nullptr);
        items = qobject_cast<CItemFormView*>(view);
        ASSERT_NE(items, nullptr);
        grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));
        ASSERT_NE(grid, nullptr);
    }

    void Search(const QString& text, int column = SubjectColumn)
    {
        auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 1706));
        auto* combo = qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017));
        auto* find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
        ASSERT_TRUE(edit && combo && find);
        edit->setText(text);
        ASSERT_TRUE(combo->SelectItem(column));
        find->click();
    }

    QString Cell(int row, int column) const
    {
        const int position = grid->Column(column).position;
        if (position < 0 || !grid->Data().IsValidCell(row, position))
            return {};
        return grid->Data().GetRow(row).cells[static_cast<std::size_t>(position)].text;
    }

    std::set<QString> Subjects() const
    {
        std::set<QString> out;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            out.insert(Cell(r, ColSubject));
        return out;
    }

    int RowOf(std::int64_t rID) const { return grid->Data().FindRowByRegID(rID); }

    // A click on a check cell, as the grid's own editing starts it.
    void ToggleCheck(int row)
    {
        grid->BeginEdit(row + 1, grid->Column(ColCheck).position + 1, false, grid->CtrlId(), zq::grid::EditByClick);
    }

    std::int64_t AdminAccountID()
    {
        const s_AUser user = Facade().m_tabAUser.Get(Db(), Facade().m_currentUserID);
        return Facade().RID2ID(user.ACCOUNT_RID, true);
    }

    QString RidOf(std::int64_t rID) { return Facade().m_tabRegistration.Get(Db(), rID).REG_ID; }

    QWidget* view = nullptr;
    CItemFormView* items = nullptr;
    CExtGrid* grid = nullptr;
};

TEST_F(Manager, SearchBindsTheTextAndHidesCompletedAndFailedTasks)
{
    Store(QStringLiteral("Open call"), 0, QStringLiteral("ring alpha"));
    Store(QStringLiteral("Done call"), TASK_STATUS_COMPLETED);
    Store(QStringLiteral("In work call"), 2);
    Store(QStringLiteral("Failed call"), TASK_STATUS_FAILED, QStringLiteral("100% lost"));
    Store(QStringLiteral("O'Brien visit"));
    Open();
    auto* hide = qobject_cast<QCheckBox*>(zq::win::dlgItem(view, 10136));
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->text(), QStringLiteral("&Hide completed and failed tasks"));
    const std::set<QString> calls = {QStringLiteral("Open call"), QStringLiteral("Done call"), QStringLiteral("In work call"),
                                     QStringLiteral("Failed call")};
    const struct {
        const char* name;
        QString typed;
        int column;
        bool hideFinished;
        std::set<QString> found;
    } cases[] = {
        {"subject", QStringLiteral("call"), SubjectColumn, false, calls},
        {"hidden finished", QStringLiteral("call"), SubjectColumn, true,
         {QStringLiteral("Open call"), QStringLiteral("In work call")}},
        {"text", QStringLiteral("alpha"), TextColumn, false, {QStringLiteral("Open call")}},
        {"% in the text as typed", QStringLiteral("0%"), TextColumn, false, {QStringLiteral("Failed call")}},
        {"finished one hidden by the text", QStringLiteral("lost"), TextColumn, false, {QStringLiteral("Failed call")}},
        {"quote is plain", QStringLiteral("'Bri"), SubjectColumn, false, {QStringLiteral("O'Brien visit")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hide->setChecked(c.hideFinished);
        Host().Answers().Clear();
        Search(c.typed, c.column);
        EXPECT_EQ(Subjects(), c.found);
        EXPECT_EQ(Host().Answers().Count(), 0);
    }
    // A click on the box searches again.
    Search(QStringLiteral("call"));
    EXPECT_EQ(Subjects(), calls);
    hide->click();
    EXPECT_EQ(Subjects(), (std::set<QString> {QStringLiteral("Open call"), QStringLiteral("In work call")}));

    // No match, or a text made to break out of the pattern: the list stays, nothing is harmed.
    for (const QString& typed : {QStringLiteral("nothing like it"), QStringLiteral("x'; DELETE FROM TASK; --")}) {
        Host().Answers().Clear();
        Search(typed);
        EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("No records found"));
        EXPECT_EQ(grid->Data().RowCount(), 2);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK")), 5);
}

TEST_F(Manager, GridmaxLimitsTheListToOneRowMoreAfterTheMessage)
{
    for (int i = 0; i < 150; ++i)
        Store(QStringLiteral("Bulk %1").arg(i));
    Open();
    Search(QStringLiteral("Bulk"));
    EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("More than 100 records found. Result is truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 101);
}

TEST_F(Manager, LongListsArriveWhileTheUserMarksAndSorts)
{
    // More tasks than the first page and fewer than gridmax: no message.
    constexpr int Many = 250;
    std::vector<std::int64_t> rIDs;
    for (int i = 0; i < Many; ++i)
        rIDs.push_back(Store(QStringLiteral("Bulk %1").arg(i, 3, 10, QLatin1Char('0'))).REG_ID);
    const QVariant limit(1000);
    Host().Services()->SetOption(u"gridmax", &limit);
    Open();
    Host().Answers().Clear();
    Search(QStringLiteral("Bulk"));
    ASSERT_LT(grid->Data().RowCount(), Many) << "the first page only";
    // A tick on a row of the first page and a sort, before the rest arrives.
    const std::int64_t marked = grid->Data().GetRow(0).rID;
    ToggleCheck(0);
    grid->SortByColumn(grid->Column(ColSubject).position + 1, true);  // descending
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == Many; }, 20000)) << grid->Data().RowCount();
    ASSERT_TRUE(zq::test::WaitFor([&] { return !grid->property("readingRows").toBool(); }));  // the last rows sorted in
    EXPECT_EQ(Cell(0, ColSubject), QStringLiteral("Bulk 249")) << "later rows sorted in";
    EXPECT_EQ(Cell(Many - 1, ColSubject), QStringLiteral("Bulk 000"));
    EXPECT_EQ(grid->Data().GetRow(RowOf(marked)).backColor, 0xFFA0A0u);
    EXPECT_EQ(Host().Answers().Count(), 0);
    // A search again keeps the ticks, also of a row it reads after the first page.
    const std::int64_t last = rIDs.back();
    ToggleCheck(RowOf(last));
    Search(QStringLiteral("Bulk"));
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == Many; }, 20000));
    for (const std::int64_t rID : {marked, last})
        EXPECT_EQ(grid->Data().GetRow(RowOf(rID)).backColor, 0xFFA0A0u) << rID;
}

class ManagerNewProfile : public Manager
{
protected:
    std::optional<int> StoredGridMax() const override { return std::nullopt; }
};

TEST_F(ManagerNewProfile, ListsEveryMatchUnasked)
{
    for (int i = 0; i < 3; ++i)
        Store(QStringLiteral("Three %1").arg(i));
    Open();
    Host().Answers().Clear();
    Search(QStringLiteral("Three"));
    EXPECT_EQ(Host().Answers().Count(), 0) << Host().Answers().LastText().toStdString();
    EXPECT_EQ(grid->Data().RowCount(), 3);
}

TEST_F(Manager, MarksColoursAndCellsThatOpenTheTask)
{
    const s_Task low = Store(QStringLiteral("Low one"), 0, QString(), 0);
    const s_Task high = Store(QStringLiteral("High one"), 0, QStringLiteral("the text"), 2);
    const s_Task odd = Store(QStringLiteral("Odd one"), 0, QString(), 1);
    Db().ExecuteSQL(QStringLiteral("UPDATE TASK SET PRIORITY = 7 WHERE ID = %1").arg(odd.ID));
    UpdateCacheNow(Facade());
    Open();
    Search(QStringLiteral("one"));
    ASSERT_EQ(grid->Data().RowCount(), 3);
    s_DynServices* s = Host().Services();
    const struct {
        std::int64_t rID;
        zq::win::COLORREF text;
    } colours[] = {{low.REG_ID, static_cast<zq::win::COLORREF>(s->GetOptionInt(u"taskpriocolorlow"))},
                   {high.REG_ID, static_cast<zq::win::COLORREF>(s->GetOptionInt(u"taskpriocolorhigh"))},
                   {odd.REG_ID, 0xC8C8C8}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.rID);
        EXPECT_EQ(grid->Data().GetRow(RowOf(c.rID)).foreColor, c.text);
        EXPECT_EQ(grid->Data().GetRow(RowOf(c.rID)).backColor, 0xFFFFFFu);
    }
    EXPECT_EQ(Cell(RowOf(high.REG_ID), ColDuration), QStringLiteral("90 minutes"));

    // A tick paints the row light blue; untick restores it.
    ToggleCheck(RowOf(high.REG_ID));
    EXPECT_EQ(grid->Data().GetRow(RowOf(high.REG_ID)).backColor, 0xFFA0A0u);
    std::vector<std::int64_t> selected;
    items->GetSelectedRIDs(selected);
    EXPECT_EQ(selected, std::vector<std::int64_t> {high.REG_ID});
    // Marks survive a search that finds the row again, and the change notices.
    Search(QStringLiteral("one"));
    EXPECT_EQ(grid->Data().GetRow(RowOf(high.REG_ID)).backColor, 0xFFA0A0u);
    Host().NotifyRecordChanged(high.REG_ID);
    EXPECT_EQ(grid->Data().GetRow(RowOf(high.REG_ID)).backColor, 0xFFA0A0u);
    ToggleCheck(RowOf(high.REG_ID));
    EXPECT_EQ(grid->Data().GetRow(RowOf(high.REG_ID)).backColor, 0xFFFFFFu);

    // Editing Subject or Text opens the task; the cell stays as it was.
    for (const int column : {ColSubject, ColText}) {
        SCOPED_TRACE(column);
        const int row = RowOf(high.REG_ID);
        const QString before = Cell(row, column);
        grid->BeginEdit(row + 1, grid->Column(column).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
        QWidget* record = nullptr;
        ASSERT_TRUE(zq::test::WaitFor([&] { return (record = s->GetRecordWindow(high.REG_ID)) != nullptr; }));
        EXPECT_EQ(Cell(row, column), before);
        EXPECT_EQ(grid->Editor(), nullptr);
        record->close();
        ASSERT_TRUE(zq::test::WaitFor([&] { return s->GetRecordWindow(high.REG_ID) == nullptr; }));
    }
}

TEST_F(Manager, FollowsChangesAndFindsTasksByRid)
{
    const s_Task a = Store(QStringLiteral("Alpha"));
    const s_Task b = Store(QStringLiteral("Beta"));
    const s_Task other = Store(QStringLiteral("Not searched"));
    Open();
    Search(QStringLiteral("Alpha"));
    ASSERT_EQ(grid->Data().RowCount(), 1);

    // Completed elsewhere: the row stays, struck through.
    Db().ExecuteSQL(QStringLiteral("UPDATE TASK SET \"TYPE\" = 1 WHERE ID = %1").arg(a.ID));
    UpdateCacheNow(Facade());
    Host().NotifyRecordChanged(a.REG_ID);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(grid->Data().GetRow(0).fontStyle, zq::grid::CellStrike);

    // A change of a task not listed adds nothing.
    Host().NotifyRecordChanged(b.REG_ID);
    EXPECT_EQ(grid->Data().RowCount(), 1);

    // Find: a RID of a note or an account does nothing; a task's RID lists and selects it.
    CDAOTabNote* notes = Host().Table<CDAOTabNote>(103);
    ASSERT_NE(notes, nullptr);
    s_Note note;
    note.SUBJECT = QStringLiteral("Alpha note");
    note.DATE = TimestampNow();
    ASSERT_EQ(notes->Add(Db(), &note, 1021, 1), 0);
    UpdateCacheNow(Facade());
    EXPECT_EQ(items->Find(1, RidOf(note.REG_ID)), 0);
    EXPECT_EQ(items->Find(1, RidOf(Count(QStringLiteral("SELECT MIN(REG_ID) FROM ACCOUNT")))), 0);
    EXPECT_EQ(items->Find(1, QStringLiteral("not a rid")), 0);
    EXPECT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(items->Find(1, RidOf(other.REG_ID)), 1);
    ASSERT_EQ(grid->Data().RowCount(), 2);
    EXPECT_EQ(grid->GetCurRow(), RowOf(other.REG_ID));

    // The host's view query: table 35, the selection.
    s_DynViewState state {};
    ZqIDList rIDs;
    EXPECT_EQ(zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(view), zq::win::WM_VIEW_QUERY,
                               reinterpret_cast<zq::win::WPARAM>(&state), reinterpret_cast<zq::win::LPARAM>(&rIDs)),
              1);
    EXPECT_EQ(state.table, 35);
    EXPECT_EQ(state.selCount, 1);
    ASSERT_EQ(rIDs.size(), 1u);
    EXPECT_EQ(rIDs[0], other.REG_ID);

    // Hidden rows leave the list; a task deleted elsewhere leaves it too.
    ASSERT_TRUE(items->onCommand(33074));
    EXPECT_EQ(grid->Data().RowCount(), 1);
    Db().ExecuteSQL(QStringLiteral("DELETE FROM TASK WHERE ID = %1").arg(a.ID));
    UpdateCacheNow(Facade());
    Host().NotifyRecordChanged(a.REG_ID);
    EXPECT_EQ(grid->Data().RowCount(), 0);
}

TEST_F(Manager, NewTasksAndCompletingTheSelection)
{
    const s_Task one = Store(QStringLiteral("First job"));
    const s_Task two = Store(QStringLiteral("Second job"));
    Open();
    Search(QStringLiteral("job"));
    ASSERT_EQ(grid->Data().RowCount(), 2);

    // "&Complete" on the marked rows.
    ToggleCheck(RowOf(one.REG_ID));
    ToggleCheck(RowOf(two.REG_ID));
    ASSERT_TRUE(items->onCommand(37026));
    for (const s_Task& t : {one, two}) {
        SCOPED_TRACE(t.ID);
        EXPECT_EQ(Stored(t.ID).TYPE, TASK_STATUS_COMPLETED);
        EXPECT_TRUE(zq::test::WaitFor([&] { return grid->Data().GetRow(RowOf(t.REG_ID)).fontStyle == zq::grid::CellStrike; }));
    }

    // "&Task" and "&Recurrent task": the user's account is responsible, the task is listed and opened.
    const std::int64_t account = AdminAccountID();
    ASSERT_GT(account, 0);
    for (const auto& [command, kind] : {std::pair {37022u, TASK_KIND_TASK}, std::pair {37023u, TASK_KIND_RECURRENT}}) {
        SCOPED_TRACE(kind);
        const std::int64_t before = Count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TASK"));
        ASSERT_TRUE(items->onCommand(command));
        const std::int64_t id = Count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM TASK"));
        ASSERT_GT(id, before);
        const s_Task made = Stored(id);
        EXPECT_EQ(made.RESPONSIBLE, account);
        const s_Registration reg = Facade().m_tabRegistration.Get(Db(), made.REG_ID);
        EXPECT_EQ(reg.OTYPE, kind);
        EXPECT_GE(RowOf(made.REG_ID), 0);
        EXPECT_EQ(grid->GetCurRow(), RowOf(made.REG_ID));
        QWidget* record = nullptr;
        ASSERT_TRUE(zq::test::WaitFor([&] { return (record = Host().Services()->GetRecordWindow(made.REG_ID)) != nullptr; }));
        record->close();
        ASSERT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(made.REG_ID) == nullptr; }));
    }
}

TEST_F(Manager, Screenshot)
{
    Store(QStringLiteral("Prepare the offer"), 0, QStringLiteral("Prices and delivery dates"), 2);
    Store(QStringLiteral("Call the supplier"), 2, QStringLiteral("Ask for the new catalogue"), 1);
    Store(QStringLiteral("Send the invoice"), TASK_STATUS_COMPLETED, QStringLiteral("March invoice"), 1);
    Store(QStringLiteral("Book the meeting room"), 0, QString(), 0);
    Open();
    Search(QString());
    ASSERT_EQ(grid->Data().RowCount(), 4);
    ToggleCheck(1);
    grid->SetCurRow(3);  // the current row is drawn in the highlight colour
    QWidget* window = view->window();
    window->resize(1100, 360);
    window->show();
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->isVisible(); }));
    const QString shot = zq::test::Screenshot(window, QStringLiteral("tasks-manager"));
    ASSERT_FALSE(shot.isEmpty());
    // The picture shows the four tasks, the ticked second one light blue (0xFFA0A0).
    EXPECT_EQ(grid->Data().RowCount(), 4);
    const QRect ticked = grid->CellRect(2, grid->Column(ColDuration).position + 1);
    EXPECT_EQ(zq::test::ShotColor(shot, window, grid, QPoint(ticked.right() - 3, ticked.center().y())),
              QColor(160, 160, 255));
}

} // namespace
