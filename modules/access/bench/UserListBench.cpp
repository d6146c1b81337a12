// The user list's refresh over 500 users, 100 of them with logins, on the
// Firebird server (until the whole list is shown: the rows after the first
// page come while events are handled), against reading the same AUSER rows alone in one
// statement, and against the same data read alone: the AUSER rows and the
// one listing of the server's logins, in one transaction (most of a refresh
// is the server opening its security database for that listing); and the
// reads of the server's logins per refresh (target 1). Then 99,500 users
// more, and the refreshed list of 100,000 (ManagerListFigures; the list has
// no row limit): its first page (the refresh returned and the grid painted
// its first rows), the whole list scrolled to its end against the AUSER
// rows read alone, and the peak memory against the rows' texts.
// Prints its figures; asserts nothing; exits non-zero when it cannot measure.
#include "tests/support/ManagerSearchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "host/HostContext.h"

#include "modules/access/LocalLogins.h"

#include "catalogue/CDAOTabAUser.h"
#include "core/CAppLog.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameData.h"
#include "ui/grid/CExtGrid.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int Users = zq::test::BenchSize(500, 50);
const int WithLogin = zq::test::BenchSize(100, 5);
const int Rounds = zq::test::BenchRuns(10);

int g_lookups = 0;
int (*g_lookup)(const char16_t*) = nullptr;
int CountedLookup(const char16_t* login)
{
    ++g_lookups;
    return g_lookup(login);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The AUSER rows alone, every column.
int ReadUserRows(CDynDatabase& facade, CExtDatabase& db)
{
    int read = 0;
    facade.m_tabAUser.ReadWhere(db, QStringLiteral("1 = 1"), [&](const s_AUser&) {
        ++read;
        return true;
    });
    return read;
}

} // namespace

int main()
{
    if (!zq::test::serverAvailable()) {
        std::printf("UserListBench: no Firebird server, nothing measured\n");
        return 1;
    }
    const std::string prefix = "ZQB" + std::to_string(QRandomGenerator::global()->bounded(1000, 9999)) + "_";
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqGuard")};
    options.database = zq::test::ModuleHostOptions::Database::Server;
    options.seed = [&](zq::fb::FbSession& s) {
        s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Users) +
                  ") DO BEGIN "
                  "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
                  "(6000000 + :I, 1006000000 + :I, 'AUSER', 1, 1, 110, 1, 0); "
                  "INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) VALUES (7000000 + :I, 6000000 + :I, '" +
                  prefix + "' || :I, 'note', 0, 1, 146); "
                  "INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (8000000 + :I, 6000000 + :I, 1, 7000000 + :I); "
                  "I = I + 1; END END");
        for (int i = 0; i < WithLogin; ++i)
            s.executeLoginStatement("CREATE USER " + prefix + std::to_string(i * (Users / WithLogin)) + " PASSWORD 'Bench_pw1'",
                                    "creating a login");
    };
    zq::test::ModuleTestHost host(options);
    struct DropLogins {
        zq::test::ModuleTestHost* host = nullptr;
        std::string prefix;
        ~DropLogins()
        {
            if (!host)
                return;
            for (int i = 0; i < WithLogin; ++i) {
                try {
                    host->Execute("DROP USER " + prefix + std::to_string(i * (Users / WithLogin)));
                } catch (...) {
                }
            }
        }
    } drop {&host, prefix};
    if (!host.Start()) {
        std::printf("UserListBench: %s\n", qPrintable(host.Error()));
        return 1;
    }
    const zq::fb::Target t = host.Scratch().target();
    const QString user = QString::fromStdString(t.user), secret = QString::fromStdString(t.password);
    const QString database = QString::fromStdString(host.Scratch().connectName());
    zq::host::Context().profileSetting = [=](const QString& key) {
        return key == QLatin1String("DBUSR") ? user : key == QLatin1String("DBPWD") ? secret
                                                  : key == QLatin1String("DBFILE")  ? database
                                                                                     : QString();
    };
    CDynDatabase& facade = host.Facade();
    CExtDatabase& db = host.Database();
    // The record texts through the facade's caches, as the program reads them.
    zq::frames::SqlFrameData frameData(&db, &facade);
    frameData.SetThisDatabase(facade.m_DBID);
    frameData.SetCurrentUser(facade.GetCurrentUserID());
    zq::frames::IFrameData* const hostFrameData = zq::frames::FrameData();
    zq::frames::SetFrameData(&frameData);
    struct RestoreFrameData {
        zq::frames::IFrameData* data;
        ~RestoreFrameData() { zq::frames::SetFrameData(data); }
    } restore {hostFrameData};
    QElapsedTimer opening;
    opening.start();
    QWidget* window = host.OpenView(43500);
    const double opened = double(opening.nsecsElapsed()) / 1e6;
    auto* view = zq::frames::FirstViewIn(window);
    auto* listGrid = window ? window->findChild<CExtGrid*>() : nullptr;
    if (!view || !listGrid) {
        std::printf("UserListBench: the user list did not open\n");
        return 1;
    }

    // Probed once before timing, as the list probes its connection once.
    zq::guard::CLocalLogins logins;
    logins.Load(db, nullptr);

    // Reads of the logins: the host's look-ups of one login, and the
    // statements on SEC$USERS (seen in the statement log).
    s_DynServices* s = host.Services();
    g_lookup = s->DBUserExists;
    s->DBUserExists = CountedLookup;
    db.logStatements = true;
    host.ClearLog();
    std::vector<double> refresh, rows, data;
    int listings = 0;
    int shownRows = 0;
    for (int round = 0; round < Rounds; ++round) {
        const zq::test::ListTiming whole = zq::test::TimeList(
            *listGrid, [&] { zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, 33051, 0); }, Users + 1);
        refresh.push_back(whole.wholeMs);
        shownRows = whole.rows;

        QElapsedTimer timer;
        timer.start();
        ReadUserRows(facade, db);
        rows.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Not in the statement log: the listings counted are the refresh's.
        db.logStatements = false;
        timer.restart();
        zq::db::TransactionScope transaction(db);
        ReadUserRows(facade, db);
        logins.Load(db, nullptr);
        transaction.Commit();
        data.push_back(double(timer.nsecsElapsed()) / 1e6);
        db.logStatements = true;
    }
    if (logins.GetSource() != zq::guard::CLocalLogins::Source::Listed)
        std::printf("UserListBench: the logins were not listed alone (source %d)\n", int(logins.GetSource()));
    std::map<QString, int> kinds;
    for (const QString& text : host.LogTexts()) {
        listings += text.contains(QStringLiteral("SEC$USERS")) ? 1 : 0;
        ++kinds[text.left(90)];
    }
    if (qEnvironmentVariableIsSet("ZQ_BENCH_STATEMENTS"))
        for (const auto& [text, n] : kinds)
            if (n >= Rounds)
                std::printf("  %6d  %s\n", n, qPrintable(text));
    db.logStatements = false;
    s->DBUserExists = g_lookup;
    zq::host::Context().profileSetting = nullptr;

    const double r = Median(refresh), a = Median(rows), d = Median(data);
    std::printf("UserListBench: %d users (%d with logins), median of %d rounds\n", Users + 1, WithLogin, Rounds);
    std::printf("  opening the list (first fill) %8.2f ms\n", opened);
    std::printf("  refresh of the user list      %8.2f ms\n", r);
    std::printf("  the AUSER rows read alone     %8.2f ms\n", a);
    std::printf("  ratio                         %8.2f (target <= 2)\n", r / a);
    std::printf("  rows listed                   %8d of %d\n", shownRows, Users + 1);
    std::printf("  AUSER rows + logins listing   %8.2f ms (one transaction)\n", d);
    std::printf("  ratio to the same data alone  %8.2f\n", r / d);
    std::printf("  login listings per refresh    %8.2f (SEC$USERS %d, single look-ups %d; target 1)\n",
                double(listings + g_lookups) / Rounds, listings, g_lookups);

    // 100,000 users: the first page of the refreshed list.
    const int Many = zq::test::BenchSize(100000, 500);
    host.Execute("EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(Users) + "; BEGIN WHILE (I < "
                 + std::to_string(Many - 1) + ") DO BEGIN "
                 "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
                 "(6000000 + :I, 1006000000 + :I, 'AUSER', 1, 1, 110, 1, 0); "
                 "INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) VALUES (7000000 + :I, 6000000 + :I, '"
                 + prefix + "' || :I, 'note', 0, 1, 146); "
                 "INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (8000000 + :I, 6000000 + :I, 1, 7000000 + :I); "
                 "I = I + 1; END END");
    facade.m_updater.RefreshBlocking(db);
    window->resize(1200, 800);
    auto* grid = window->findChild<CExtGrid*>();
    if (!grid) {
        std::printf("UserListBench: the user list has no grid\n");
        return 1;
    }
    const QString userRows = QStringLiteral("SELECT %1 FROM AUSER").arg(facade.m_tabAUser.GetColumns());
    const bool listed = zq::test::ManagerListFigures(host, {"User list, refresh", Many, [&](int) { return grid; },
                                        [&] { zq::win::sendMsg(view, zq::win::WM_COMMAND_ID, 33051, 0); },
                                        [&](int) { ReadUserRows(facade, db); },
                                        [&] { return zq::test::TextBytes(db, userRows); }, false});
    // A refresh that listed fewer users than there are measured nothing.
    return listed && shownRows == Users + 1 ? 0 : 1;
}
