// Every write of the tasks module on a record the user may not change: the
// task forms' save and owner boxes, the Tasks page of an account (new task,
// linking, removing, dropping, completing) and the Subtasks page of a
// recurrent task (removing an override, tying a task, moving the due date,
// completing and making an occurrence's task) and the manager's Complete,
// each tried on a record that
// is writable, in the user's group, locked, another user's, another group's,
// marked deleted or gone (tests/support/RefusalTable.h). A new task is the
// user's own, and so is its link: the page files it under a locked or another
// user's record too.
#include "TaskTestSupport.h"

#include "tests/support/RecordGoneOnce.h"
#include "tests/support/RefusalTable.h"

#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

using namespace zq::tasks::test;
using zq::test::RefusalTexts;
using zq::test::WriteAttempt;
using zq::test::WritePath;

namespace {

constexpr int TasksPage = 37006, SubtasksPage = 37028;
constexpr int Subject = 10119, ResponsibleOwner = 10139, SimpleSubject = 1178;
constexpr int CmdNewTask = 37022, CmdComplete = 37026, CmdMoveDue = 37030, CmdAddExisting = 33062;
constexpr int OcSubject = 3, OcRecDate = 8;
// A third user whose account tasks are handed to by the owner boxes.
constexpr std::int64_t Handed = 74050, HandedAccount = 74051;

// Completing through the module's exports: which right is missing and whose record it is.
constexpr RefusalTexts Exports {zq::test::AccessRefusals.locked, zq::test::AccessRefusals.otherOwner,
                                "Record is marked deleted", "This record no longer exists !"};

class TaskRefusals : public TaskHost
{
protected:
    QStringList Modules() const override { return {QStringLiteral("zqTodo"), QStringLiteral("zqContacts")}; }
    void Seed(zq::fb::FbSession& s) override
    {
        zq::test::SeedStranger(s);
        zq::test::SeedHandedUser(s, Handed, HandedAccount);
    }
    void SetUp() override
    {
        TaskHost::SetUp();
        const QVariant rows(100);
        Host().Services()->SetOption(u"gridmax", &rows);
    }

    // A person account of the first user.
    std::int64_t NewAccount()
    {
        const std::int64_t rID = ++m_next;
        zq::test::AddOwnAccount(Host(), rID, "Account " + std::to_string(rID));
        return rID;
    }
    s_Task NewTask(int kind = TASK_KIND_TASK, std::int64_t responsible = 0)
    {
        s_Task t;
        t.SUBJECT = QStringLiteral("Task");
        t.PRIORITY = 1;
        t.DATE = CTimestamp(2026, 5, 4, 10, 0);
        t.DURATION = 60;
        t.RESPONSIBLE = responsible;
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, kind), 0);
        UpdateCacheNow(Facade());
        return t;
    }
    s_Task NewRule()
    {
        s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 1, 9, 0), CTimestamp(2026, 3, 5));
        UpdateCacheNow(Facade());
        return rule;
    }
    void Link(std::int64_t task, std::int64_t parent) { zq::test::LinkRecords(Host(), task, parent, 3501); }
    void Tie(const s_Task& rule, const s_Task& task, const CTimestamp& day)
    {
        s_TaskRecurrence tie;
        tie.REG_ID = rule.REG_ID;
        tie.DATE = day;
        tie.TASK = rule.ID;
        tie.TASK_OVERRIDE = task.ID;
        EXPECT_EQ(Recurrences()->Add(Db(), &tie), 0);
        UpdateCacheNow(Facade());
    }

    CRecordFormView* OpenForm(std::int64_t rID, const char* name)
    {
        return zq::test::OpenRecordView<CRecordFormView>(Host(), rID, QString::fromLatin1(name));
    }
    // A new task's form with a change typed into `control`, and its save.
    WriteAttempt SaveNewTask(int kind, const char* name, int control)
    {
        const s_Task task = NewTask(kind);
        return zq::test::SaveAttempt(OpenForm(task.REG_ID, name), task.REG_ID, control);
    }
    CFrameView* OpenPage(std::int64_t rID, int pageID, const char* name)
    {
        page = zq::test::OpenRecordView<CFrameView>(Host(), rID, QString::fromLatin1(name), pageID);
        grid = page ? qobject_cast<CExtGrid*>(zq::win::dlgItem(page, 10000)) : nullptr;
        return grid ? page : nullptr;
    }
    // A new account's Tasks page with a new task linked to it and current:
    // {account, task}, {0, 0} when the page does not list it.
    std::pair<std::int64_t, std::int64_t> PageWithTask()
    {
        const std::int64_t account = NewAccount();
        const s_Task task = NewTask();
        Link(task.REG_ID, account);
        if (!OpenPage(account, TasksPage, "taskChildView") || !SetCurRow(grid->Data().FindRowByRegID(task.REG_ID)))
            return {0, 0};
        return {account, task.REG_ID};
    }
    // A new recurrent task (daily, 1 to 5 March) on its Subtasks page, the
    // occurrence of the day current; with `tied`, a new task tied to the
    // occurrence of 2 March first. Its rID, 0 when the day is not listed.
    std::int64_t SubtasksAt(const char* day, std::int64_t* tied = nullptr)
    {
        const s_Task rule = NewRule();
        if (tied) {
            const s_Task task = NewTask();
            Tie(rule, task, CTimestamp(2026, 3, 2, 9, 0));
            *tied = task.REG_ID;
        }
        if (!OpenPage(rule.REG_ID, SubtasksPage, "recChildView") || !SetCurRow(RowOfDay(QString::fromLatin1(day))))
            return 0;
        return rule.REG_ID;
    }
    bool SetCurRow(int row)
    {
        if (row < 0)
            return false;
        grid->SetCurRow(row);
        return true;
    }
    // The command on the page, tried on `target` (0: not prepared).
    WriteAttempt OnPage(std::int64_t target, int command)
    {
        return WriteAttempt {target, [this, command] { page->onCommand(command); }};
    }
    int RowOfDay(const QString& day) const
    {
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            if (grid->TextMatrix(r + 1, grid->Column(OcRecDate).position + 1) == day)
                return r;
        return -1;
    }
    // The task manager with the task found by a subject of its own, current.
    CItemFormView* ManagerListing(s_Task task)
    {
        task.SUBJECT = QStringLiteral("Managed %1").arg(task.ID);
        Host().Execute("UPDATE TASK SET SUBJECT = '" + task.SUBJECT.toStdString() + "' WHERE ID = "
                       + std::to_string(task.ID));
        return zq::tasks::test::ManagerWith(Host(), task, &grid);
    }
    void Choose(std::int64_t rID) { dialogs.Choose(rID); }
    // Drops the task's RID block on the page's grid as a drag from another list does.
    void Drop(std::int64_t task) { zq::test::DropRecord(*grid, Facade().m_tabRegistration.Get(Db(), task).REG_ID, 35); }

    zq::test::RecordDialogAnswers dialogs;
    CFrameView* page = nullptr;
    CExtGrid* grid = nullptr;
    std::int64_t m_next = 7400000;
};

// A task removed from an account the user may change, the task being
// another user's: one the user may change through the group they share
// leaves the account, its responsible and supervisor naming the account
// cleared; one he may not change stays linked and named, and he is told.
TEST_F(TaskRefusals, RemovingAnotherUsersTaskFromOnesOwnAccount)
{
    struct Case {
        const char* name;
        zq::test::RecordCase task;
        bool removed;
    };
    const Case cases[] = {
        {"in the group the two share", zq::test::RecordCase::GroupMember, true},
        {"another user's alone", zq::test::RecordCase::OtherUser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t account = NewAccount();
        const std::int64_t accountID = Facade().rID2ID(account, true);
        s_Task task = NewTask(TASK_KIND_TASK, accountID);
        task.SUPERVISOR = accountID;
        ASSERT_EQ(Tasks()->Add(Db(), &task, 1021, 0), 0);
        Link(task.REG_ID, account);
        zq::test::MakeRecordCase(Host(), task.REG_ID, c.task);
        ASSERT_TRUE(OpenPage(account, TasksPage, "taskChildView"));
        ASSERT_TRUE(SetCurRow(grid->Data().FindRowByRegID(task.REG_ID)));
        Choose(0);
        Host().Answers().Clear();

        page->onCommand(zq::frames::CmdDelete);
        const s_Task stored = Stored(task.ID);
        const std::int64_t named = c.removed ? 0 : accountID;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2")
                            .arg(task.REG_ID)
                            .arg(account)),
                  c.removed ? 0 : 1);
        EXPECT_EQ(stored.RESPONSIBLE, named);
        EXPECT_EQ(stored.SUPERVISOR, named);
        EXPECT_EQ(zq::test::ShownTexts(Host()).contains(QStringLiteral(
                      "ERROR: Access denied. You may not change this record. It is owned by the user STRANGER; you are "
                      "neither its owner nor a member of its group.")),
                  !c.removed)
            << zq::test::ShownTexts(Host()).toStdString();
        zq::test::CloseRecordWindows(Host());
    }
}

TEST_F(TaskRefusals, EveryWriteRefusesARecordTheUserMayNotChange)
{
    using zq::test::AccessRefusals;
    using zq::test::BatchRefusals;
    using zq::test::RemovalRefusals;
    // The writes that touch two records are tried on each: `first` the
    // first one the row names, else the other.
    const auto linkExisting = [&](bool first) {
        const std::int64_t account = NewAccount();
        const s_Task task = NewTask();
        const bool open = OpenPage(account, TasksPage, "taskChildView");
        Choose(task.REG_ID);
        return OnPage(!open ? 0 : first ? task.REG_ID : account, CmdAddExisting);
    };
    const auto removeFromRecord = [&](bool first) {
        const auto [account, task] = PageWithTask();
        Choose(0);
        return OnPage(!task ? 0 : first ? task : account, zq::frames::CmdDelete);
    };
    const auto removeOverride = [&](bool first) {
        std::int64_t tied = 0;
        const std::int64_t rule = SubtasksAt("02.03.2026", &tied);
        Choose(0);
        return OnPage(!rule ? 0 : first ? rule : tied, zq::frames::CmdDelete);
    };
    const auto tieTask = [&](bool first) {
        const s_Task chosen = NewTask();
        const std::int64_t rule = SubtasksAt("03.03.2026");
        Choose(chosen.REG_ID);
        return OnPage(!rule ? 0 : first ? rule : chosen.REG_ID, CmdAddExisting);
    };
    const std::vector<WritePath> paths = {
        {"save the task form", zq::test::FormSaveRefusals, [&] { return SaveNewTask(TASK_KIND_TASK, "taskForm", Subject); }},
        {"save the simple task form", zq::test::FormSaveRefusals,
         [&] { return SaveNewTask(TASK_KIND_SIMPLE, "simpleTaskForm", SimpleSubject); }},
        {"tick the responsible's owner box", zq::test::OwnerBoxRefusals,
         [&] {
             const s_Task task = NewTask(TASK_KIND_TASK, HandedAccount + 500000);
             return zq::test::OwnerBoxAttempt(OpenForm(task.REG_ID, "taskForm"), task.REG_ID, ResponsibleOwner);
         }},
        {"new task for the record (its page)", zq::test::NewLinkedRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             return OnPage(OpenPage(account, TasksPage, "taskChildView") ? account : 0, CmdNewTask);
         }},
        {"link an existing task (the task)", AccessRefusals, [&] { return linkExisting(true); }},
        {"link an existing task (the record)", AccessRefusals, [&] { return linkExisting(false); }},
        {"remove a task from the record (the task)", BatchRefusals, [&] { return removeFromRecord(true); }},
        {"remove a task from the record (the record)", RemovalRefusals, [&] { return removeFromRecord(false); }},
        {"drop a task on the record's page", AccessRefusals,
         [&] {
             const std::int64_t account = NewAccount();
             const s_Task task = NewTask();
             const bool open = OpenPage(account, TasksPage, "taskChildView");
             Choose(0);
             return WriteAttempt {open ? account : 0, [&, task] { Drop(task.REG_ID); }};
         }},
        {"complete a task on the page", Exports,
         [&] {
             const auto [account, task] = PageWithTask();
             return OnPage(task, CmdComplete);
         }},
        {"complete a task in the manager", Exports,
         [&] {
             const s_Task task = NewTask();
             CItemFormView* manager = ManagerListing(task);
             return WriteAttempt {manager ? task.REG_ID : 0, [manager] { manager->onCommand(CmdComplete); }};
         }},
        {"remove an override (the recurrent task)", RemovalRefusals, [&] { return removeOverride(true); }},
        {"remove an override (the override)", BatchRefusals, [&] { return removeOverride(false); }},
        {"tie a task to an occurrence (the recurrent task)", AccessRefusals, [&] { return tieTask(true); }},
        {"tie a task to an occurrence (the task)", AccessRefusals, [&] { return tieTask(false); }},
        {"move the due date", AccessRefusals, [&] { return OnPage(SubtasksAt("04.03.2026"), CmdMoveDue); }},
        {"complete an occurrence", Exports, [&] { return OnPage(SubtasksAt("03.03.2026"), CmdComplete); }},
        {"complete an occurrence's own task", Exports,
         [&] {
             std::int64_t tied = 0;
             return OnPage(SubtasksAt("02.03.2026", &tied) ? tied : 0, CmdComplete);
         }},
        {"make an occurrence's task from its subject", Exports,
         [&] {
             const std::int64_t rule = SubtasksAt("05.03.2026");
             const int row = rule ? RowOfDay(QStringLiteral("05.03.2026")) : -1;
             return WriteAttempt {rule, [&, row] {
                                      zq::grid::s_GridCellChange change;
                                      change.row = row;
                                      change.column = OcSubject;
                                      page->windowProc(zq::win::WM_GRID_CELLCHANGED,
                                                       reinterpret_cast<zq::win::WPARAM>(&change), 0);
                                  }};
         }},
    };
    zq::test::RunRefusalTable(Host(), paths, [&] { zq::test::CloseRecordWindows(Host()); });
}

// A task a colleague removes, met by a command of the module: said gone
// once; the task's window, open meanwhile, is told of the removal later and
// says nothing more. The forms' saves and the tie meet it after their look
// at the record, as when his removal comes in between.
TEST_F(TaskRefusals, ACommandThatMeetsARemovedTaskSaysSoOnce)
{
    // A new task and its own window.
    const auto withWindow = [&] {
        const s_Task task = NewTask();
        return OpenForm(task.REG_ID, "taskForm") ? task : s_Task {};
    };
    const std::vector<zq::test::GoneCommand> commands = {
        {"complete a task in the manager",
         [&] {
             const s_Task task = withWindow();
             CItemFormView* manager = task.ID ? ManagerListing(task) : nullptr;
             return WriteAttempt {manager ? task.REG_ID : 0, [manager] { manager->onCommand(CmdComplete); }};
         }},
        {"complete an occurrence in the recurrent task's window",
         [&] { return OnPage(SubtasksAt("03.03.2026"), CmdComplete); }},
        {"save the task form", [&] { return SaveNewTask(TASK_KIND_TASK, "taskForm", Subject); }, true},
        {"save the simple task form",
         [&] { return SaveNewTask(TASK_KIND_SIMPLE, "simpleTaskForm", SimpleSubject); }, true},
        {"tie the task to an occurrence",
         [&] {
             const s_Task chosen = withWindow();
             const std::int64_t rule = chosen.ID ? SubtasksAt("03.03.2026") : 0;
             Choose(chosen.REG_ID);
             return OnPage(rule ? chosen.REG_ID : 0, CmdAddExisting);
         },
         true},
    };
    zq::test::RunGoneOnceTable(Host(), commands, [&] { zq::test::CloseRecordWindows(Host()); });
}

} // namespace
