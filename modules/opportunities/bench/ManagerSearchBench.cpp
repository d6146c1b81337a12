// The opportunity manager's search over 100,000 opportunities, each timed
// until the whole list is shown (every row listed, the grid scrolled to its
// last row and painted), against its reference: the same statement with the
// same bound pattern read with the same bindings (the same recordset and
// rowsets, each row's opportunity and registration columns read into their
// records by the table objects, as the list's reader does), nothing listed;
// list and reference taken in turns, medians. A broad search stops at
// gridmax + 1 rows, a narrow one reads the whole table for 50. Then the empty
// search over every record at gridmax 100,000 and 500 (ManagerListFigures):
// its first page, the whole list scrolled to its end against a plain read of
// the same rows, and the peak memory against the rows' texts. Prints the
// figures and ratios (target: at most 1.5); asserts nothing.
#include "tests/support/ManagerSearchTiming.h"

#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabOpportunity.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int Opportunities = zq::test::BenchSize(100000, 4000);
constexpr int GridMax = 500;
constexpr int Rounds = 9;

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
    const QString manager = QStringLiteral("opportunityManager");
    zq::test::ManagerControls controls = zq::test::OpenManager(host, 42500, manager);
    if (!controls.grid) {
        std::fprintf(stderr, "the manager did not open\n");
        return 1;
    }

    CDynDatabase& facade = host.Facade();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM OPPORTUNITY n, REGISTRATION r WHERE n.REG_ID = r.ID AND "
                                       "n.\"SUBJECT\" LIKE ?%3")
                            .arg(CExtDatabase::PrefixColumns(host.Table<CDAOTabOpportunity>(37)->GetColumns(),
                                                             QStringLiteral("n."), QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 QLatin1String(zq::db::LikeEscape));
    CDAOTabOpportunity& opportunities = *host.Table<CDAOTabOpportunity>(37);
    const auto readOpportunity = zq::test::RecordReader<s_Opportunity>(opportunities, facade);
    std::printf("Opportunity manager search, %d opportunities, gridmax %d, list and reference in turns, median of %d each\n",
                Opportunities, GridMax, Rounds);
    // The reference reads as far as the list's statement is read: gridmax + 1
    // rows, or to its end.
    bool measured = zq::test::CompareSearches(
        controls, facade.m_database, sql,
        {{"broad (stops at gridmax+1)", QStringLiteral("deal"), GridMax + 1, GridMax + 1},
         {"narrow (the whole table, 1 in 2,000)", QStringLiteral("rare"), Opportunities / 2000, 0}},
        readOpportunity, Rounds);

    // The empty search over every record at gridmax 100,000 and 500.
    const zq::db::QueryParams every {*zq::db::LikeContainsAsTyped(QString(), zq::db::LikeColumn::Plain)};
    measured = zq::test::ManagerListFigures(
        host, {"Opportunity manager", Opportunities,
               [&](int) {
                   controls = zq::test::ReopenManager(host, controls, 42500, manager);
                   return controls.grid;
               },
               [&] { emit controls.find->clicked(); },
               [&](int limit) { zq::test::ReadRows(facade.m_database, sql, every, limit, readOpportunity); },
               [&] { return zq::test::TextBytes(facade.m_database, sql, every); }})
        && measured;
    return measured ? 0 : 1;
}
