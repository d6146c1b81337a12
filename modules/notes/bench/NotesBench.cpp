// Costs of the notes module on 100,000 notes of 50 owners, 20,000 of them
// with a reminder:
// - GetOverdue for one owner (through the export, as another module calls
//   it), against the same statement read with the recordset alone;
// - the note manager's search up to the row limit + 1, timed until the whole
//   list is shown (every row listed, the grid scrolled to its last row and
//   painted), against its reference: the same statement with the same bound
//   pattern read with the same bindings (each row's note and registration
//   columns read into their records by the table objects, as the list's
//   reader does), nothing listed; the two taken in turns, medians;
// - the note manager's empty search over the 100,000 notes at gridmax
//   100,000 and 500 (ManagerListFigures: first page, the whole list scrolled
//   to its end against a plain read of the same rows, peak memory against
//   the rows' texts);
// - the first page (the search returned and the grid painted its first
//   rows) of Reminders over 100,000 reminders of the user (added after the
//   start) at gridmax 100,000.
// Prints the times and their ratios; asserts nothing; exits non-zero when a
// list cannot be measured.
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ManagerSearchTiming.h"

#include "modules/notes/NoteExports.h"

#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"
#include "platform/dynload/ModuleExports.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using zq::test::ReadAlone;

const int Notes = zq::test::BenchSize(100000, 1000);
constexpr int Owners = 50;
constexpr int ReminderEvery = 5;  // 20,000 reminders
const int Runs = zq::test::BenchRuns(20);
constexpr std::int64_t FirstOwner = 900000;

void Seed(zq::fb::FbSession& s)
{
    // The owners: users with their registrations.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Owners) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
              "(800000 + :I, '1000' || (800000 + :I), 'AUSER', 1, 1, 110, 1, 0); "
              "INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES "
              "(" + std::to_string(FirstOwner) + " + :I, 800000 + :I, 'OWNER' || :I, 0, 1, 1); I = I + 1; END END");
    // The notes: every fifth with a reminder, due over 400 days.
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Notes)
              + ") DO BEGIN R = 2000000 + :I; "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") VALUES "
              "(:R, '1' || :R, 'NOTE', 1, 1 + MOD(:I, 5), 103, " + std::to_string(FirstOwner) + ", "
              + std::to_string(FirstOwner) + " + MOD(:I, " + std::to_string(Owners) + "), 1, 0); "
              "INSERT INTO NOTE (ID, REG_ID, \"DATE\", SET0, REMIND_DATE, SUBJECT, REMIND_TEXT) VALUES "
              "(3000000 + :I, :R, TIMESTAMP '2024-01-01 08:00:00', IIF(MOD(:I, " + std::to_string(ReminderEvery)
              + ") = 0, 2, 0), DATEADD(MOD(:I, 400) DAY TO TIMESTAMP '2024-01-01 09:00:00'), "
              "'Subject number ' || :I, NULL); I = I + 1; END END");
}

void Report(const char* what, double module, double alone, int rows)
{
    std::printf("%-44s %8.2f ms  recordset alone %8.2f ms  ratio %.2f  (%d rows)\n", what, module, alone, module / alone,
                rows);
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqMemo")};
    options.seed = Seed;
    std::printf("Seeding %d notes ...\n", Notes);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    CDynDatabase& facade = host.Facade();
    CExtDatabase& db = facade.m_database;
    auto* overdue = zq::dynload::FindFunction<GetOverdueFn>(zq::notes::NotesLibrary, zq::notes::GetOverdueExport);
    auto* notes = host.Table<CDAOTabNote>(103);
    if (!overdue || !notes) {
        std::printf("the module's export or the NOTE table object is missing\n");
        return 1;
    }

    // GetOverdue for one owner over a quarter (owner 10 has reminders: every
    // fifth note has one, and owners take the notes in turn).
    const CExtStringArray owners {facade.ID2RID(QStringLiteral("AUSER"), FirstOwner + 10, true)};
    const CTimestamp from(2024, 3, 1), to(2024, 5, 31, 23, 59, 59, 999000000);
    int rows = 0;
    const double module = zq::test::MeanMs([&] {
        CNoteArray found;
        overdue(&owners, from, to, &found);
        rows = static_cast<int>(found.size());
    }, Runs);
    // The statement the module reads (registrations first, each note by its registration).
    const QString sql = QStringLiteral("SELECT %1 FROM REGISTRATION r LEFT JOIN NOTE t ON t.REG_ID = r.ID "
                                       "WHERE r.OWNERU IN (%2) AND r.OID = %3 "
                                       "AND BIN_AND(t.SET0, 2) > 0 AND t.REMIND_DATE >= '%4' AND t.REMIND_DATE <= '%5'")
                            .arg(CExtDatabase::PrefixColumns(notes->GetColumns(), QStringLiteral("t."), QStringLiteral(",")))
                            .arg(FirstOwner + 10)
                            .arg(notes->GetTableID())
                            .arg(Timestamp2SQL(from), Timestamp2SQL(to));
    const double alone = zq::test::MeanMs([&] { ReadAlone(db, sql, {}, 0); }, Runs);
    Report("GetOverdue, one owner, a quarter", module, alone, rows);

    // The note manager's search by subject, to the row limit + 1.
    const int gridmax = 100;
    const QVariant limit(gridmax);
    host.Services()->SetOption(u"gridmax", &limit);
    // A view opened as the program opens it, its window of a usual size. A
    // view takes the row limit when it opens: the window open before (of
    // any view) is closed first, or OpenView would bring that one back.
    QWidget* window = nullptr;
    const auto openView = [&](int viewID) -> CItemFormView* {
        if (window) {
            window->close();
            delete window;
        }
        window = host.OpenView(viewID);
        CItemFormView* view = window ? window->findChild<CItemFormView*>() : nullptr;
        if (!view)
            view = qobject_cast<CItemFormView*>(window);
        if (window)
            window->resize(1200, 800);
        return view;
    };
    CItemFormView* view = openView(37501);
    auto* text = view ? qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 10706)) : nullptr;
    auto* find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016)) : nullptr;
    auto* grid = view ? qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10001)) : nullptr;
    if (!text || !find || !grid) {
        std::printf("the note manager did not open\n");
        return 1;
    }
    text->setText(QStringLiteral("number 1"));
    const QString searchSql =
        QStringLiteral("SELECT %1, %2 FROM NOTE n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"SUBJECT\" LIKE ?%3")
            .arg(CExtDatabase::PrefixColumns(notes->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."), QStringLiteral(",")),
                 QLatin1String(zq::db::LikeEscape));
    const auto pattern = zq::db::LikeContainsAsTyped(QStringLiteral("number 1"), zq::db::LikeColumn::Plain);
    const auto readNote = zq::test::RecordReader<s_Note>(*notes, facade);
    const zq::test::InTurns search = zq::test::CompareInTurns(
        *grid, [&] { find->click(); }, gridmax + 1,
        [&] {
            zq::test::ReadRows(db, searchSql, {*pattern}, gridmax + 1, readNote);
        },
        Runs);
    std::printf("%-44s %8.2f ms  reference %8.2f ms  ratio %.2f  (%d rows; whole list, in turns, medians)\n",
                "Note manager search, subject, to gridmax + 1", search.list, search.reference,
                search.list / search.reference, search.rows);
    std::printf("%-44s %8.2f ms  ratio without them %.2f\n", "  of which the window's two paints", search.paints,
                (search.list - search.paints) / search.reference);
    bool measured = search.rows == gridmax + 1;

    // The empty search over the 100,000 notes at gridmax 100,000 and 500.
    const zq::db::QueryParams every {*zq::db::LikeContainsAsTyped(QString(), zq::db::LikeColumn::Plain)};
    measured = zq::test::ManagerListFigures(
        host, {"Note manager", Notes,
               [&](int) -> CExtGrid* {
                   view = openView(37501);
                   text = view ? qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 10706)) : nullptr;
                   find = view ? qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016)) : nullptr;
                   if (!text || !find)
                       return nullptr;
                   text->setText(QString());
                   return qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10001));
               },
               [&] { find->click(); },
               [&](int rows) { zq::test::ReadRows(db, searchSql, every, rows, readNote); },
               [&] { return zq::test::TextBytes(db, searchSql, every); }})
        && measured;

    const QVariant all(100000);
    host.Services()->SetOption(u"gridmax", &all);
    // 100,000 reminders of the user, listed by Reminders' text search.
    host.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Notes)
                 + ") DO BEGIN R = 5000000 + :I; "
                   "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
                   "VALUES (:R, '1' || :R, 'NOTE', 1, 1, 103, " + std::to_string(facade.GetCurrentUserID()) + ", "
                 + std::to_string(facade.GetCurrentUserID()) + ", 1, 0); "
                   "INSERT INTO NOTE (ID, REG_ID, \"DATE\", SET0, REMIND_DATE, SUBJECT, REMIND_TEXT) VALUES "
                   "(6000000 + :I, :R, TIMESTAMP '2024-01-01 08:00:00', 2, "
                   "DATEADD(MOD(:I, 400) DAY TO TIMESTAMP '2024-01-01 09:00:00'), 'Reminder ' || :I, NULL); "
                   "I = I + 1; END END");
    CItemFormView* remindView = openView(37518);
    auto* refresh = remindView ? qobject_cast<QPushButton*>(zq::win::dlgItem(remindView, 11019)) : nullptr;
    auto* overdueMode = remindView ? qobject_cast<QAbstractButton*>(zq::win::dlgItem(remindView, 11005)) : nullptr;
    auto* remindGrid = remindView ? qobject_cast<CExtGrid*>(zq::win::dlgItem(remindView, 10001)) : nullptr;
    if (!refresh || !overdueMode || !remindGrid) {
        std::printf("Reminders did not open\n");
        return 1;
    }
    // "Overdue on" today: every reminder of the user (all are due in 2024 and 2025).
    overdueMode->click();
    zq::test::HandlePending();
    zq::test::WaitFor([&] { return !remindGrid->property("readingRows").toBool(); }, 60000);
    const zq::test::FirstPages f = zq::test::FirstPagesOf(*remindGrid, [&] { refresh->click(); }, Notes);
    std::printf("%-44s first page %.1f / %.1f / %.1f ms (min/median/max of 3), %d rows listed\n",
                "Reminders, overdue today, gridmax 100,000", f.ms.min, f.ms.median, f.ms.max, f.rows);
    return measured && f.rows == Notes ? 0 : 1;
}
