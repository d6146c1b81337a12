// What a user's writes cost inside a snapshot and in table stability against
// the same writes in read committed, with the database's write-rights rule
// checking each (it reads who the writer is as committed now: in read
// committed directly, otherwise in a transaction of its own). One plain
// login of a user, through the ODBC driver as any client: new notes
// (registration and row) and updates of his notes, once as a server-side
// loop (one EXECUTE BLOCK) and once as one client statement a row, and
// updates of his group's notes (owned by the group, not by him), each in one
// transaction of the isolation measured. The isolations take turns in
// every block, so that a busy machine weighs on all alike. Prints the times
// and the ratios to read committed; asserts nothing.
#include "modules/edition/bench/ServerBenchMain.h"
#include "modules/edition/tests/ServerLogins.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/TransactionScope.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <QElapsedTimer>
#include <QStringList>

#include <array>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const int Rows = zq::test::BenchSize(1000, 20);
const int Blocks = zq::test::BenchSize(3, 1);
constexpr std::int64_t User = 97101;
constexpr std::int64_t Group = 97150;  // his group

constexpr std::array Isolations{CDatabase::Isolation::ReadCommitted, CDatabase::Isolation::Snapshot,
                                CDatabase::Isolation::TableStability};
constexpr const char* IsolationNames[] = {"read committed", "snapshot", "table stability"};
constexpr const char* WorkNames[] = {"new notes, server loop", "note updates, server loop", "new notes, client statements",
                                     "note updates, client statements", "his group's note updates, server loop"};
constexpr int Works = std::size(WorkNames);

std::string N(std::int64_t v) { return std::to_string(v); }

// The registration of a new note of `creator` and `ownerg` at a number the
// database gives (R), under the RID text derived from it, then its row.
std::string NoteAtNextNumber(std::int64_t creator, std::int64_t ownerg, const std::string& subject)
{
    return "SELECT AVAL FROM NEXTVAL('GLOBAL') INTO :R; INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, "
           "OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (:R, CAST(1000000000 + MOD(:R, 1000000000) AS "
           "VARCHAR(40)), 'NOTE', 1, 1, 103, " + N(creator) + ", " + N(creator) + ", " + N(ownerg) + ", 1, 0); "
           "INSERT INTO NOTE (REG_ID, SUBJECT) VALUES (:R, '" + subject + "');";
}

// A new note of the user: its registration and its row.
std::string NewNote()
{
    return "EXECUTE BLOCK AS DECLARE R NUMERIC(18,0); BEGIN " + NoteAtNextNumber(User, 0, "bench") + " END";
}

std::string NewNotesLoop()
{
    return "EXECUTE BLOCK AS DECLARE R NUMERIC(18,0); DECLARE I INTEGER = 0; BEGIN WHILE (I < " + N(Rows)
           + ") DO BEGIN " + NoteAtNextNumber(User, 0, "bench") + " I = I + 1; END END";
}

// Updates of the first Rows notes whose registration meets `owner`.
std::string UpdateLoop(const std::string& owner, int round)
{
    return "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN FOR SELECT FIRST " + N(Rows) + " n.ID FROM NOTE n JOIN "
           "REGISTRATION r ON r.ID = n.REG_ID WHERE r." + owner + " ORDER BY n.ID INTO :I DO "
           "UPDATE NOTE SET SUBJECT = 'loop " + N(round) + "' WHERE ID = :I; END";
}

// Rows notes of his group, written by the database's administrator.
std::string GroupNotes()
{
    return "EXECUTE BLOCK AS DECLARE R NUMERIC(18,0); DECLARE I INTEGER = 0; BEGIN WHILE (I < " + N(Rows)
           + ") DO BEGIN " + NoteAtNextNumber(0, Group, "group") + " I = I + 1; END END";
}

// Milliseconds for `work` in one transaction of `db`; negative when it failed.
template <class Work>
double Timed(CExtDatabase& db, const Work& work)
{
    QElapsedTimer timer;
    timer.start();
    try {
        zq::db::TransactionScope transaction(db);
        work();
        transaction.Commit();
    } catch (const CDBException& e) {
        std::printf("a write failed: %s\n", e.GetMessage().toUtf8().constData());
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int Run()
{
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    zq::editiontest::ServerLogins logins(db);
    const QString password = QStringLiteral("bench-pw");
    const QString user = logins.MakeLogin(QStringLiteral("ZQIU"), password);
    const QString admin = logins.MakeAdministrator(QStringLiteral("ZQIA"), password);
    {
        auto s = db.attach();
        s.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (" + N(User) + ", '" + user.toStdString()
                  + "', 0, 1, 1)");
        s.execute("INSERT INTO AGROUP (ID, NAME) VALUES (" + N(Group) + ", 'ZQIG')");
        s.execute("INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (97160, " + N(Group) + ", " + N(User) + ")");
        s.execute(GroupNotes());
    }
    std::array<std::unique_ptr<CExtDatabase>, Isolations.size()> connections;
    for (std::size_t i = 0; i < Isolations.size(); ++i) {
        connections[i] = std::make_unique<CExtDatabase>(CExtDatabase::Firebird);
        if (!connections[i]->OpenEx(zq::editiontest::ConnectString(db, user, password))
            || !connections[i]->SetIsolation(Isolations[i])) {
            std::printf("the user's login could not connect in %s\n", IsolationNames[i]);
            return 1;
        }
    }
    zq::MessageAnswerer quiet;  // a failed write is printed, not shown
    // The notes the updates go to.
    if (Timed(*connections[0], [&] { connections[0]->ExecuteSQL(QString::fromStdString(NewNotesLoop())); }) < 0)
        return 1;
    // The notes the client statements update, one at a time.
    const QStringList ids = connections[0]
                                ->SQL2String(QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT FIRST %1 n.ID FROM NOTE n "
                                                            "JOIN REGISTRATION r ON r.ID = n.REG_ID WHERE r.OWNERU = %2 "
                                                            "ORDER BY n.ID)").arg(Rows).arg(User),
                                             false)
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (ids.size() != Rows) {
        std::printf("the user's notes were not made: %lld of %d\n", static_cast<long long>(ids.size()), Rows);
        return 1;
    }
    std::printf("a user's %d writes a kind and block, in one transaction each, by isolation\n", Rows);
    double total[Isolations.size()][Works] = {};
    for (int block = 0; block < Blocks; ++block) {
        for (std::size_t i = 0; i < Isolations.size(); ++i) {
            CExtDatabase& c = *connections[i];
            const double times[Works] = {
                Timed(c, [&] { c.ExecuteSQL(QString::fromStdString(NewNotesLoop())); }),
                Timed(c, [&] { c.ExecuteSQL(QString::fromStdString(UpdateLoop("OWNERU = " + N(User), block))); }),
                Timed(c, [&] {
                    for (int r = 0; r < Rows; ++r)
                        c.ExecuteSQL(QString::fromStdString(NewNote()));
                }),
                Timed(c, [&] {
                    for (const QString& id : ids)
                        c.ExecuteSQL(QStringLiteral("UPDATE NOTE SET SUBJECT = 'client %1' WHERE ID = %2").arg(block).arg(id));
                }),
                Timed(c, [&] { c.ExecuteSQL(QString::fromStdString(UpdateLoop("OWNERG = " + N(Group), block))); }),
            };
            for (int w = 0; w < Works; ++w) {
                if (times[w] < 0)
                    return 1;
                total[i][w] += times[w];
            }
            std::printf("block %d, %s:", block + 1, IsolationNames[i]);
            for (const double t : times)
                std::printf(" %.0f", t);
            std::printf(" ms\n");
            std::fflush(stdout);
        }
    }
    for (int w = 0; w < Works; ++w) {
        std::printf("%s: read committed %.0f ms", WorkNames[w], total[0][w]);
        for (std::size_t i = 1; i < Isolations.size(); ++i)
            std::printf(", %s %.0f ms (%.2f times, %.3f ms more a row)", IsolationNames[i], total[i][w],
                        total[i][w] / total[0][w], (total[i][w] - total[0][w]) / (Blocks * Rows));
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return zq::editiontest::ServerBenchMain(argc, argv, Run);
}
