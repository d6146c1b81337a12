// The diary views' shared commands on the real host: what an update query
// enables, a new task at the selected cell, and completing notes,
// opportunities and tasks (the tasks through zqTodo's export).
#include "DiaryTestSupport.h"

#include "modules/diary/DiaryCommand.h"

#include "tests/support/RecordWindows.h"
#include "tests/support/RefusalTable.h"

#include "platform/qtlayer/WindowMessages.h"

#include <QWidget>

namespace zq::diary::test {
namespace {

CTimestamp At(int day, int hour = 0, int minute = 0) { return CTimestamp(2024, 3, day, hour, minute); }

// The view: it keeps the records the tasks module tells it to show.
class ViewWindow : public QWidget, public zq::win::MsgTarget
{
public:
    using QWidget::QWidget;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override
    {
        if (msg == zq::win::WM_VIEW_SHOWRECORD)
            shown.push_back(zq::win::showRecordRID(wParam, lParam));
        return 0;
    }
    std::vector<std::int64_t> shown;
};

class DiaryCommands : public DiaryHost
{
protected:
    // Another user and his group, for the refusal table.
    void Seed(zq::fb::FbSession& s) override { zq::test::SeedStranger(s); }
    void SetUp() override
    {
        DiaryHost::SetUp();
        frame = std::make_unique<QWidget>();
        view = new ViewWindow(frame.get());
    }
    void TearDown() override
    {
        frame.reset();
        DiaryHost::TearDown();
    }
    // The update query's answer: -1 not ours, else 0 disabled / 1 enabled.
    int Query(CDiaryBase& diary, std::int64_t rID, unsigned command)
    {
        s_DiarySegment current;
        current.rID = rID;
        zq::win::CmdState state;
        state.enabled = true;
        const CTimestamp cell = At(11, 9);
        if (!OnDiaryCommand(&diary, &current, &cell, 43001, view, command, &state))
            return -1;
        return state.enabled ? 1 : 0;
    }
    int Run(CDiaryBase& diary, std::int64_t rID, unsigned command, CTimestamp cell = At(11, 9))
    {
        s_DiarySegment current;
        current.rID = rID;
        return OnDiaryCommand(&diary, &current, &cell, 43001, view, command, nullptr);
    }
    std::int64_t Set0(const char* table, std::int64_t rID)
    {
        return Scalar(QStringLiteral("SELECT COALESCE(SET0, -1) FROM %1 WHERE REG_ID = %2").arg(QLatin1String(table)).arg(rID));
    }

    std::unique_ptr<QWidget> frame;
    ViewWindow* view = nullptr;
};

TEST_F(DiaryCommands, UpdateQueriesFollowTheSelection)
{
    const std::int64_t note = StoreNote(QStringLiteral("note"), At(11, 9), Person);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);
    struct Case {
        unsigned command;
        int empty, selected;
    };
    const Case cases[] = {
        {CmdNew, 1, 1},         {CmdDelete, 0, 1},       {CmdOpen, 0, 1},
        {CmdShares, 0, 1},      {CmdTranslations, 0, 1}, {CmdRecordDetails, 0, 1},
        {CmdNewTask, 1, 1},     {CmdNewRecurrentTask, 1, 1}, {CmdComplete, 0, 1},
        {33056, -1, -1},        {37027, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Query(diary, 0, c.command), c.empty) << c.command;
        EXPECT_EQ(Query(diary, note, c.command), c.selected) << c.command;
    }
    // Any other combination does nothing.
    EXPECT_EQ(OnDiaryCommand(&diary, nullptr, nullptr, 0, view, 12345, nullptr), 0);
}

TEST_F(DiaryCommands, TaskFromACellIsTheUsersAtTheCellTimeAndOpens)
{
    std::int64_t accountID = 0, accountRID = 0;
    CurrentUserAccount(&accountID, &accountRID);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds | DIARY_ME)), 1);
    const std::int64_t before = Scalar(QStringLiteral("SELECT COUNT(*) FROM TASK"));
    EXPECT_EQ(Run(diary, 0, CmdNewTask, At(11, 14, 30)), 1);
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TASK")), before + 1);
    const std::int64_t rID = Scalar(QStringLiteral("SELECT MAX(REG_ID) FROM TASK"));
    const s_Task task = Tasks()->Get(Db(), Facade().rID2ID(rID, false));
    EXPECT_EQ(task.RESPONSIBLE, accountID);
    EXPECT_EQ(Show(task.DATE), "11.03.2024 14:30:00");
    EXPECT_EQ(Reg(rID).OTYPE, TASK_KIND_TASK);
    // Its record window opens (the tasks module's task form).
    EXPECT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(rID) != nullptr; }));
    EXPECT_FALSE(Host().Logged(QStringLiteral("record %1 not opened").arg(rID)));
    // The view hears of the new task and shows it.
    EXPECT_EQ(diary.OnRecordChanged(Reg(rID)), 1);
    EXPECT_NE(diary.FindItem(rID), nullptr);
}

TEST_F(DiaryCommands, CompletingNotesAndOpportunities)
{
    const std::int64_t failed = StoreNote(QStringLiteral("failed"), At(11, 9), Person, 2 | 8);
    const std::int64_t deal = StoreDeal(QStringLiteral("deal"), At(11, 9), Person, Other, 0);
    const std::int64_t flagged = StoreDeal(QStringLiteral("flagged"), At(11, 9), Person, Other, 4);
    const std::int64_t locked = StoreNote(QStringLiteral("locked"), At(11, 10), Person, 2);
    ASSERT_EQ(Set0("OPPORTUNITY", deal), -1) << "the writer stores SET0 0 as NULL";
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);

    struct Case {
        const char* what;
        const char* table;
        std::int64_t rID;
        std::int64_t set0;
    };
    const Case cases[] = {
        {"a failed reminder becomes completed, not failed", "NOTE", failed, 2 | 4},
        {"an opportunity with NULL SET0", "OPPORTUNITY", deal, 1},
        {"other bits stay", "OPPORTUNITY", flagged, 4 | 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(diary, c.rID, CmdComplete), 1) << c.what;
        EXPECT_EQ(Set0(c.table, c.rID), c.set0) << c.what;
        EXPECT_EQ(diary.OnRecordChanged(Reg(c.rID)), 1) << c.what;
        EXPECT_EQ(diary.IsItemDone(c.rID), 1) << c.what;
    }
    EXPECT_EQ(Host().Answers().Count(), 0);

    // Without the right to change it nothing is written, and the user is told.
    Host().Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(locked));
    EXPECT_EQ(Run(diary, locked, CmdComplete), 1);
    EXPECT_EQ(Set0("NOTE", locked), 2);
    EXPECT_TRUE(Host().Answers().LastText().startsWith(QStringLiteral("The record is locked. It is owned by the user ")))
        << Host().Answers().LastText().toStdString();
}

TEST_F(DiaryCommands, TasksAreCompletedByTheTasksModule)
{
    const std::int64_t task = StoreTask(QStringLiteral("task"), At(11, 9), 30, Person);
    s_Task rule;
    const std::int64_t daily = StoreRule(QStringLiteral("daily"), At(1, 8), At(31, 8), At(1, 8), Person, 30, 1, &rule);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds | DIARY_EVERY_OCCURRENCE)), 1);

    EXPECT_EQ(Run(diary, task, CmdComplete), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"TYPE\" FROM TASK WHERE REG_ID = %1").arg(task)), TASK_STATUS_COMPLETED);
    ASSERT_FALSE(view->shown.empty());
    EXPECT_EQ(view->shown.back(), task) << "the view is told which task to show";

    // An occurrence: the tasks module completes the occurrence of the cell's day.
    view->shown.clear();
    EXPECT_EQ(Run(diary, daily, CmdComplete, At(11, 15)), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1 AND \"DATE\" = '2024-03-11 08:00:00'")
                         .arg(rule.ID)),
              1);
    EXPECT_FALSE(view->shown.empty());
}

// Every write of the diary on a record the user may not change, tried on a
// record that is writable, in the user's group, locked, another user's,
// another group's, marked deleted or gone (tests/support/RefusalTable.h):
// the diary read the record before another client changed it.
TEST_F(DiaryCommands, EveryWriteRefusesARecordTheUserMayNotChange)
{
    using zq::test::RefusalTexts;
    using zq::test::WriteAttempt;
    constexpr RefusalTexts shared = zq::test::AccessRefusals;
    // Completed through the tasks module's export: which right is missing and whose record it is.
    constexpr RefusalTexts tasks {shared.locked, shared.otherOwner, "Record is marked deleted",
                                  "This record no longer exists !"};
    // Deleted through the host's record batch.
    constexpr RefusalTexts batch = zq::test::BatchDeletionRefusals;
    zq::test::RecordDialogAnswers dialogs;
    CDiaryBase diary;
    // The item in the diary's store, and the command on it.
    const auto attempt = [&](std::int64_t rID, unsigned command, CTimestamp cell = At(11, 9)) {
        if (diary.Init(At(11), At(11), Filter(AllKinds | DIARY_EVERY_OCCURRENCE)) != 1 || !diary.FindItem(rID))
            return WriteAttempt {};
        return WriteAttempt {rID, [this, &diary, rID, command, cell] { Run(diary, rID, command, cell); }};
    };
    const std::vector<zq::test::WritePath> paths = {
        {"complete a reminder", shared,
         [&] { return attempt(StoreNote(QStringLiteral("reminder"), At(11, 9), Person, 2), CmdComplete); }},
        {"complete an opportunity", shared,
         [&] { return attempt(StoreDeal(QStringLiteral("deal"), At(11, 9), Person, Other), CmdComplete); }},
        {"complete a task", tasks,
         [&] { return attempt(StoreTask(QStringLiteral("task"), At(11, 9), 30, Person), CmdComplete); }},
        {"complete an occurrence", tasks,
         [&] {
             return attempt(StoreRule(QStringLiteral("daily"), At(1, 8), At(31, 8), At(1, 8), Person), CmdComplete,
                            At(11, 15));
         }},
        {"delete an item", batch,
         [&] { return attempt(StoreNote(QStringLiteral("deleted"), At(11, 10), Person, 2), CmdDelete); }},
    };
    zq::test::RunRefusalTable(Host(), paths);
}

TEST_F(DiaryCommands, OpeningATaskGoesThroughTheTasksModule)
{
    const std::int64_t task = StoreTask(QStringLiteral("task"), At(11, 9), 30, Person);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);
    EXPECT_EQ(Run(diary, task, CmdOpen), 1);
    // The tasks module opens the task's record window; nothing is shown for no item.
    EXPECT_TRUE(zq::test::WaitFor([&] { return Host().Services()->GetRecordWindow(task) != nullptr; }));
    EXPECT_FALSE(Host().Logged(QStringLiteral("record %1 not opened").arg(task)));
    EXPECT_EQ(diary.Open(424242, At(11), view), nullptr);
    EXPECT_EQ(Host().Answers().Count(), 0);
}

class DiaryWithoutTasks : public DiaryHost
{
protected:
    void SetUp() override { StartHost({QStringLiteral("zqCalendar")}); }
};

TEST_F(DiaryWithoutTasks, TheTaskCommandsStayDisabled)
{
    EXPECT_TRUE(Host().Logged(QStringLiteral("zqCalendar needs zqTodo")));
    const std::int64_t note = StoreNote(QStringLiteral("note"), At(11, 9), Person);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(11), At(11), Filter(AllKinds)), 1);
    for (unsigned command : {CmdNewTask, CmdNewRecurrentTask}) {
        s_DiarySegment current;
        zq::win::CmdState state;
        const CTimestamp cell = At(11, 9);
        EXPECT_EQ(OnDiaryCommand(&diary, &current, &cell, 43001, nullptr, command, &state), 1);
        EXPECT_FALSE(state.enabled) << command;
    }
    // Notes are still completed by the diary itself.
    s_DiarySegment current;
    current.rID = note;
    zq::win::CmdState state;
    EXPECT_EQ(OnDiaryCommand(&diary, &current, nullptr, 43001, nullptr, CmdComplete, &state), 1);
    EXPECT_TRUE(state.enabled);
}

} // namespace
} // namespace zq::diary::test
