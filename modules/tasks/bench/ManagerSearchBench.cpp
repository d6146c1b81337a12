// The task manager's search over 100,000 tasks to a filled grid of gridmax+1
// rows, against the same statement read with CRecordsetU alone (every column
// of the same rows, the same rowsets), in one run. Prints the times and their
// ratio; the target is a ratio of at most 1.5.
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabTask.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Tasks = 100000;
constexpr int GridMax = 500;
constexpr int Rounds = 15;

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

template <class F>
double Median(F&& run)
{
    return zq::test::MedianMs(run, Rounds);
}


// The statement of the search, read bare: every column, the rows up to the
// limit and one more (as the search reads them).
int ReadBare(CDynDatabase& facade, const QString& sql, const QString& typed, int limit)
{
    return zq::test::ReadAlone(facade.m_database, sql, {*zq::db::LikeContainsAsTyped(typed, zq::db::LikeColumn::Plain)},
                               limit + 1);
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
    QWidget* window = host.OpenView(37027);
    QWidget* view = window && window->objectName() == QLatin1String("taskManager")
        ? window
        : (window ? window->findChild<QWidget*>(QStringLiteral("taskManager")) : nullptr);
    if (!view) {
        std::fprintf(stderr, "the manager did not open\n");
        return 1;
    }
    auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 1706));
    auto* find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
    auto* grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));

    CDynDatabase& facade = host.Facade();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM TASK n, REGISTRATION r WHERE n.REG_ID = r.ID AND "
                                       "n.\"SUBJECT\" LIKE ?%3")
                            .arg(CExtDatabase::PrefixColumns(host.Table<CDAOTabTask>(35)->GetColumns(), QStringLiteral("n."),
                                                             QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 QLatin1String(zq::db::LikeEscape));
    std::printf("Task manager search, %d tasks, gridmax %d, median of %d runs\n", Tasks, GridMax, Rounds);
    std::printf("%-34s %10s %10s %8s %6s\n", "search", "manager ms", "bare ms", "ratio", "rows");
    for (const auto& [name, typed] : {std::pair {"broad (stops at gridmax+1)", QStringLiteral("task")},
                                       std::pair {"narrow (the whole table, 50 rows)", QStringLiteral("rare")}}) {
        edit->setText(typed);
        // The button's signal, as a click sends it.
        const double manager = Median([&] { emit find->clicked(); });
        const int rows = grid->Data().RowCount();
        int bareRows = 0;
        const double bare = Median([&] { bareRows = ReadBare(facade, sql, typed, GridMax); });
        std::printf("%-34s %10.1f %10.1f %8.2f %6d\n", name, manager, bare, manager / bare, rows);
        if (bareRows != rows)
            std::printf("  (the bare read gave %d rows)\n", bareRows);
    }
    return 0;
}
