// The opportunity manager's search over 100,000 opportunities, to gridmax+1
// rows and through the whole table, against the same statement read with
// CRecordsetU alone (every column of every row, the same rowsets). Prints the
// times and their ratio; the target is a ratio of at most 1.5.
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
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

constexpr int Opportunities = 100000;
constexpr int GridMax = 500;
constexpr int Rounds = 15;

// Every 2000th subject holds "rare" (50 rows spread over the table); TEXT is
// stored encoded (E1 before each ASCII byte).
void Seed(zq::fb::FbSession& s)
{
    std::string text;
    for (const char c : std::string("Long description of the opportunity"))
        text += std::string("\xE1") + c;
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Opportunities) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (2000000 + :I, '10020' || LPAD(:I, 5, '0'), 'OPPORTUNITY', 1021, 1, 1, 37, 1, 1, 0, 1, 0); "
              "INSERT INTO OPPORTUNITY (ID, REG_ID, \"DATE\", TEXT, SUBJECT, SET0, STATUS) VALUES (3000000 + :I, 2000000 + :I, "
              "CURRENT_TIMESTAMP, '" + text + "', IIF(MOD(:I, 2000) = 1999, 'rare deal ', 'deal ') || :I, MOD(:I, 2), "
              "MOD(:I, 4) + 1); I = I + 1; END END");
}

template <class F>
double Best(F&& run)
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
    options.modules = {QStringLiteral("zqDeals")};
    options.seed = Seed;
    options.answer = IDOK;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const QVariant gridMax(GridMax);
    host.Services()->SetOption(u"gridmax", &gridMax);
    QWidget* window = host.OpenView(42500);
    QWidget* view = window ? window->findChild<QWidget*>(QStringLiteral("opportunityManager")) : nullptr;
    if (!view && window && window->objectName() == QLatin1String("opportunityManager"))
        view = window;
    if (!view) {
        std::fprintf(stderr, "the manager did not open\n");
        return 1;
    }
    auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 1706));
    auto* find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
    auto* grid = qobject_cast<CExtGrid*>(zq::win::dlgItem(view, 10000));

    CDynDatabase& facade = host.Facade();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM OPPORTUNITY n, REGISTRATION r WHERE n.REG_ID = r.ID AND "
                                       "n.\"SUBJECT\" LIKE ?%3")
                            .arg(CExtDatabase::PrefixColumns(host.Table<CDAOTabOpportunity>(37)->GetColumns(),
                                                             QStringLiteral("n."), QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 QLatin1String(zq::db::LikeEscape));
    std::printf("Opportunity manager search, %d opportunities, gridmax %d, median of %d runs\n", Opportunities, GridMax,
                Rounds);
    std::printf("%-34s %10s %10s %8s %6s\n", "search", "manager ms", "bare ms", "ratio", "rows");
    for (const auto& [name, typed] : {std::pair {"broad (stops at gridmax+1)", QStringLiteral("deal")},
                                       std::pair {"narrow (the whole table, 50 rows)", QStringLiteral("rare")}}) {
        edit->setText(typed);
        // The button's signal, as a click sends it, without the button's own
        // pressed and released painting.
        const double manager = Best([&] { emit find->clicked(); });
        const int rows = grid->Data().RowCount();
        int bareRows = 0;
        const double bare = Best([&] { bareRows = ReadBare(facade, sql, typed, GridMax); });
        std::printf("%-34s %10.1f %10.1f %8.2f %6d\n", name, manager, bare, manager / bare, rows);
        if (bareRows != rows)
            std::printf("  (the bare read gave %d rows)\n", bareRows);
    }
    return 0;
}
