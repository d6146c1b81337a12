// The text strings view's search over 100,000 STRING rows on an embedded
// scratch database through the project's ODBC driver, two searches:
// - broad: every string matches, so the statement stops after gridmax + 1
//   (501) rows and the view lists gridmax (500);
// - narrow: one string in 2,000 matches, so the statement reads the whole
//   table for 50 rows.
// Each is timed until the whole list is shown (the grid scrolled to its last
// row and painted), against its statement read with the recordset alone
// (the same statement and bound pattern, every column of every row), the two
// taken in turns. Prints the medians and their ratio (target: at most 1.5);
// asserts nothing. Then a search every string matches at gridmax 100,000
// and 500 (ManagerListFigures: first page, the whole list scrolled to its end
// against a plain read of the same rows, peak memory against the rows'
// texts). The routine's own cost against a plain LIKE is
// CodelistsStringSearchBench's. Exits non-zero when a list cannot be measured.
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ManagerSearchTiming.h"

#include "core/db/LikePattern.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynMessageTables.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

const int Strings = zq::test::BenchSize(100000, 4000);
constexpr int GridMax = 500;
const int Runs = zq::test::BenchRuns(9);
constexpr std::int64_t Owner = 95001;

// ASCII text in the stored text encoding (E1 before each byte), as a literal.
std::string StoredLiteral(const std::string& ascii)
{
    std::string hex;
    static const char digits[] = "0123456789ABCDEF";
    for (const unsigned char c : ascii) {
        hex += "E1";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return "x'" + hex + "'";
}

void Seed(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\") "
              "VALUES (" + std::to_string(Owner) + ", '1000095001', 'LINDEX', 1021, 1, 1, 67, 1, 0)");
    s.execute("INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (95002, " + std::to_string(Owner) +
              ", 17, 'Owner', 1)");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Strings) +
              ") DO BEGIN INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (3000000 + :I, " +
              std::to_string(Owner) + ", 1021, IIF(MOD(:I, 2000) = 1999, " + StoredLiteral("Rare item of the list") +
              ", " + StoredLiteral("Item of the list") + ")); I = I + 1; END END");
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqCodebook")};
    options.seed = Seed;
    std::printf("Seeding %d strings ...\n", Strings);
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const QVariant limit(GridMax);
    host.Services()->SetOption(u"gridmax", &limit);
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39002));
    QWidget* window = host.OpenView(39002);
    auto* search = window ? qobject_cast<QLineEdit*>(zq::win::dlgItem(window, 10706)) : nullptr;
    auto* grid = window ? qobject_cast<CExtGrid*>(zq::win::dlgItem(window, 10001)) : nullptr;
    if (!search || !grid) {
        std::printf("the text strings view did not open\n");
        return 1;
    }
    std::printf("Text strings view, %d strings, gridmax %d, median of %d runs each, view and statement in turns\n",
                Strings, GridMax, Runs);
    std::printf("%-42s %10s %10s %8s %6s %6s\n", "search", "view ms", "alone ms", "ratio", "listed", "read");
    bool measured = true;
    for (const auto& [name, typed, listed] :
         {std::tuple {"broad (stops at gridmax + 1)", QStringLiteral("item"), GridMax},
          std::tuple {"narrow (the whole table, 50 found)", QStringLiteral("rare"), Strings / 2000}}) {
        search->setText(typed);
        const QString sql =
            QStringLiteral("SELECT FIRST %1 ID FROM \"STRING\" WHERE STRINGLIKE(ID, 1021, ?) > 0").arg(GridMax + 1);
        const auto readAlone = [&, typed = typed] {
            return zq::test::ReadAlone(host.Database(), sql, {zq::db::StringLikePattern(typed)});
        };
        // Both read warm pages: one run of each first.
        readAlone();
        emit search->returnPressed();
        std::vector<double> view, alone;
        int rows = 0;
        for (int run = 0; run < Runs; ++run) {
            view.push_back(zq::test::TimeList(*grid, [&] { emit search->returnPressed(); }, listed).wholeMs);
            alone.push_back(zq::test::MedianMs([&] { rows = readAlone(); }, 1));
        }
        const double v = zq::test::SpreadOf(view).median, a = zq::test::SpreadOf(alone).median;
        std::printf("%-42s %10.2f %10.2f %8.2f %6d %6d\n", name, v, a, v / a, grid->Data().RowCount(), rows);
        measured = measured && grid->Data().RowCount() == listed;
    }

    // The refill of the listed rows alone (the refresh command).
    auto* target = dynamic_cast<zq::win::MsgTarget*>(zq::frames::FirstViewIn(window));
    // The search's list complete first: a refresh reads again the rows listed.
    search->setText(QStringLiteral("item"));
    zq::test::TimeList(*grid, [&] { emit search->returnPressed(); }, GridMax);
    std::vector<double> fills;
    for (int run = 0; target && run < Runs; ++run) {
        const zq::test::ListTiming t = zq::test::TimeList(
            *grid, [&] { zq::win::sendMsg(target, zq::win::WM_COMMAND_ID, zq::frames::CmdRefresh, 0); }, GridMax);
        fills.push_back(t.wholeMs);
        measured = measured && t.rows == GridMax;
    }
    const double fill = zq::test::SpreadOf(fills).median;
    std::printf("%-42s %10.2f ms\n", "the refill of the 500 rows (refresh)", fill);

    // A search that every string matches, at gridmax 100,000 and 500.
    const QString every = QStringLiteral("SELECT %1 FROM \"STRING\" WHERE STRINGLIKE(ID, 1021, ?) > 0")
                              .arg(host.Facade().m_tabString.GetColumns());
    const zq::db::QueryParams item {zq::db::StringLikePattern(QStringLiteral("item"))};
    search->setText(QStringLiteral("item"));
    measured = zq::test::ManagerListFigures(
                   host, {"Text strings view, search \"item\"", Strings, [&](int) { return grid; },
                          [&] { emit search->returnPressed(); },
                          [&](int rows) { zq::test::ReadAlone(host.Database(), every, item, rows); },
                          [&] { return zq::test::TextBytes(host.Database(), every, item); }, true, false})
        && measured;
    return measured && !fills.empty() ? 0 : 1;
}
