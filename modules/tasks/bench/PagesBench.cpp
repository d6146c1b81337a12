// The task pages in their record windows: the Tasks page of an account with
// 5,000 linked tasks (each linked twice) against its statement read with
// CRecordsetU alone, and the Subtasks page of a daily rule to 2100 with
// 1,000 overrides and "ignore year selection" against the bare walk of the
// rule's occurrences. Prints the times and their ratios (targets 1.5 and 2).
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "modules/tasks/OccurrenceRows.h"
#include "moduletables/CDAOTabTask.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QCheckBox>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Measures how long two task pages take to fill and compares each with the bare database or rule
// work behind it. Seed writes an account with linked tasks and a daily rule with overrides,
// OpenPage brings up each page in its record window, and main times the pages, the bare reads, the
// walk and the merge in turn. The figures are medians and are only printed; the exit code depends
// on the row counts, not on the times. The IDs in the constants, the seed and the statements must
// agree.
const int LinkedTasks = zq::test::BenchSize(5000, 300);
const int Overrides = zq::test::BenchSize(1000, 20);
const int Rounds = zq::test::BenchRuns(7);
// Account and Rule are registration IDs, used to open the records; RuleTask is the ID of the
// rule's TASK row, used for reading it and its overrides. Seed repeats them as literals, so a
// change here must be made there too.
constexpr std::int64_t Account = 1900000, Rule = 2100000, RuleTask = 3100000;

// Each kind of row has its own ID range. Linked tasks take registrations from 2000000 up and the
// rule sits at 2100000, so LinkedTasks must stay at or below 100,000; the five-digit LPAD sets the
// same bound.
void Seed(zq::fb::FbSession& s)
{
    // The registration is 1900000 but the ACCOUNT row below is 1900001. The page's statement needs
    // both: links point to the first, RESPONSIBLE and SUPERVISOR to the second.
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
              "OWNERG, UMASK, \"TYPE\") VALUES (1900000, '10019000000', 'ACCOUNT', 1021, 1, 2, 104, 1, 1, 0, 1, 0)");
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (1900001, 1900000, 'Bench account')");
    // Every task gets two links to the account with the same relation, so that the page has
    // duplicates to fold. Task 7, for example, has the links 4000014 and 4000015, an even and an
    // odd ID that cannot collide with those of its neighbours.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(LinkedTasks) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (2000000 + :I, '10020' || LPAD(:I, 5, '0'), 'TASK', 1021, 1, 2, 35, 1, 1, 0, 1, 0); "
              "INSERT INTO TASK (ID, REG_ID, \"DATE\", SUBJECT, \"TYPE\", PRIORITY, DURATION, SET0, REC_TYPE, REC_EVERY) "
              "VALUES (3000000 + :I, 2000000 + :I, CURRENT_TIMESTAMP, 'task ' || :I, MOD(:I, 4), MOD(:I, 3), 30, 0, 0, 1); "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000000 + 2 * :I, 2000000 + :I, "
              "1900000, 3501); "
              "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (4000001 + 2 * :I, 2000000 + :I, "
              "1900000, 3501); "
              "I = I + 1; END END");
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
              "OWNERG, UMASK, \"TYPE\") VALUES (2100000, '10021000000', 'TASK', 1021, 1, 3, 35, 1, 1, 0, 1, 0)");
    // One occurrence a day from 2026 to the end of 2100 gives the walk tens of thousands of steps.
    s.execute("INSERT INTO TASK (ID, REG_ID, \"DATE\", SUBJECT, \"TYPE\", PRIORITY, DURATION, SET0, REC_TYPE, REC_EVERY, "
              "REC_START, REC_END) VALUES (3100000, 2100000, '2026-01-01 09:00:00', 'daily', 0, 1, 30, 0, 1, 1, "
              "'2026-01-01 09:00:00', '2100-12-31 00:00:00')");
    // The overrides lie seven days apart at the rule's own time of day, so each falls on an
    // occurrence: number 2 is on 2026-01-15 at 09:00. With 1,000 of them the last is 6,993 days
    // after the start, still well before the rule's end. The tie in TASK_RECURRENCE carries the
    // same date as the override task.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Overrides) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (2200000 + :I, '10022' || LPAD(:I, 5, '0'), 'TASK', 1021, 1, 2, 35, 1, 1, 0, 1, 0); "
              "INSERT INTO TASK (ID, REG_ID, \"DATE\", SUBJECT, \"TYPE\", PRIORITY, DURATION, SET0, REC_TYPE, REC_EVERY) "
              "VALUES (3200000 + :I, 2200000 + :I, DATEADD(7 * :I DAY TO TIMESTAMP '2026-01-01 09:00:00'), 'override ' || :I, "
              "0, 1, 30, 0, 0, 1); "
              "INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (4100000 + :I, 2100000, "
              "DATEADD(7 * :I DAY TO TIMESTAMP '2026-01-01 09:00:00'), 3100000, 3200000 + :I); "
              "I = I + 1; END END");
}

// Opens the record, makes sure it has a lower folder, shows the wanted page there and finds the
// view by its object name. Returns null when the window is of another kind or the view is not
// found, which main checks before using either page.
CFrameView* OpenPage(zq::test::ModuleTestHost& host, std::int64_t rID, int viewID, const char* name)
{
    auto* frame = qobject_cast<CRecordSplitFrame*>(host.OpenRecord(rID));
    if (!frame)
        return nullptr;
    // The page is searched for among the frame's folders, so a missing lower folder has to be
    // asked for first.
    if (!frame->LowerFolder())
        frame->RouteCommand(33097);
    for (CFolderFrame* folder : frame->findChildren<CFolderFrame*>())
        if (folder->viewIDs.contains(viewID))
            folder->ShowPage(viewID, true);
    return frame->findChild<CFrameView*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name while the application object is built, so this must come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    // The second module is loaded because the Tasks page is opened inside an account's record
    // window.
    options.modules = {QStringLiteral("zqTodo"), QStringLiteral("zqContacts")};
    options.seed = Seed;
    options.answer = IDOK;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    // The limit is set to twice the number of tasks, 10,000 for 5,000, so that it does not cut the
    // list short and spoil the comparison. It is set before the pages open.
    const QVariant gridMax(2 * LinkedTasks);
    host.Services()->SetOption(u"gridmax", &gridMax);
    // The accounts' own forms may not be in this build: a plain form stands in above the page.
    for (const int form : {41502, 41506})
        if (s_DynView* view = host.Services()->FindView(form); view && !view->viewClass)
            view->viewClass = &CItemFormView::staticMetaObject;
    CDynDatabase& facade = host.Facade();
    auto* tasks = host.Table<CDAOTabTask>(35);

    CFrameView* taskPage = OpenPage(host, Account, 37006, "taskChildView");
    CFrameView* subtasks = OpenPage(host, Rule, 37028, "recChildView");
    if (!taskPage || !subtasks) {
        std::fprintf(stderr, "the pages did not open\n");
        return 1;
    }
    auto* taskGrid = qobject_cast<CExtGrid*>(zq::win::dlgItem(taskPage, 10000));
    auto* occurrenceGrid = qobject_cast<CExtGrid*>(zq::win::dlgItem(subtasks, 10000));
    // Clicked before any timing, so that the measured runs of the Subtasks page all work with the
    // same setting.
    qobject_cast<QCheckBox*>(zq::win::dlgItem(subtasks, 10129))->click();

    // The subquery joins only the link with the lowest ID, so a task linked twice gives one row:
    // 5,000 rows rather than 10,000. The outer join keeps tasks without a link, which the last
    // condition admits when the account holds one of their roles.
    const QString sql = QStringLiteral(
                            "SELECT %1, %2, %3 FROM TASK n JOIN REGISTRATION r ON n.REG_ID = r.ID "
                            "LEFT OUTER JOIN OBJECT_RELATION2 rel ON rel.ID = (SELECT MIN(x.ID) FROM OBJECT_RELATION2 x "
                            "WHERE x.REG_ID = r.ID AND x.LINK_REG_ID = ? AND x.REL_INDEX = ?) "
                            "WHERE (rel.ID IS NOT NULL OR n.RESPONSIBLE = ? OR n.SUPERVISOR = ?)")
                            .arg(CExtDatabase::PrefixColumns(tasks->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."),
                                                             QStringLiteral(",")));
    // The values follow the question marks in order: the account's registration ID and the
    // relation for the subquery, then the ACCOUNT row's ID once for each role.
    const zq::db::QueryParams params {zq::db::QueryParam::Int64(Account), zq::db::QueryParam::Int64(3501),
                                      zq::db::QueryParam::Int64(1900001), zq::db::QueryParam::Int64(1900001)};
    std::printf("Task pages, median of %d runs\n", Rounds);
    std::printf("%-44s %10s %10s %8s %7s\n", "page", "page ms", "bare ms", "ratio", "rows");
    const double page = zq::test::MedianMs([&] { taskPage->onCommand(33051); }, Rounds);
    int bareRows = 0;
    const double bare = zq::test::MedianMs([&] { bareRows = zq::test::ReadAlone(facade.m_database, sql, params); }, Rounds);
    std::printf("%-44s %10.1f %10.1f %8.2f %7d\n", "Tasks: 5,000 tasks linked twice", page, bare, page / bare,
                taskGrid->Data().RowCount());
    // Different counts mean that page and statement did different work, so the ratio above would
    // say nothing; the same comparison makes the program return 1.
    if (bareRows != taskGrid->Data().RowCount())
        std::printf("  (the bare read gave %d rows)\n", bareRows);

    s_Task rule;
    // The rule is read once, outside the timing, so the walk and the merge below measure no
    // database access for it.
    tasks->DirectAccess(facade.m_database, RuleTask, rule);
    const double occurrences = zq::test::MedianMs([&] { subtasks->onCommand(33051); }, Rounds);
    int walked = 0;
    const double walk = zq::test::MedianMs(
        [&] {
            // Every round starts from a fresh copy, so that no round depends on what an earlier
            // one did to the task.
            s_Task copy = rule;
            CTimestamp d = copy.REC_START;
            const CTimestamp limit = copy.REC_END;
            // Counting starts at 1 because the start date is itself an occurrence and the loop
            // counts only those after it. A rule of three days gives 1 plus two successful calls,
            // so 3.
            walked = 1;
            while (copy.GetNextOccurrence(&d, &limit))
                ++walked;
        },
        Rounds);
    std::printf("%-44s %10.1f %10.1f %8.2f %7d\n", "Subtasks: daily to 2100, 1,000 overrides", occurrences, walk,
                occurrences / walk, occurrenceGrid->Data().RowCount());
    std::printf("  (the walk met %d occurrences)\n", walked);
    // The merge alone: the walk with the overrides found by day.
    std::vector<zq::tasks::s_OccurrenceRow> read;
    // Builds the override rows once, before the timing. They carry just the tie and the override's
    // task ID; the other task fields keep their defaults, so the figure covers merging and not the
    // filling of whole rows.
    CTaskRecurrenceArray ties;
    host.Table<CDAOTabTaskRecurrence>(117)->Find(facade.m_database, RuleTask, &ties);
    for (const s_TaskRecurrence& tie : ties) {
        auto source = std::make_shared<zq::tasks::s_OccurrenceOverride>();
        source->recurrence = tie;
        source->task.ID = tie.TASK_OVERRIDE;
        zq::tasks::s_OccurrenceRow row;
        row.source = std::move(source);
        read.push_back(row);
    }
    std::size_t merged = 0;
    const double merge = zq::test::MedianMs(
        [&] {
            // The merge adds to the vector it is given, so each round needs its own copy. That
            // copy is part of the measured time, but the rows hold shared pointers, so the
            // override data itself is not duplicated.
            std::vector<zq::tasks::s_OccurrenceRow> rows = read;
            zq::tasks::AddOccurrences(rule, 0, true, rows, {});
            merged = rows.size();
        },
        Rounds);
    std::printf("%-44s %10.1f %10.1f %8.2f %7zu\n", "  of which the merge with 1,000 overrides", merge, walk, merge / walk,
                merged);
    // The page's statement of the overrides read alone (no row made of it).
    const QString overridesSql =
        QStringLiteral("SELECT %1, %2, %3 FROM TASK n, REGISTRATION r, TASK_RECURRENCE rel WHERE n.REG_ID = r.ID "
                       "AND rel.TASK = ? AND rel.TASK_OVERRIDE = n.ID")
            .arg(CExtDatabase::PrefixColumns(tasks->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(",")),
                 CExtDatabase::PrefixColumns(host.Table<CDAOTabTaskRecurrence>(117)->GetColumns(), QStringLiteral("rel."),
                                             QStringLiteral(",")));
    int overrides = 0;
    const double overridesRead = zq::test::MedianMs(
        [&] {
            // Reads the same joined columns for the overrides without making rows of them; the
            // count must equal Overrides for the program to return 0.
            overrides = zq::test::ReadAlone(facade.m_database, overridesSql, {zq::db::QueryParam::Int64(RuleTask)});
        },
        Rounds);
    std::printf("%-44s %10.1f %10.1f %8.2f %7d\n", "  of which the read of the overrides", overridesRead, walk, overridesRead / walk, overrides);
    // An estimate, made by subtracting one median from another: a page of 120 ms with a read of 20
    // ms would leave 100 ms to set against the walk.
    std::printf("%-44s %10.1f %10.1f %8.2f\n", "  the page without that read", occurrences - overridesRead, walk,
                (occurrences - overridesRead) / walk);
    // The bare work of the page as a whole: its overrides read plainly, then the walk.
    std::printf("%-44s %10.1f %10.1f %8.2f\n", "  the page against that read and the walk", occurrences, overridesRead + walk,
                occurrences / (overridesRead + walk));
    // A page that listed nothing, or other rows than its statement, measured nothing.
    return taskGrid->Data().RowCount() == LinkedTasks && bareRows == LinkedTasks && occurrenceGrid->Data().RowCount() > 0
               && overrides == Overrides
        ? 0
        : 1;
}
