// The exports as another module calls them: looked up by name in the
// libzqTodo.so the host loaded, called with a window of the caller's, on a
// real database.
#include "TaskTestSupport.h"

#include "modules/tasks/TaskExports.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "core/AppMessageBox.h"
#include "platform/dynload/ModuleExports.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QWidget>

namespace zq::tasks::test {
namespace {

// The caller's window: it keeps what the exports send it.
class CallerWindow : public QWidget, public zq::win::MsgTarget
{
public:
    using QWidget::QWidget;
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override
    {
        if (msg == zq::win::WM_VIEW_SHOWRECORD)
            shown.push_back(zq::win::showRecordRID(wParam, lParam));
        if (msg == zq::win::WM_TASK_DATECHANGED)
            ++dateChanged;
        return 0;
    }
    std::vector<std::int64_t> shown;
    int dateChanged = 0;
};

class Exports : public TaskHost
{
protected:
    void SetUp() override
    {
        TaskHost::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        add = zq::dynload::FindFunction<TaskAddFn>(TaskLibrary, TaskAddExport, &why);
        open = zq::dynload::FindFunction<TaskOpenRecordFn>(TaskLibrary, TaskOpenRecordExport, &why);
        complete = zq::dynload::FindFunction<TaskCompleteRecordFn>(TaskLibrary, TaskCompleteRecordExport, &why);
        ASSERT_TRUE(add && open && complete) << why;
        // Inside a top-level window, as a view is (made once the host has
        // its application object).
        frame = std::make_unique<QWidget>();
        caller = new CallerWindow(frame.get());
    }
    void TearDown() override
    {
        frame.reset();
        TaskHost::TearDown();
    }

    // An item as the diary builds it: the registration and the task row,
    // whose DATE names the occurrence.
    s_TaskItem Item(std::int64_t taskID, CTimestamp occurrence = CTimestamp())
    {
        s_TaskItem item;
        item.task = Stored(taskID);
        Facade().rID2RElem(item.task.REG_ID, item.reg, false);
        if (!occurrence.IsNull())
            item.task.DATE = occurrence;
        return item;
    }
    void Complete(std::vector<s_TaskItem> items)
    {
        CTaskItemArray array(items.begin(), items.end());
        complete(&array, caller);
    }
    void Open(s_TaskItem item)
    {
        CTaskItemArray array {item};
        open(&array, caller, 1);
    }
    // A daily recurrent task from 1 to 6 March 2024 at 10:00, linked to the
    // administrator's account, stored through the export.
    s_Task DailyRule()
    {
        s_Task t;
        t.SUBJECT = QStringLiteral("Stand-up");
        t.DATE = CTimestamp(2024, 3, 1, 10, 0);
        t.REC_TYPE = TASK_REC_DAILY;
        t.REC_EVERY = 1;
        t.REC_START = t.DATE;
        t.REC_END = CTimestamp(2024, 3, 6, 12, 0);
        CObjectRelation2Array links(1);
        links[0].LINK_REG_ID = AccountRID();
        links[0].REL_INDEX = TASK_REL_RECORDS;
        EXPECT_EQ(add(&t, TASK_KIND_RECURRENT, &links), 1);
        return t;
    }
    std::int64_t Overrides(const s_Task& rule)
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK = %1").arg(rule.ID));
    }
    s_Task OverrideOn(const s_Task& rule, CTimestamp day)
    {
        s_TaskRecurrence r;
        Recurrences()->Find(Db(), rule.ID, day, &r);
        return Stored(r.TASK_OVERRIDE);
    }

    TaskAddFn* add = nullptr;
    TaskOpenRecordFn* open = nullptr;
    TaskCompleteRecordFn* complete = nullptr;
    std::unique_ptr<QWidget> frame;
    CallerWindow* caller = nullptr;
};

TEST_F(Exports, AddStoresTheTaskWithItsLinks)
{
    // Kind 3 without rule: a daily rule from DATE to the next day.
    s_Task t;
    t.SUBJECT = QStringLiteral("Weekly report");
    t.DATE = CTimestamp(2024, 3, 1, 9, 30);
    t.PRIORITY = 2;
    CObjectRelation2Array links(1);
    links[0].LINK_REG_ID = AccountRID();
    links[0].REL_INDEX = TASK_REL_RECORDS;
    ASSERT_EQ(add(&t, TASK_KIND_RECURRENT, &links), 1);
    ASSERT_GT(t.ID, 0);
    ASSERT_GT(t.REG_ID, 0);
    s_Task stored = Stored(t.ID);
    EXPECT_EQ(stored.REC_TYPE, TASK_REC_DAILY);
    EXPECT_EQ(stored.REC_EVERY, 1);
    EXPECT_EQ(Show(stored.REC_START), "01.03.2024 09:30:00");
    EXPECT_EQ(Show(stored.REC_END), "02.03.2024 09:30:00");
    EXPECT_EQ(stored.PRIORITY, 1) << "every new task is of normal priority";
    s_Registration reg;
    ASSERT_EQ(Facade().rID2RElem(t.REG_ID, reg, false), 1);
    EXPECT_EQ(reg.OTYPE, TASK_KIND_RECURRENT);
    EXPECT_EQ(links[0].REG_ID, t.REG_ID) << "the side left 0 is the task";
    EXPECT_GT(links[0].ID, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2 "
                                   "AND REL_INDEX = 3501").arg(t.REG_ID).arg(AccountRID())), 1);

    // Kind 2 keeps the rule fields as given; a null DATE becomes now.
    s_Task plain;
    plain.SUBJECT = QStringLiteral("Plain");
    plain.REC_EVERY = 4;
    const CTimestamp before = TimestampNow();
    ASSERT_EQ(add(&plain, TASK_KIND_TASK, nullptr), 1);
    stored = Stored(plain.ID);
    EXPECT_EQ(stored.REC_TYPE, 0);
    EXPECT_EQ(stored.REC_EVERY, 4);
    EXPECT_TRUE(stored.REC_START.IsNull());
    EXPECT_FALSE(stored.DATE.IsNull());
    EXPECT_FALSE(CDBTimestamp(before).IsLaterDay(stored.DATE));
    EXPECT_EQ(stored.DATE.fraction, 0u);
}

TEST_F(Exports, AFailedAddGivesTheCallersRowsBack)
{
    const std::int64_t registrations = Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
    s_Task t;
    t.SUBJECT = QStringLiteral("Fine");
    t.DATE = CTimestamp(2024, 3, 1);
    CObjectRelation2Array links(2);
    links[0].LINK_REG_ID = AccountRID();
    links[0].REL_INDEX = TASK_REL_RECORDS;
    links[1].LINK_REG_ID = AccountRID();
    links[1].REL_INDEX = TASK_REL_RECORDS;
    links[1].TEXT = QString(300, u'x');  // longer than its column: the second link fails
    Host().ClearLog();
    EXPECT_EQ(add(&t, TASK_KIND_TASK, &links), 0);
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(t.REG_ID, 0);
    EXPECT_EQ(links[0].ID, 0);
    EXPECT_EQ(links[0].REG_ID, 0);
    EXPECT_TRUE(Db().NoTransPending());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 3501")), 0);
    EXPECT_TRUE(Host().Logged(QStringLiteral("AddTask: ")));
    EXPECT_GE(Host().Answers().Count(), 1) << "shown";
}

TEST_F(Exports, CompletingAPlainTask)
{
    s_Task t;
    t.SUBJECT = QStringLiteral("Plain");
    ASSERT_EQ(add(&t, TASK_KIND_TASK, nullptr), 1);
    Complete({Item(t.ID)});
    EXPECT_EQ(Stored(t.ID).TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(caller->shown, std::vector<std::int64_t> {t.REG_ID}) << "message 2019 with the task";
    s_Task cached;
    ASSERT_TRUE(Tasks()->GetElement(Db(), t.ID, cached));
    EXPECT_EQ(cached.TYPE, TASK_STATUS_COMPLETED) << "the caches were refreshed";
}

TEST_F(Exports, CompletingOccurrencesOfARecurrentTask)
{
    const s_Task rule = DailyRule();
    const CTimestamp day1(2024, 3, 1, 10, 0), day2(2024, 3, 2, 10, 0), day3(2024, 3, 3, 10, 0),
        day4(2024, 3, 4, 10, 0), day5(2024, 3, 5, 10, 0), day6(2024, 3, 6, 10, 0);

    // The current occurrence: a completed override dated on it, with the
    // recurrent task's links and its TASK_RECURRENCE row; the due date moves on.
    Complete({Item(rule.ID, day1)});
    const s_Task first = OverrideOn(rule, day1);
    ASSERT_GT(first.ID, 0);
    EXPECT_EQ(first.TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(Show(first.DATE), Show(day1));
    EXPECT_EQ(first.SUBJECT, rule.SUBJECT);
    EXPECT_EQ(first.REC_TYPE, 0);
    EXPECT_EQ(first.REC_EVERY, 0);
    EXPECT_TRUE(first.REC_START.IsNull());
    EXPECT_TRUE(first.REC_END.IsNull());
    s_Registration reg;
    ASSERT_EQ(Facade().rID2RElem(first.REG_ID, reg, false), 1);
    EXPECT_EQ(reg.OTYPE, TASK_KIND_TASK);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = %1 AND LINK_REG_ID = %2 "
                                   "AND REL_INDEX = 3501").arg(first.REG_ID).arg(AccountRID())), 1);
    s_TaskRecurrence row;
    ASSERT_EQ(Recurrences()->Find(Db(), rule.ID, first.ID, &row), 1);
    EXPECT_EQ(row.REG_ID, rule.REG_ID);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(day2));
    EXPECT_EQ(caller->shown, std::vector<std::int64_t> {first.REG_ID});
    EXPECT_EQ(caller->dateChanged, 1);

    // Future occurrences: overrides, the due date stays.
    Complete({Item(rule.ID, day3)});
    Complete({Item(rule.ID, day4)});
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(day2));
    EXPECT_EQ(caller->dateChanged, 1);
    // The due occurrence again: past the two overrides.
    Complete({Item(rule.ID, day2)});
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(day5));
    EXPECT_EQ(caller->dateChanged, 2);
    // An occurrence that has its task: that task is completed, none is made.
    Complete({Item(rule.ID, CTimestamp(2024, 3, 1, 18, 0))});
    EXPECT_EQ(Overrides(rule), 4);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(day5));
    // The last ones: after the last, the recurrent task is completed at REC_END.
    Complete({Item(rule.ID, day5)});
    EXPECT_EQ(Show(Stored(rule.ID).DATE), Show(day6));
    EXPECT_EQ(Stored(rule.ID).TYPE, 0);
    Complete({Item(rule.ID, day6)});
    EXPECT_EQ(Stored(rule.ID).TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "06.03.2024 12:00:00");
    EXPECT_EQ(Overrides(rule), 6);
}

TEST_F(Exports, CompletingAPastOccurrenceLeavesTheDueDate)
{
    const s_Task rule = DailyRule();
    // The due date was moved on (as the occurrences page moves it).
    Host().Execute("UPDATE TASK SET \"DATE\" = '2024-03-04 10:00:00' WHERE ID = " + std::to_string(rule.ID));
    Complete({Item(rule.ID, CTimestamp(2024, 3, 2, 10, 0))});
    EXPECT_GT(OverrideOn(rule, CTimestamp(2024, 3, 2)).ID, 0);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "04.03.2024 10:00:00") << "not moved back";
    EXPECT_EQ(caller->dateChanged, 0);
    // A copy of the item with an old DATE does not move it either.
    s_TaskItem stale = Item(rule.ID, CTimestamp(2024, 3, 5, 10, 0));
    stale.task.REC_END = CTimestamp(2030, 1, 1);
    Complete({stale});
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "04.03.2024 10:00:00");
    Complete({Item(rule.ID, CTimestamp(2024, 3, 4, 10, 0))});
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "06.03.2024 10:00:00") << "past the override of the 5th";
}

TEST_F(Exports, CompletingAnOccurrenceThatHasItsTask)
{
    const s_Task rule = DailyRule();
    const CTimestamp day3(2024, 3, 3, 10, 0);
    Open(Item(rule.ID, day3));
    const s_Task opened = OverrideOn(rule, day3);
    ASSERT_GT(opened.ID, 0);
    EXPECT_EQ(opened.TYPE, 0);
    caller->shown.clear();
    Complete({Item(rule.ID, CTimestamp(2024, 3, 3, 7, 0))});
    EXPECT_EQ(Stored(opened.ID).TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(Overrides(rule), 1);
    EXPECT_EQ(caller->shown, std::vector<std::int64_t> {rule.REG_ID});
}

TEST_F(Exports, OpeningAnOccurrenceTwiceOpensOneTask)
{
    const s_Task rule = DailyRule();
    const CTimestamp day1(2024, 3, 1, 10, 0);
    Open(Item(rule.ID, day1));
    ASSERT_EQ(Overrides(rule), 1);
    const s_Task first = OverrideOn(rule, day1);
    EXPECT_EQ(first.TYPE, 0);
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "02.03.2024 10:00:00") << "the due occurrence got its own task";
    EXPECT_EQ(caller->shown, std::vector<std::int64_t> {first.REG_ID});
    Open(Item(rule.ID, CTimestamp(2024, 3, 1, 16, 0)));
    EXPECT_EQ(Overrides(rule), 1);
    EXPECT_EQ(OverrideOn(rule, day1).ID, first.ID);
    EXPECT_EQ(caller->shown.size(), 1u) << "nothing changed the second time";
}

TEST_F(Exports, AFailedItemAsksWhetherToGoOn)
{
    s_Task locked, second, third;
    locked.SUBJECT = QStringLiteral("Locked");
    second.SUBJECT = QStringLiteral("Second");
    third.SUBJECT = QStringLiteral("Third");
    for (s_Task* t : {&locked, &second, &third})
        ASSERT_EQ(add(t, TASK_KIND_TASK, nullptr), 1);
    // Locked: nobody may change its data.
    Host().Execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + std::to_string(locked.REG_ID));

    // Stop after the error: the second stays untouched.
    Host().Answers().SetAnswer(IDCANCEL);
    Host().ClearLog();
    Complete({Item(locked.ID), Item(second.ID)});
    EXPECT_EQ(Stored(locked.ID).TYPE, 0);
    EXPECT_EQ(Stored(second.ID).TYPE, 0);
    // Which right is missing, and whose record it is.
    EXPECT_TRUE(Host().Logged(QStringLiteral("CompleteRecord: The record is locked. It is owned by the user ")));
    EXPECT_TRUE(Host().Answers().LastText().contains(QStringLiteral("Continue with next record ?")));
    EXPECT_TRUE(Db().NoTransPending());

    // Go on after the error: the others are completed.
    Host().Answers().SetAnswer(IDOK);
    Complete({Item(locked.ID), Item(second.ID), Item(third.ID)});
    EXPECT_EQ(Stored(locked.ID).TYPE, 0);
    EXPECT_EQ(Stored(second.ID).TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(Stored(third.ID).TYPE, TASK_STATUS_COMPLETED);
    EXPECT_EQ(caller->shown, (std::vector<std::int64_t> {second.REG_ID, third.REG_ID}));

    // One item: the error is shown as a message.
    Host().Answers().Clear();
    Complete({Item(locked.ID)});
    const QString told = Host().Answers().LastText();
    EXPECT_TRUE(told.startsWith(QStringLiteral("The record is locked. It is owned by the user "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("can unlock it"))) << told.toStdString();
    // No items: nothing happens.
    Complete({});
}

} // namespace
} // namespace zq::tasks::test
