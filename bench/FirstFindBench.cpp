// The first Find after the start against the same Find again, on large
// server databases kept between runs (made once, some minutes: 1,000,000
// accounts; 450,000 notes): per list three runs, each on a fresh
// connection (a new host: the module loaded, connected, the manager opened
// at the default gridmax), the empty Find's first page (the search returned
// and the grid painted its first rows), then the same Find again once the
// first list is complete. Prints min/median/max of both and of their ratio;
// the target is a first page after the start of at most 200 ms. Exits
// non-zero when a list cannot be measured.
#include "tests/support/BenchSmoke.h"
#include "tests/support/ListTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "platform/fbcreate/FbSession.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int FindId = 11016;
constexpr int TextId = 10706;
constexpr int GridMax = 1000;  // the option's default

// `count` records of a table with their registrations (R), one insert each.
std::string Records(int count, const std::string& table, int oid, const std::string& otype, const std::string& insert)
{
    return "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(count)
        + ") DO BEGIN R = 2000000 + :I; "
          "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE) VALUES "
          "(:R, '1' || :R, '" + table + "', 1, " + otype + ", " + std::to_string(oid) + ", 1, 0, 1021); "
        + insert + " I = I + 1; END END";
}

std::string AccountsSeed(int accounts)
{
    return Records(accounts, "ACCOUNT", 104, "2",
                   "INSERT INTO ACCOUNT (ID, REG_ID, NAME, LASTNAME, PRENAME, SET0, RESIDENCE_CITY) VALUES "
                   "(5000000 + :I, :R, 'Person number ' || :I, 'Number ' || :I, 'Person', 16, 'Town');");
}

std::string NotesSeed(int notes)
{
    return Records(notes, "NOTE", 103, "1 + MOD(:I, 5)",
                   "INSERT INTO NOTE (ID, REG_ID, \"DATE\", SET0, SUBJECT) VALUES "
                   "(5000000 + :I, :R, TIMESTAMP '2024-01-01 08:00:00', 0, 'Subject number ' || :I);");
}

struct ListCase {
    const char* name;
    const char* module;
    int viewId;
    int gridId;
    int records;
    std::string (*seed)(int records);
};

// The manager's controls in the window the view opened.
struct Manager {
    QLineEdit* text = nullptr;
    QPushButton* find = nullptr;
    CExtGrid* grid = nullptr;
};

Manager FindManager(QWidget* window, int gridId)
{
    Manager m;
    if (!window)
        return m;
    for (auto* button : window->findChildren<QPushButton*>()) {
        if (zq::win::ctrlId(button) != FindId)
            continue;
        QWidget* view = button->parentWidget();
        m.find = button;
        m.text = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, TextId));
        m.grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, gridId));
        break;
    }
    return m;
}

struct Run {
    double first = 0;
    double again = 0;
};

// One run on a fresh connection; false with the reason printed when the
// list could not be measured.
bool MeasureOnce(const ListCase& list, Run& run)
{
    zq::test::ModuleHostOptions options;
    options.modules = {QString::fromLatin1(list.module)};
    options.database = zq::test::ModuleHostOptions::Database::Server;
    const std::string sql = list.seed(list.records);
    options.seed = [sql](zq::fb::FbSession& s) { s.execute(sql); };
    options.keptDatabase = std::string("firstfind-") + list.module + "-" + std::to_string(list.records);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("  host: %s\n", qPrintable(host.Error()));
        return false;
    }
    QWidget* window = host.OpenView(list.viewId);
    const Manager m = FindManager(window, list.gridId);
    if (!m.text || !m.find || !m.grid) {
        std::printf("  the manager did not open\n");
        return false;
    }
    window->resize(1200, 800);
    m.text->clear();
    // Past gridmax the list shows one row more, with its message.
    const int rows = std::min(list.records, GridMax + 1);
    const auto find = [&] { m.find->click(); };
    const zq::test::ListTiming first = zq::test::TimeList(*m.grid, find, rows);
    const zq::test::ListTiming again = zq::test::TimeList(*m.grid, find, rows);
    if (first.rows != rows || again.rows != rows || first.firstPageRows == 0 || again.firstPageRows == 0) {
        std::printf("  listed %d and %d rows (first pages %d and %d), not %d\n", first.rows, again.rows,
                    first.firstPageRows, again.firstPageRows, rows);
        return false;
    }
    run.first = first.firstPageMs;
    run.again = again.firstPageMs;
    return true;
}

} // namespace

int main()
{
    const int runs = zq::test::BenchRuns(3);
    const ListCase lists[] = {
        {"Account manager", "zqContacts", 41514, 10000, zq::test::BenchSize(1000000, 2000), AccountsSeed},
        {"Note manager", "zqMemo", 37501, 10001, zq::test::BenchSize(450000, 900), NotesSeed},
    };
    std::printf("The empty Find's first page after the start and again, gridmax %d, a fresh connection a run "
                "(target: after the start <= 200 ms)\n",
                GridMax);
    std::printf("%-34s %26s %26s %22s\n", "list", "after start ms", "again ms", "ratio");
    std::printf("%-34s %26s %26s %22s\n", "", "min / median / max", "min / median / max", "min / median / max");
    bool measured = true;
    for (const ListCase& list : lists) {
        std::printf("%s, %d records (the database is made on the first run, then kept) ...\n", list.name, list.records);
        std::fflush(stdout);
        std::vector<double> first, again, ratio;
        for (int i = 0; i < runs; ++i) {
            Run run;
            if (!MeasureOnce(list, run)) {
                measured = false;
                break;
            }
            first.push_back(run.first);
            again.push_back(run.again);
            ratio.push_back(run.first / run.again);
        }
        if (first.size() != static_cast<std::size_t>(runs))
            continue;
        const zq::test::Spread f = zq::test::SpreadOf(first), a = zq::test::SpreadOf(again),
                               r = zq::test::SpreadOf(ratio);
        const std::string label = std::string(list.name) + ", " + std::to_string(list.records);
        std::printf("%-34s %7.1f / %7.1f / %7.1f %7.1f / %7.1f / %7.1f %6.2f / %6.2f / %6.2f\n", label.c_str(), f.min,
                    f.median, f.max, a.min, a.median, a.max, r.min, r.median, r.max);
        std::fflush(stdout);
    }
    return measured ? 0 : 1;
}
