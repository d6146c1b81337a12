// The task manager's search over 100,000 tasks, each timed until the whole
// list is shown (every row listed, the grid scrolled to its last row and
// painted), against its reference: the same statement with the same bound
// pattern read with the same bindings (the same recordset and rowsets, each
// row's task and registration columns read into their records by the table
// objects, as the list's reader does), nothing listed; list and reference
// taken in turns, medians. A broad search stops at gridmax + 1 rows, a
// narrow one reads the whole table for 50. Then the empty search over every
// record at gridmax 100,000 and 500 (ManagerListFigures): its first page, the
// whole list scrolled to its end against a plain read of the same rows, and
// the peak memory against the rows' texts. Prints the figures and ratios
// (target: at most 1.5); asserts nothing.
#include "tests/support/ManagerSearchTiming.h"

#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabTask.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int Tasks = zq::test::BenchSize(100000, 4000);
constexpr int GridMax = 500;
constexpr int Rounds = 9;

// Subjects "task <n>", every 2000th "rare task <n>"; priorities and states mixed.
void Seed(zq::fb::FbSession& s)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Tasks) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (2000000 + :I, '10020' || LPAD(:I, 5, '0'), 'TASK', 1021, 1, 2, 35, 1, 1, 0, 1, 0); "
              "INSERT INTO TASK (ID, REG_ID, \"DATE\", TEXT, SUBJECT, \"TYPE\", PRIORITY, DURATION, SET0, REC_TYPE, "
              "REC_EVERY) VALUES (3000000 + :I, 2000000 + :I, CURRENT_TIMESTAMP, 'Description of the task', "
              "IIF(MOD(:I, 2000) = 1999, 'rare task ', 'task ') || :I, MOD(:I, 4), MOD(:I, 3), 30 + MOD(:I, 120), 0, 0, 1); "
              "I = I + 1; END END");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqTodo")};
    options.seed = Seed;
    options.answer = IDOK;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const QVariant gridMax(GridMax);
    host.Services()->SetOption(u"gridmax", &gridMax);
    const QString manager = QStringLiteral("taskManager");
    zq::test::ManagerControls controls = zq::test::OpenManager(host, 37027, manager);
    if (!controls.grid) {
        std::fprintf(stderr, "the manager did not open\n");
        return 1;
    }

    CDynDatabase& facade = host.Facade();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM TASK n, REGISTRATION r WHERE n.REG_ID = r.ID AND "
                                       "n.\"SUBJECT\" LIKE ?%3")
                            .arg(CExtDatabase::PrefixColumns(host.Table<CDAOTabTask>(35)->GetColumns(), QStringLiteral("n."),
                                                             QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 QLatin1String(zq::db::LikeEscape));
    CDAOTabTask& tasks = *host.Table<CDAOTabTask>(35);
    const auto readTask = zq::test::RecordReader<s_Task>(tasks, facade);
    std::printf("Task manager search, %d tasks, gridmax %d, list and reference in turns, median of %d each\n", Tasks,
                GridMax, Rounds);
    // The reference reads as far as the list's statement is read: gridmax + 1
    // rows, or to its end.
    bool measured = zq::test::CompareSearches(
        controls, facade.m_database, sql,
        {{"broad (stops at gridmax+1)", QStringLiteral("task"), GridMax + 1, GridMax + 1},
         {"narrow (the whole table, 1 in 2,000)", QStringLiteral("rare"), Tasks / 2000, 0}},
        readTask, Rounds);

    // The empty search over every record at gridmax 100,000 and 500.
    const zq::db::QueryParams every {*zq::db::LikeContainsAsTyped(QString(), zq::db::LikeColumn::Plain)};
    measured = zq::test::ManagerListFigures(
        host, {"Task manager", Tasks,
               [&](int) {
                   controls = zq::test::ReopenManager(host, controls, 37027, manager);
                   return controls.grid;
               },
               [&] { emit controls.find->clicked(); },
               [&](int limit) { zq::test::ReadRows(facade.m_database, sql, every, limit, readTask); },
               [&] { return zq::test::TextBytes(facade.m_database, sql, every); }})
        && measured;
    return measured ? 0 : 1;
}
