// The unsorted-records view over 100,000 of the user's accounts without a
// parent, on an embedded scratch database made here: the search of the
// filter "Mine" (accounts without a note above them) at gridmax 100,000 and
// 500 (ManagerListFigures): its first page (the search, which reads the
// whole statement to count, returned and the grid painted its first rows),
// the whole list scrolled to its end against a plain read of the same
// REGISTRATION rows (every column, the same rowsets), and the peak memory
// against the rows' texts. Prints the figures; asserts nothing; exits
// non-zero when the list cannot be measured.
#include "tests/support/ManagerSearchTiming.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "ui/CExtList.h"

#include <cstdio>
#include <string>

namespace {

const int Records = zq::test::BenchSize(100000, 1000);

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqCodebook")};
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    CDynDatabase& facade = host.Facade();
    const std::string user = std::to_string(facade.GetCurrentUserID());
    std::printf("Seeding %d accounts ...\n", Records);
    std::fflush(stdout);
    host.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(Records)
                 + ") DO BEGIN R = 2000000 + :I; "
                   "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DEFAULT_LANGUAGE, "
                   "OWNERU) VALUES (:R, '1' || :R, 'ACCOUNT', 1, 2, 104, 1, 0, 1021, " + user + "); "
                   "INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (3000000 + :I, :R, 'Person number ' || :I); "
                   "I = I + 1; END END");
    // The edition does not ask for the view: ask for it as an edition would.
    host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, 39013));
    CExtStringArray filters {QStringLiteral("1=Mine=;1;104;103;"), QStringLiteral("DEFAULT=1")};
    CIniFile(host.GuiIni()).WriteSection(QStringLiteral("STD_FILTER"), filters);
    QWidget* window = nullptr;
    QPushButton* search = nullptr;
    const auto open = [&](int) -> CExtGrid* {
        if (window) {
            window->close();
            delete window;
        }
        window = host.OpenView(39013);
        auto* list = window ? qobject_cast<CExtList*>(zq::win::dlgItem(window, 10105)) : nullptr;
        search = window ? qobject_cast<QPushButton*>(zq::win::dlgItem(window, 10006)) : nullptr;
        if (!list || !search)
            return nullptr;
        window->resize(1200, 800);
        // The default filter is listed with a star after its name.
        const auto mine = list->findItems(QStringLiteral("Mine"), Qt::MatchStartsWith);
        if (mine.size() != 1)
            return nullptr;
        list->setCurrentItem(mine.front());
        return qobject_cast<CExtGrid*>(zq::win::dlgItem(window, 10001));
    };
    const QString rows = QStringLiteral("SELECT %1 FROM REGISTRATION WHERE OID = 104 AND OWNERU = ? ORDER BY ID")
                             .arg(facade.m_tabRegistration.GetColumns());
    const zq::db::QueryParams mine {zq::db::QueryParam::Int64(facade.GetCurrentUserID())};
    // The user's own account made with the database is listed too.
    const bool listed = zq::test::ManagerListFigures(
        host, {"Unsorted records, filter \"Mine\"", Records + 1, open, [&] { search->click(); },
               [&](int limit) { zq::test::ReadAlone(host.Database(), rows, mine, limit); },
               [&] { return zq::test::TextBytes(host.Database(), rows, mine); }, true, false});
    return listed ? 0 : 1;
}
