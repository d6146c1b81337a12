// CDiaryBase loading a period from the real database: which records qualify
// for a person, recurrent tasks expanded into their days, the item store
// following record changes, and the named filter's text form.
#include "DiaryTestSupport.h"

#include "modules/diary/DiaryFilter.h"

#include <set>

namespace zq::diary::test {
namespace {

// Stores records through the DiaryHost helpers, loads them with CDiaryBase::Init and compares what
// FindItem, Items and the occurrences report with tables of expected results. Most tests first
// write their rows, some of them bent afterwards by direct SQL into states such as NULL or 0, and
// then load the diary, since Init takes in what the database holds at that moment. Later changes
// reach a loaded diary through OnRecordChanged, after UpdateCacheNow has brought the facade up to
// date. The dates lie in March 2024 unless a case needs an older one, and the last test covers the
// text form of s_DiaryFilter without loading a diary.
CTimestamp At(int day, int hour = 0, int minute = 0, int second = 0) { return CTimestamp(2024, 3, day, hour, minute, second); }

// Adds nothing to DiaryHost; it gives these tests a suite name of their own.
class DiaryData : public DiaryHost
{
};

TEST_F(DiaryData, InitLoadsWhatConcernsThePersonInThePeriod)
{
    struct Case {
        const char* what;
        std::int64_t rID;
        bool loaded;
    };
    // Stored with duration 0 and then set to NULL in the table, so that the loading has to cope
    // with a real NULL in the end-time calculation.
    const std::int64_t nullDuration = StoreTask(QStringLiteral("no duration"), At(11, 8), 0, Person);
    Host().Execute("UPDATE TASK SET DURATION = NULL WHERE REG_ID = " + std::to_string(nullDuration));
    // Other is responsible, so the link to PersonRID is the sole reason for this task to qualify.
    // The next one differs in the link's index alone and must stay out.
    const std::int64_t linked = StoreTask(QStringLiteral("linked"), At(11, 9), 30, Other);
    Link(linked, PersonRID, TASK_REL_RECORDS);
    const std::int64_t otherLink = StoreTask(QStringLiteral("other link"), At(11, 9), 30, Other);
    Link(otherLink, PersonRID, 3502);
    // The same for a recurrent task, which is read by a statement of its own and so needs its own
    // check of the link.
    const std::int64_t overridden = StoreRule(QStringLiteral("override"), At(1, 9), At(31, 9), At(1, 9), Other);
    Link(overridden, PersonRID, TASK_REL_RECORDS);
    // The period is 10 to 12 March, and a task counts when it touches it. 9 March 09:00 plus 1500
    // minutes ends on 10 March at 10:00 and is in; plus 60 minutes it ends at 10:00 the day before
    // and is out. An end exactly at 10 March 00:00 is in, while a start at 13 March 00:00 is out.
    const Case cases[] = {
        {"task inside", StoreTask(QStringLiteral("inside"), At(11, 10), 60, Person), true},
        {"day before, 1500 minutes", StoreTask(QStringLiteral("long"), At(9, 9), 1500, Person), true},
        {"day before, 60 minutes", StoreTask(QStringLiteral("short"), At(9, 9), 60, Person), false},
        {"ends at the first instant", StoreTask(QStringLiteral("edge"), At(9, 23), 60, Person), true},
        {"last instant of the period", StoreTask(QStringLiteral("late"), CTimestamp(2024, 3, 12, 23, 59, 59, 999000000), 0, Person), true},
        {"first instant after", StoreTask(QStringLiteral("after"), At(13), 0, Person), false},
        {"supervised", StoreTask(QStringLiteral("supervised"), At(11, 11), 30, Other, Person), true},
        {"someone else's", StoreTask(QStringLiteral("else"), At(11, 11), 30, Other), false},
        {"linked 3501", linked, true},
        {"linked by another index", otherLink, false},
        {"NULL DURATION", nullDuration, true},
        {"recurrent through its link", overridden, true},
        {"note of the person", StoreNote(QStringLiteral("note"), At(10), Person), true},
        {"note of another", StoreNote(QStringLiteral("note other"), At(11), Other), false},
        {"note after", StoreNote(QStringLiteral("note after"), At(13), Person), false},
        {"deal, responsible", StoreDeal(QStringLiteral("deal"), At(11), Person, Other), true},
        {"deal, client", StoreDeal(QStringLiteral("client"), At(12), Other, Person), true},
        {"deal of others", StoreDeal(QStringLiteral("others"), At(12), Other, Other), false},
        {"deal before", StoreDeal(QStringLiteral("before"), At(9, 23, 59, 59), Person, Person), false},
    };
    CDiaryBase diary;
    // The times of day, 15:00 and 08:00, are there to show that Init widens the period to whole
    // days: the note at 10 March 00:00 lies before 15:00 and is still expected.
    ASSERT_EQ(diary.Init(At(10, 15), At(12, 8), Filter(AllKinds)), 1);
    EXPECT_EQ(Show(diary.From()), "10.03.2024 00:00:00");
    EXPECT_EQ(Show(diary.To()), "12.03.2024 23:59:59");
    // To() prints as 23:59:59, yet the fraction of the last second belongs to the period too.
    EXPECT_TRUE(diary.IsInPeriod(CTimestamp(2024, 3, 12, 23, 59, 59, 999000000)));
    EXPECT_FALSE(diary.IsInPeriod(At(13)));
    for (const Case& c : cases)
        EXPECT_EQ(diary.FindItem(c.rID) != nullptr, c.loaded) << c.what;
    int items = 0;
    for (const Case& c : cases)
        items += c.loaded ? 1 : 0;
    // FindItem can't show a record held twice or one that nobody asked about; the total can.
    // Eleven of the cases are expected: eight tasks, one note and two deals.
    EXPECT_EQ(static_cast<int>(diary.Items().size()), items) << "every record once";

    // Only the kinds the filter asks for.
    ASSERT_EQ(diary.Init(At(10), At(12), Filter(DIARY_NOTES_OPEN)), 1);
    // The second Init on the same object must also drop the tasks and deals of the first, so
    // whatever is still found has to be a note.
    for (const Case& c : cases)
        if (diary.FindItem(c.rID)) {
            EXPECT_EQ(diary.FindItem(c.rID)->registration.OID, daoNOTE) << c.what;
        }
    EXPECT_EQ(diary.Items().size(), 1u);
}

// The loading statements read the tasks that meet the day and no more: a
// task's DURATION counts minutes (a timestamp plus a number adds days, which
// would read every task of the weeks before).
TEST_F(DiaryData, TheLoadingStatementReadsOnlyTheTasksThatMeetTheDay)
{
    const std::int64_t nullDuration = StoreTask(QStringLiteral("no duration"), At(10, 8), 0, Person);
    Host().Execute("UPDATE TASK SET DURATION = NULL WHERE REG_ID = " + std::to_string(nullDuration));
    struct Case {
        const char* what;
        std::int64_t rID;
        bool read;
    };
    // The period is 10 March alone. Durations are chosen so that minutes taken for days would
    // show: 1 March plus 30 days would reach past the 10th, while 30 minutes end at 09:30 the same
    // day. For rules the last occurrence decides: 9 March 23:00 plus 90 minutes ends on the 10th
    // at 00:30 and is read.
    const Case cases[] = {
        {"inside the day", StoreTask(QStringLiteral("inside"), At(10, 10), 60, Person), true},
        {"NULL DURATION inside", nullDuration, true},
        {"ends half an hour before the day", StoreTask(QStringLiteral("evening"), At(9, 23), 30, Person), false},
        {"ends at the day's first instant", StoreTask(QStringLiteral("edge"), At(9, 23), 60, Person), true},
        {"25 hours from the day before", StoreTask(QStringLiteral("long"), At(9, 9), 1500, Person), true},
        {"an hour five days before", StoreTask(QStringLiteral("week"), At(5, 9), 60, Person), false},
        {"half an hour nine days before", StoreTask(QStringLiteral("month"), At(1, 9), 30, Person), false},
        {"the day after", StoreTask(QStringLiteral("after"), At(11), 0, Person), false},
        {"a rule ended an hour five days before",
         StoreRule(QStringLiteral("ended"), At(1, 9), At(5, 9), At(5, 9), Person, 60), false},
        {"a rule whose last day runs into the day",
         StoreRule(QStringLiteral("running"), At(1, 23), At(9, 23), At(9, 23), Person, 90), true},
    };
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(10), At(10), Filter(AllKinds)), 1);
    const CDiaryBase::Statements sql = diary.GetStatements();
    auto session = Host().Scratch().attach();
    // The rows each statement reads, by the TASK row's ID (its own select list
    // holds columns the test's session does not fetch).
    std::set<std::string> read;
    // Everything from the first " FROM " on is kept and the select list replaced by t.ID, so both
    // statements must name TASK as t and have no " FROM " inside their select lists. indexOf gives
    // -1 when it finds none, which the assertion stops before mid() is used.
    for (const QString* statement : {&sql.tasks, &sql.recurrentTasks}) {
        const qsizetype from = statement->indexOf(QStringLiteral(" FROM "));
        ASSERT_GT(from, 0);
        for (const std::string& id : session.queryColumn("SELECT t.ID" + statement->mid(from).toStdString()))
            read.insert(id);
    }
    // The helpers return REG_ID while the statements are read by TASK.ID, so each expected record
    // is translated first.
    std::set<std::string> expected;
    for (const Case& c : cases)
        if (c.read)
            expected.insert(std::to_string(Scalar(QStringLiteral("SELECT ID FROM TASK WHERE REG_ID = %1").arg(c.rID))));
    // Equality also fails on rows read in excess. The diary alone would not reveal those if they
    // were dropped after reading, which is why FindItem is checked separately below.
    EXPECT_EQ(read, expected);
    for (const Case& c : cases)
        EXPECT_EQ(diary.FindItem(c.rID) != nullptr, c.read) << c.what;
}

TEST_F(DiaryData, ThePersonComesFromTheFilterOrTheLogin)
{
    std::int64_t accountID = 0, accountRID = 0;
    CurrentUserAccount(&accountID, &accountRID);
    ASSERT_GT(accountID, 0) << "a new database holds the administrator's own account";
    const std::int64_t mine = StoreTask(QStringLiteral("mine"), At(11, 9), 30, accountID);
    const std::int64_t theirs = StoreTask(QStringLiteral("theirs"), At(11, 9), 30, Person);
    struct Case {
        const char* what;
        s_DiaryFilter filter;
        int result;
        bool mine, theirs;
    };
    // The first case names Person in the filter and still expects the logged-in user's task,
    // because DIARY_ME wins. For the last two, a missing ID or rID makes Init return 0 and leaves
    // the diary without either task.
    const Case cases[] = {
        {"bit 10 ignores ID and rID", Filter(AllKinds | DIARY_ME, Person, PersonRID), 1, true, false},
        {"the filter's person", Filter(AllKinds), 1, false, true},
        {"person 0", Filter(AllKinds, 0, 0), 0, false, false},
        {"rID 0", Filter(AllKinds, Person, 0), 0, false, false},
    };
    for (const Case& c : cases) {
        CDiaryBase diary;
        EXPECT_EQ(diary.Init(At(10), At(12), c.filter), c.result) << c.what;
        EXPECT_EQ(diary.FindItem(mine) != nullptr, c.mine) << c.what;
        EXPECT_EQ(diary.FindItem(theirs) != nullptr, c.theirs) << c.what;
    }
    // Without an account the user's own diary is empty.
    Host().Execute("UPDATE AUSER SET ACCOUNT_RID = NULL WHERE ID = " + std::to_string(Facade().m_currentUserID));
    // The SQL above goes past the facade, whose cached user row could still hold the old account.
    Facade().m_tabAUser.RemoveFromCache(Facade().m_currentUserID);
    CDiaryBase diary;
    EXPECT_EQ(diary.Init(At(10), At(12), Filter(AllKinds | DIARY_ME)), 0);
}

TEST_F(DiaryData, RecurrentTasksGiveTheirDaysInThePeriod)
{
    s_Task daily;
    // The rule runs from 1 to 31 March at 09:00, with 5 March as the task's own DATE. That is the
    // one occurrence expected when DIARY_EVERY_OCCURRENCE is not set.
    const std::int64_t dailyRID = StoreRule(QStringLiteral("daily"), At(1, 9), At(31, 9), At(5, 9), Person, 30, 1, &daily);
    // An occurrence with a task of its own.
    const std::int64_t own = StoreTask(QStringLiteral("its own"), At(15, 9), 30, Person);
    // INSERT ... SELECT turns the REG_ID of the replacing task into the ID that TASK_OVERRIDE
    // holds. The date is that of the rule's occurrence on the 15th.
    Host().Execute("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) SELECT 700001, "
                   + std::to_string(dailyRID) + ", '2024-03-15 09:00:00', " + std::to_string(daily.ID)
                   + ", ID FROM TASK WHERE REG_ID = " + std::to_string(own));
    // Five years of days before the period.
    const std::int64_t old = StoreRule(QStringLiteral("old"), CTimestamp(2019, 3, 1, 7), At(31, 7), At(31, 7), Person);
    // A step of 0 is read as every day; a weekly rule without weekday has only its first day.
    const std::int64_t noStep = StoreRule(QStringLiteral("no step"), At(1, 8), At(31, 8), At(1, 8), Person);
    Host().Execute("UPDATE TASK SET REC_EVERY = 0 WHERE REG_ID = " + std::to_string(noStep));
    const std::int64_t noDays = StoreRule(QStringLiteral("no days"), At(4, 8), At(31, 8), At(4, 8), Person);
    Host().Execute("UPDATE TASK SET REC_TYPE = 2, REC_WEEK_DAYS = 0 WHERE REG_ID = " + std::to_string(noDays));
    // Ended before the period / without end.
    const std::int64_t ended = StoreRule(QStringLiteral("ended"), CTimestamp(2024, 2, 1, 8), CTimestamp(2024, 2, 20, 8),
                                         CTimestamp(2024, 2, 1, 8), Person);
    const std::int64_t endless = StoreRule(QStringLiteral("endless"), At(1, 8), At(31, 8), At(1, 8), Person);
    Host().Execute("UPDATE TASK SET REC_END = NULL WHERE REG_ID = " + std::to_string(endless));

    struct Case {
        const char* what;
        std::int64_t rID;
        int everyDay;    // occurrences with bit 11 over March
        int dueOnly;     // occurrences without it
    };
    // -1 stands for a rule that is not in the store at all, as opposed to one held with no
    // occurrences.
    const Case cases[] = {
        {"daily 1st-31st", dailyRID, 31, 1},
        {"five years old", old, 31, 1},
        {"step 0", noStep, 31, 1},
        {"weekly without weekday", noDays, 1, 1},
        {"ended before", ended, -1, -1},
        {"no end", endless, -1, -1},
    };
    // The same period and person twice, differing in DIARY_EVERY_OCCURRENCE alone.
    CDiaryBase every, due;
    ASSERT_EQ(every.Init(At(1), At(31), Filter(AllKinds | DIARY_EVERY_OCCURRENCE)), 1);
    ASSERT_EQ(due.Init(At(1), At(31), Filter(AllKinds)), 1);
    for (const Case& c : cases) {
        const s_DiaryItem* e = every.FindItem(c.rID);
        const s_DiaryItem* d = due.FindItem(c.rID);
        EXPECT_EQ(e ? static_cast<int>(e->occurrences.size()) : -1, c.everyDay) << c.what;
        EXPECT_EQ(d ? static_cast<int>(d->occurrences.size()) : -1, c.dueOnly) << c.what;
    }
    const s_DiaryItem* item = every.FindItem(dailyRID);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->overrides.size(), 1u);
    // Occurrences are in date order without gaps, so index i is day i + 1 and index 14 is 15
    // March. override is an index into item->overrides, here 0 for its single entry, and -1 where
    // the day has no task of its own.
    for (std::size_t i = 0; i < item->occurrences.size(); ++i) {
        EXPECT_EQ(Show(item->occurrences[i].date), Show(At(static_cast<int>(i) + 1, 9)));
        EXPECT_EQ(item->occurrences[i].override, i == 14 ? 0 : -1) << i;
    }
    EXPECT_EQ(Show(due.FindItem(dailyRID)->occurrences[0].date), Show(At(5, 9)));

    // The overridden day shows the occurrence only when asked to.
    s_DiarySegment segment;
    EXPECT_EQ(every.GetItemSegment(dailyRID, At(15), &segment, false), 0);
    EXPECT_EQ(every.GetItemSegment(dailyRID, At(15), &segment, true), 1);
    EXPECT_EQ(segment.occurrence, 1);
    EXPECT_EQ(every.GetItemSegment(dailyRID, At(16), &segment, false), 1);
    EXPECT_EQ(Show(segment.start), Show(At(16, 9)));
}

TEST_F(DiaryData, RecordChangesKeepTheStoreCurrent)
{
    const std::int64_t first = StoreNote(QStringLiteral("first"), At(11, 9), Person);
    const std::int64_t moved = StoreNote(QStringLiteral("moved"), At(11, 10), Person);
    const std::int64_t task = StoreTask(QStringLiteral("task"), At(11, 11), 30, Person);
    CDiaryBase diary;
    ASSERT_EQ(diary.Init(At(10), At(12), Filter(AllKinds)), 1);
    ASSERT_EQ(diary.Items().size(), 3u);
    const s_DiaryItem* before = diary.FindItem(task);
    ASSERT_NE(before, nullptr);
    // The position is kept rather than the pointer, since a pointer into the store may not outlive
    // a change to it. The checks below compare positions to show that slots do not shift.
    const std::size_t taskPosition = static_cast<std::size_t>(before - diary.Items().data());

    // The note moves to another person: its item leaves, its slot stays.
    s_Note note;
    ASSERT_TRUE(Notes()->DirectAccess(Db(), Facade().rID2ID(moved, false), note));
    note.REMIND_RESPONSIBLE = Other;
    ASSERT_EQ(Notes()->Add(Db(), &note, 1021, 1), 0);
    // The diary is told after the caches have caught up; otherwise it could look at the note as it
    // was before the write.
    UpdateCacheNow(Facade());
    EXPECT_EQ(diary.OnRecordChanged(Reg(moved)), 1);
    EXPECT_EQ(diary.FindItem(moved), nullptr);
    EXPECT_EQ(diary.Items().size(), 3u);
    EXPECT_EQ(diary.FindItem(task) - diary.Items().data(), static_cast<std::ptrdiff_t>(taskPosition));
    EXPECT_EQ(diary.OnRecordChanged(Reg(moved)), 0) << "neither qualifies nor was there";

    // A change that keeps it: the item is replaced in place.
    s_Task row = Tasks()->Get(Db(), Facade().rID2ID(task, false));
    row.SUBJECT = QStringLiteral("renamed");
    ASSERT_EQ(Tasks()->Add(Db(), &row, 1021, TASK_KIND_TASK), 0);
    UpdateCacheNow(Facade());
    EXPECT_EQ(diary.OnRecordChanged(Reg(task)), 1);
    EXPECT_EQ(diary.GetItemText(task), QStringLiteral("renamed"));
    EXPECT_EQ(diary.FindItem(task) - diary.Items().data(), static_cast<std::ptrdiff_t>(taskPosition));

    // A deleted record leaves; a new one joins at the end.
    s_Registration deleted = Reg(first);
    deleted.TYPE |= 1;
    EXPECT_EQ(diary.OnRecordChanged(deleted), 1);
    EXPECT_EQ(diary.FindItem(first), nullptr);
    const std::int64_t added = StoreNote(QStringLiteral("added"), At(12, 9), Person);
    UpdateCacheNow(Facade());
    EXPECT_EQ(diary.OnRecordChanged(Reg(added)), 1);
    // Two of the three slots are empty by now, but they are not reused: the new item takes index
    // 3, behind slots 0 to 2.
    EXPECT_EQ(diary.FindItem(added) - diary.Items().data(), 3);

    // Records of other tables, and kinds not shown, are not considered.
    std::int64_t accountID = 0, accountRID = 0;
    CurrentUserAccount(&accountID, &accountRID);
    EXPECT_EQ(Reg(accountRID).OID, 104);
    EXPECT_EQ(diary.OnRecordChanged(Reg(accountRID)), 0);
    CDiaryBase notesOnly;
    ASSERT_EQ(notesOnly.Init(At(10), At(12), Filter(DIARY_NOTES_OPEN)), 1);
    // The task exists and lies in the period, but this diary's filter asks for open notes alone.
    EXPECT_EQ(notesOnly.OnRecordChanged(Reg(task)), 0);
}

TEST_F(DiaryData, FilterTextsReadBackOrAreRefused)
{
    std::int64_t accountID = 0, accountRID = 0;
    CurrentUserAccount(&accountID, &accountRID);
    const QString rid = Facade().rID2RID(accountRID, false);
    // The flags include DIARY_ME, and the person is the user's own account, so ID and rID must
    // read back the same whether they come from the text or from the login.
    s_DiaryFilter written = Filter(0x0F05, accountID, accountRID);
    // The name holds the characters the text form itself separates by, '=' and ';', as well as
    // quotes and a line break. ToString has to encode them, or the text would split in the wrong
    // place.
    written.name = QStringLiteral("Team: a=b; \"x\", #1\r\n");
    const QString text = written.ToString(Facade());
    // Looks at the part before the first '=', which is the name as written; a bare ';' there would
    // be taken for the one before the flags.
    EXPECT_FALSE(text.left(text.indexOf(u'=')).contains(u';'));
    s_DiaryFilter read;
    ASSERT_TRUE(read.FromString(Facade(), text)) << text.toStdString();
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.ID, accountID);
    EXPECT_EQ(read.rID, accountRID);
    EXPECT_EQ(read.flags, 0x0F05);

    struct Case {
        QString text;
        bool accepted;
    };
    // A valid text is name=person;flags. An empty person passes along with flag 1024, DIARY_ME.
    // Refused are a missing or a third field, trailing letters in a number, the person 999999999,
    // a second bare '=' and an empty text.
    const Case cases[] = {
        {QStringLiteral("Mine=%1;1027").arg(rid), true},
        {QStringLiteral("Me=;1024"), true},
        {QStringLiteral("Mine=%1").arg(rid), false},
        {QStringLiteral("Mine=%1;12;3").arg(rid), false},
        {QStringLiteral("Mine=%1;12x").arg(rid), false},
        {QStringLiteral("Mine=12ab;5"), false},
        {QStringLiteral("Mine=999999999;5"), false},
        {QStringLiteral("a=b=%1;5").arg(rid), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        // The name is set beforehand so that a refused text can be seen to leave it as it was.
        s_DiaryFilter f = Filter(7);
        f.name = QStringLiteral("kept");
        EXPECT_EQ(f.FromString(Facade(), c.text), c.accepted) << c.text.toStdString();
        if (!c.accepted) {
            EXPECT_EQ(f.name, QStringLiteral("kept")) << "never half-read: " << c.text.toStdString();
        }
    }
}

} // namespace
} // namespace zq::diary::test
