// Task rows and their occurrences on a real database through the shared
// table objects: the writer's NULL rules, the finds by day and by override,
// the advance of a recurrent task's due date, and the facade's look-ups by
// table.
#include "TaskTestSupport.h"

#include "core/AppMessageBox.h"

namespace zq::tasks::test {
namespace {

using Records = TaskHost;

// The kind passed to Add ends up as OTYPE in the REGISTRATION row, while the other values go into
// the TASK row. The same struct is passed to Add three times: the first call fills ID and REG_ID,
// and the later calls carry them and so change that row instead of making another.
TEST_F(Records, AddRegistersANewTaskAndWritesTheNullRules)
{
    s_Task t;
    t.TEXT = QStringLiteral("Call back");
    t.PRIORITY = 2;
    ASSERT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
    ASSERT_GT(t.ID, 0);
    ASSERT_GT(t.REG_ID, 0);
    s_Registration reg;
    // Looks the registration up by the REG_ID that Add wrote back into the struct, which ties the
    // new task to its entry there.
    ASSERT_EQ(Facade().rID2RElem(t.REG_ID, reg, false), 1);
    EXPECT_EQ(reg.OID, 35);
    EXPECT_EQ(reg.OTYPE, TASK_KIND_TASK);
    EXPECT_EQ(reg.TABLE, QStringLiteral("TASK"));
    // A null DATE is NULL, RESPONSIBLE 0 is NULL, DURATION 0 is 0, the empty SUBJECT is the empty text.
    const QString row = QStringLiteral("SELECT COUNT(*) FROM TASK WHERE ID = %1 AND ").arg(t.ID);
    // DATE is a reserved word in SQL, so the column name has to stay quoted.
    EXPECT_EQ(Count(row + "\"DATE\" IS NULL AND REC_START IS NULL AND REC_END IS NULL"), 1);
    EXPECT_EQ(Count(row + "RESPONSIBLE IS NULL AND SUPERVISOR IS NULL"), 1);
    EXPECT_EQ(Count(row + "DURATION = 0 AND REMIND = 0 AND SUBJECT = '' AND PRIORITY = 2"), 1);
    EXPECT_EQ(Count(row + "REG_ID = " + QString::number(t.REG_ID)), 1);

    // Update: the same row, values replaced, a date taken away again.
    const std::int64_t id = t.ID;
    // RESPONSIBLE is given the ID of an account that exists, not an invented number.
    const std::int64_t account = Count(QStringLiteral("SELECT MIN(ID) FROM ACCOUNT"));
    t.DATE = CTimestamp(2024, 3, 1, 10, 0);
    t.RESPONSIBLE = account;
    t.DURATION = 90;
    t.SUBJECT = QStringLiteral("Call back today");
    ASSERT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
    EXPECT_EQ(t.ID, id);
    // Stored reads past the cache, so these checks see what the update wrote and not the struct
    // that was passed in.
    s_Task stored = Stored(id);
    EXPECT_EQ(Show(stored.DATE), "01.03.2024 10:00:00");
    EXPECT_EQ(stored.RESPONSIBLE, account);
    EXPECT_EQ(stored.DURATION, 90);
    EXPECT_EQ(stored.SUBJECT, QStringLiteral("Call back today"));
    EXPECT_EQ(stored.TEXT, QStringLiteral("Call back"));
    t.DATE = CDBTimestamp();
    t.RESPONSIBLE = 0;
    t.DURATION = 0;
    t.SUBJECT.clear();
    ASSERT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), 0);
    EXPECT_EQ(Count(row + "\"DATE\" IS NULL AND RESPONSIBLE IS NULL AND DURATION = 0 AND SUBJECT = ''"), 1);
    // Three calls to Add leave one registration for the task table, so an update does not register
    // the task again.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION WHERE OID = 35")), 1);
}

TEST_F(Records, AFailedAddKeepsTheRowAsGivenAndStoresNothing)
{
    // Counted beforehand because REGISTRATION may hold rows of other tables; the check after the
    // failure compares with this number, not with zero.
    const std::int64_t registrations = Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
    s_Task t;
    t.SUBJECT = QString(256, u'x');  // one more than the column holds
    // Emptied so that the message looked for below can only come from the failing Add.
    Host().ClearLog();
    EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_TASK), -1);
    // Both IDs stay 0, so the caller's struct still reads as a task that was not stored and
    // carries no number of a rolled-back row.
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(t.REG_ID, 0);
    EXPECT_TRUE(Db().NoTransPending());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations) << "rolled back";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASK")), 0);
    EXPECT_TRUE(Host().Logged(QStringLiteral("CDAOTabTask::Add: ")));
    EXPECT_TRUE(Host().Answers().LastText().contains(QStringLiteral("SUBJECT"))) << "shown";
}

TEST_F(Records, FindsAnOccurrenceByItsDayAndByItsOverride)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 31));
    // The occurrence's own task.
    s_Task own;
    own.SUBJECT = QStringLiteral("own");
    ASSERT_EQ(Tasks()->Add(Db(), &own, 1021, TASK_KIND_TASK), 0);
    s_TaskRecurrence occurrence;
    // An occurrence carries the REG_ID of its recurrent task, not one of its own.
    occurrence.REG_ID = rule.REG_ID;
    occurrence.DATE = CTimestamp(2024, 3, 5, 10, 0);
    occurrence.TASK = rule.ID;
    occurrence.TASK_OVERRIDE = own.ID;
    ASSERT_EQ(Recurrences()->Add(Db(), &occurrence), 0);
    ASSERT_GT(occurrence.ID, 0);

    struct Case {
        CTimestamp date;
        bool found;
    };
    // The look-up goes by calendar day. The occurrence is at 10:00 on 5 March, so 00:00:00 and
    // 23:59:59 of that day find it, while one second before the day and the first moment of 6
    // March do not.
    const Case cases[] = {
        {CTimestamp(2024, 3, 5, 17, 30), true},
        {CTimestamp(2024, 3, 5, 0, 0), true},
        {CTimestamp(2024, 3, 5, 23, 59, 59), true},
        {CTimestamp(2024, 3, 4, 23, 59, 59), false},
        {CTimestamp(2024, 3, 6, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.date));
        s_TaskRecurrence found;
        EXPECT_EQ(Recurrences()->Find(Db(), rule.ID, c.date, &found), c.found ? 1 : 0);
        EXPECT_EQ(found.ID, c.found ? occurrence.ID : 0);
    }
    s_TaskRecurrence other;
    // The day matches but the task ID does not, so Find needs both to agree.
    EXPECT_EQ(Recurrences()->Find(Db(), rule.ID + 1, CTimestamp(2024, 3, 5), &other), 0);

    s_TaskRecurrence byOverride;
    // A 64-bit ID as third argument picks the overload that searches by TASK_OVERRIDE; a
    // CTimestamp picks the one by day.
    EXPECT_EQ(Recurrences()->Find(Db(), rule.ID, own.ID, &byOverride), 1);
    EXPECT_EQ(byOverride.ID, occurrence.ID);
    EXPECT_EQ(Show(byOverride.DATE), "05.03.2024 10:00:00");

    CTaskRecurrenceArray parents;
    EXPECT_EQ(Recurrences()->FindParent(Db(), rule.ID, parents), 0) << "the recurrent task is no override";
    EXPECT_TRUE(parents.empty());
    EXPECT_EQ(Recurrences()->FindParent(Db(), own.ID, parents), 1);
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].TASK, rule.ID);
}

// The override of one occurrence by the task row `task`, written as the
// exports write it.
void Override(CDAOTabTaskRecurrence* recurrences, CExtDatabase& db, const s_Task& rule, CTimestamp day,
              std::int64_t task)
{
    s_TaskRecurrence r;
    r.REG_ID = rule.REG_ID;
    r.DATE = day;
    r.TASK = rule.ID;
    r.TASK_OVERRIDE = task;
    // ASSERT_EQ leaves only this helper when it fails; the calling test records the failure and
    // runs on.
    ASSERT_EQ(recurrences->Add(db, &r), 0);
}

TEST_F(Records, AdvancingSkipsOverriddenOccurrencesAndCompletesAfterTheLast)
{
    struct Case {
        const char* name;
        int type;
        CTimestamp start;
        CTimestamp end;
        std::vector<CTimestamp> overrides;
        CTimestamp expectedDate;
        // Compared with the row's TYPE column, which is not the recurrence type above: 0 while the
        // task goes on, TASK_STATUS_COMPLETED once no occurrence is left.
        int expectedType;
        CTimestamp due {};  // the stored due date when it is not the start
    };
    // An override blocks its whole day: the one at 08:00 on 3 March also takes the 10:00
    // occurrence, so the date moves from 1 to 4 March. With REC_END at 23:00 on 1 March the next
    // day is too late, so DATE becomes REC_END and the task is completed. Month day 31 falls on 29
    // February in 2024; that day and 31 March are overridden, which completes the task too.
    const Case cases[] = {
        {"the next day", TASK_REC_DAILY, CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 31), {},
         CTimestamp(2024, 3, 2, 10, 0), 0},
        {"past two overrides", TASK_REC_DAILY, CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 31),
         {CTimestamp(2024, 3, 2, 10, 0), CTimestamp(2024, 3, 3, 8, 0)}, CTimestamp(2024, 3, 4, 10, 0), 0},
        {"past REC_END", TASK_REC_DAILY, CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 1, 23, 0), {},
         CTimestamp(2024, 3, 1, 23, 0), TASK_STATUS_COMPLETED},
        {"only overrides up to REC_END", TASK_REC_MONTHLY, CTimestamp(2024, 1, 31, 9, 0), CTimestamp(2024, 3, 31),
         {CTimestamp(2024, 2, 29), CTimestamp(2024, 3, 31)}, CTimestamp(2024, 3, 31), TASK_STATUS_COMPLETED},
        // Mondays at 07:22; the due date was stored at midnight: the next one
        // is at the rule's time again.
        {"the rule's time of day", TASK_REC_WEEKLY, CTimestamp(2026, 12, 7, 7, 22), CTimestamp(2027, 6, 30), {},
         CTimestamp(2026, 12, 21, 7, 22), 0, CTimestamp(2026, 12, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StoreRule already writes the row with DATE at the start; the Add further down updates it
        // with the fields set here.
        s_Task rule = StoreRule(c.type, 1, c.start, c.end);
        // Set for every case, though the daily ones ignore both: 2 March 2024 is a Saturday and
        // still comes next.
        rule.REC_MONTH_DAY = 31;
        rule.REC_WEEK_DAYS = 1;  // Mondays
        if (!c.due.IsNull())
            rule.DATE = c.due;
        ASSERT_EQ(Tasks()->Add(Db(), &rule, 1021, TASK_KIND_RECURRENT), 0);
        // One task serves as the override for each day of the case.
        s_Task own;
        own.SUBJECT = QStringLiteral("override");
        ASSERT_EQ(Tasks()->Add(Db(), &own, 1021, TASK_KIND_TASK), 0);
        for (const CTimestamp& day : c.overrides)
            Override(Recurrences(), Db(), rule, day, own.ID);
        int told = 0;
        // The transaction around the advance belongs to the caller, who commits it before the row
        // is read back.
        Db().BeginTrans();
        // The callback has to run exactly once, also when the advance completes the task.
        EXPECT_EQ(Tasks()->AdvanceRecurrentTask(Db(), &rule, [&told] { ++told; }), 1);
        Db().CommitTrans();
        EXPECT_EQ(told, 1);
        const s_Task stored = Stored(rule.ID);
        EXPECT_EQ(Show(stored.DATE), Show(c.expectedDate));
        EXPECT_EQ(stored.TYPE, c.expectedType);
        EXPECT_EQ(Show(rule.DATE), Show(c.expectedDate)) << "the caller's row follows";
    }
}

TEST_F(Records, LookUpsByTableAndRow)
{
    s_Task t;
    t.SUBJECT = QStringLiteral("Look me up");
    ASSERT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_SIMPLE), 0);
    EXPECT_EQ(Facade().ID2rIDByTable(35, t.ID, true), t.REG_ID);
    EXPECT_EQ(Facade().ID2rIDByTable(35, t.ID, false), t.REG_ID);
    // A row that is not there gives 0, whereas the unknown table below gives -1 and a message, so
    // callers can tell the two apart.
    EXPECT_EQ(Facade().ID2rIDByTable(35, 0, true), 0) << "no row";
    EXPECT_EQ(Facade().ID2rIDByTable(35, t.ID + 100000, true), 0);
    Host().Answers().Clear();
    EXPECT_EQ(Facade().ID2rIDByTable(999999, t.ID, true), -1);
    EXPECT_TRUE(Host().Answers().LastText().startsWith(QStringLiteral("CDynDatabase::rID2ID: "))) << "shown";

    s_Registration reg;
    EXPECT_EQ(Facade().ID2RElem(QStringLiteral("TASK"), t.ID, &reg), 1);
    EXPECT_EQ(reg.ID, t.REG_ID);
    EXPECT_EQ(reg.OID, 35);
    EXPECT_EQ(reg.OTYPE, TASK_KIND_SIMPLE);
    s_Registration untouched;
    // A recognisable value that shows whether a look-up without a result writes to the caller's
    // struct.
    untouched.ID = 77;
    EXPECT_EQ(Facade().ID2RElem(QStringLiteral("ACCOUNT"), 987654321, &untouched), 0);
    EXPECT_EQ(untouched.ID, 77) << "left unchanged";
    Host().Answers().Clear();
    // A table name with a quote and more SQL behind it counts as an error, not as a missing row:
    // the answer is -1 with a message, and the struct keeps its 77.
    EXPECT_EQ(Facade().ID2RElem(QStringLiteral("TASK\" WHERE 1=1 --"), 1, &untouched), -1);
    EXPECT_EQ(untouched.ID, 77);
    EXPECT_TRUE(Host().Answers().LastText().startsWith(QStringLiteral("CDynDatabase::ID2RElem: ")));
}

} // namespace
} // namespace zq::tasks::test
