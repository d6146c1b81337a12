// The accounts' opportunities pane: the search and grid fill of an account
// with 5,000 opportunities (as client), until the whole list is shown (every
// row listed, the grid scrolled to its last row and painted), against the
// same statement read with CRecordsetU alone (every column of every row, the
// same rowsets); pane and read in turns. Prints the medians and their ratio;
// the target is a ratio of at most 1.5. Its smoke size is past the list's
// first page, so that the rows read after it are measured there too. Exits
// non-zero when the pane does not open or lists other rows.
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ListTiming.h"
#include "tests/support/ModuleTestHost.h"
#include "tests/support/RecordWindows.h"

#include "facade/CDynDatabase.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "platform/qtlayer/CommandRouting.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace {

const int Opportunities = zq::test::BenchSize(5000, 300);
const int Rounds = zq::test::BenchRuns(15);
constexpr std::int64_t Account = 1900001, AccountRow = 1900002;

void SeedRelated(zq::fb::FbSession& s)
{
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, "
              "OWNERG, UMASK, \"TYPE\") VALUES (" + std::to_string(Account) + ", '1001900001', 'ACCOUNT', 1021, 1, 2, 104, "
              "1, 1, 0, 1, 0)");
    s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(AccountRow) + ", "
              + std::to_string(Account) + ", 'Bench Client')");
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Opportunities) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (2000000 + :I, '10020' || LPAD(:I, 5, '0'), 'OPPORTUNITY', 1021, 1, 1, 37, 1, 1, 0, 1, 0); "
              "INSERT INTO OPPORTUNITY (ID, REG_ID, \"DATE\", TEXT, SUBJECT, SET0, STATUS, CLIENT) VALUES (3000000 + :I, "
              "2000000 + :I, CURRENT_TIMESTAMP, 'text', 'deal ' || :I, MOD(:I, 2), MOD(:I, 4) + 1, "
              + std::to_string(AccountRow) + "); I = I + 1; END END");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqContacts"), QStringLiteral("zqDeals")};
    options.seed = SeedRelated;
    options.answer = IDOK;
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const QVariant gridMax(Opportunities + 100);
    host.Services()->SetOption(u"gridmax", &gridMax);
    // The account's window with the pane shown, as a user opens it.
    QWidget* view = zq::test::OpenRecordView(host, Account, QStringLiteral("accountOpportunities"), 42501);
    auto* target = dynamic_cast<zq::win::CmdTarget*>(view);
    auto* grid = view ? view->findChild<CExtGrid*>(QStringLiteral("grid")) : nullptr;
    if (!target || !grid) {
        std::fprintf(stderr, "the pane did not open\n");
        return 1;
    }
    CDynDatabase& facade = host.Facade();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM OPPORTUNITY n, REGISTRATION r WHERE n.REG_ID = r.ID AND "
                                       "(n.RESPONSIBLE = %3 OR n.CLIENT = %3)")
                            .arg(CExtDatabase::PrefixColumns(host.Table<CDAOTabOpportunity>(37)->GetColumns(),
                                                             QStringLiteral("n."), QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")))
                            .arg(AccountRow);
    int bareRows = 0;
    const zq::test::InTurns r = zq::test::CompareInTurns(
        *grid, [&] { target->onCommand(zq::frames::CmdRefresh); }, Opportunities,
        [&] { bareRows = zq::test::ReadAlone(facade.m_database, sql, {}, Opportunities + 101); }, Rounds);
    std::printf("Opportunities of an account, %d opportunities, whole list, median of %d runs\n", Opportunities, Rounds);
    std::printf("%10s %10s %8s %6s %6s\n", "pane ms", "bare ms", "ratio", "rows", "bare");
    std::printf("%10.1f %10.1f %8.2f %6d %6d\n", r.list, r.reference, r.list / r.reference, r.rows, bareRows);
    // The pane must list what the statement reads, or nothing was measured.
    if (r.rows != Opportunities || bareRows != Opportunities) {
        std::fprintf(stderr, "the pane listed %d rows and the read %d, not %d: nothing was measured\n", r.rows, bareRows,
                     Opportunities);
        return 1;
    }
    return 0;
}
