// What the database's write-rights rule costs: note updates through the note
// writer (CDAOTabNote::Add) by a user's login, which every row's trigger
// checks, against the same by the administrator's login, which the rule
// passes over, on one server database in one run. Each login writes its own
// 250 notes; the two take turns in blocks of 500 updates each (up to eight
// blocks, 4,000 updates per login), so that a busy machine weighs on both
// alike. On a loaded machine a block takes seconds: no block pair starts once
// the run has taken its time budget (five minutes, one in the smoke mode)
// and three pairs are measured. Prints the times and the ratio (of the
// totals, and the spread of the blocks'); asserts nothing.
#include "catalogue/TableIds.h"
#include "modules/edition/bench/ServerBenchMain.h"
#include "modules/edition/tests/ServerLogins.h"

#include "moduletables/CDAOTabNote.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"


#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const int Notes = zq::test::BenchSize(250, 20);
constexpr int Rounds = 2;   // per block
const int Blocks = zq::test::BenchSize(8, 2);
const int LeastBlocks = zq::test::BenchSize(3, 2);
const qint64 BudgetMs = zq::test::BenchSize(300000, 60000);

// The notes of user `user` (registrations from `first` on), each unlocked and his.
void Seed(zq::fb::FbSession& s, std::int64_t user, std::int64_t first)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Notes) + ") DO BEGIN"
              " INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, "
              "\"TYPE\") VALUES (" + std::to_string(first) + " + 2 * :I, '1' || (" + std::to_string(first)
              + " + 2 * :I), 'NOTE', 1, 1, 103, " + std::to_string(user) + ", " + std::to_string(user) + ", 0, 1, 0);"
              " INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (" + std::to_string(first) + " + 2 * :I + 1, "
              + std::to_string(first) + " + 2 * :I, 'n');"
              " I = I + 1; END END");
}

// Milliseconds for Rounds updates of every note through the writer.
double Update(CDynDatabase& facade, std::int64_t first, int round)
{
    auto* notes = facade.m_tableList.Get<CDAOTabNote>(daoNOTE);
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < Rounds; ++r)
        for (int i = 0; i < Notes; ++i) {
            s_Note note;
            note.ID = first + 2 * i + 1;
            note.REG_ID = first + 2 * i;
            note.SUBJECT = QStringLiteral("subject %1.%2").arg(round).arg(r);
            if (notes->Add(facade.m_database, &note, 0, 1) != 0)
                return -1;
        }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int Run()
{
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    zq::editiontest::ServerLogins logins(db);
    const QString password = QStringLiteral("bench-pw");
    const QString user = logins.MakeLogin(QStringLiteral("ZQBU"), password);
    const QString admin = logins.MakeAdministrator(QStringLiteral("ZQBA"), password);
    {
        auto s = db.attach();
        s.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (97001, '" + user.toStdString()
                  + "', 0, 1, 1)");
        s.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (97002, '" + admin.toStdString()
                  + "', 0, 1, 1)");
        Seed(s, 97001, 100000);
        Seed(s, 97002, 200000);
    }
    auto asUser = logins.Connect(user, password);
    auto asAdmin = logins.Connect(admin, password);
    if (!asUser || !asAdmin || asUser->IsDBAdmin() || !asAdmin->IsDBAdmin()) {
        std::printf("the logins could not connect as user and administrator\n");
        return 1;
    }
    std::printf("up to %d note updates through CDAOTabNote::Add per login, in blocks of %d\n", Notes * Rounds * Blocks,
                Notes * Rounds);
    std::vector<double> ratios;
    double admins = 0, users = 0;
    QElapsedTimer run;
    run.start();
    for (int block = 0; block < Blocks; ++block) {
        if (block >= LeastBlocks && run.elapsed() > BudgetMs) {
            std::printf("time budget of %lld s taken: %d blocks measured\n", static_cast<long long>(BudgetMs / 1000),
                        block);
            break;
        }
        const double a = Update(*asAdmin, 200000, block);
        const double u = Update(*asUser, 100000, block);
        if (a <= 0 || u <= 0) {
            std::printf("a write failed\n");
            return 1;
        }
        admins += a;
        users += u;
        ratios.push_back(u / a);
        std::printf("block %d: administrator %.0f ms, user %.0f ms, user/administrator %.3f\n", block + 1, a, u, u / a);
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("total: administrator %.0f ms, user %.0f ms, user/administrator %.3f (blocks: min %.3f, median %.3f, "
                "max %.3f)\n",
                admins, users, users / admins, ratios.front(), ratios[ratios.size() / 2], ratios.back());
    std::fflush(stdout);
    asUser.reset();
    asAdmin.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return zq::editiontest::ServerBenchMain(argc, argv, Run);
}
