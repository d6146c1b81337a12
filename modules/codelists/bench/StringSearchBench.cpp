// The text strings search over 100,000 STRING rows (every tenth with a
// version in the search language) through the server routine STRINGLIKE,
// with the escaped pattern of the shared helper, against a plain
// "NAME LIKE ?" over STRING, in one run, on an embedded scratch database
// through the project's ODBC driver. Prints both times, the rows found and
// the ratio (target: at most 5), for a narrow search and for one that every
// row matches.
#include "core/db/CExtDatabase.h"
#include "core/db/LikePattern.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRows = zq::test::BenchSize(100000, 2000);
constexpr int kFirstID = 1000000;
const int kRounds = zq::test::BenchRuns(7);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Took {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of the process (the embedded engine runs in it)
};

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Took Seconds(const std::function<void()>& run)
{
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return {d.count(), CpuSeconds() - c0};
}

// ASCII text in the stored text encoding (E1 before each byte).
std::string Stored(const std::string& ascii)
{
    std::string out;
    for (const char c : ascii) {
        out += '\xE1';
        out += c;
    }
    return out;
}

void Fill(zq::fb::FbSession& s)
{
    const int perBlock = 200;  // 220 inserts: below the limit of 256 contexts per statement
    for (int first = 0; first < kRows; first += perBlock) {
        std::string block = "EXECUTE BLOCK AS BEGIN\n";
        for (int i = first; i < first + perBlock; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Item %06d of the list", i);
            block += "INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", NAME) VALUES (" + std::to_string(kFirstID + i) +
                     ", 0, 1021, '" + Stored(name) + "');\n";
            if (i % 10 == 0) {
                std::snprintf(name, sizeof name, "Artikel %06d der Liste", i);
                block += "INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", NAME) VALUES (" +
                         std::to_string(kFirstID + kRows + i) + ", " + std::to_string(kFirstID + i) + ", 1022, '" +
                         Stored(name) + "');\n";
            }
        }
        s.execute(block + "END");
    }
}

// Runs the routine and the plain LIKE for `typed` alternately `rounds`
// times and prints the medians (a busy machine moves a single run a lot).
// False when either found nothing: there was nothing to measure.
bool Measure(CExtDatabase& db, const QString& typed, int rounds)
{
    CExtIDArray routine, plain;
    std::vector<double> routineRuns, plainRuns, routineCpu, plainCpu;
    for (int round = 0; round < rounds; ++round) {
        routine.RemoveAll();
        plain.RemoveAll();
        const Took r = Seconds([&] {
            db.SQL(routine, QStringLiteral("SELECT ID FROM STRING WHERE STRINGLIKE(ID, 1022, ?) > 0"), true,
                   {zq::db::StringLikePattern(typed)});
        });
        const Took p = Seconds([&] {
            db.SQL(plain, QStringLiteral("SELECT ID FROM STRING WHERE NAME LIKE ? ESCAPE '\\'"), true,
                   {zq::db::LikeContains(typed, zq::db::LikeColumn::Stored)});
        });
        routineRuns.push_back(r.wall);
        routineCpu.push_back(r.cpu);
        plainRuns.push_back(p.wall);
        plainCpu.push_back(p.cpu);
    }
    const double tRoutine = Median(routineRuns);
    const double tPlain = Median(plainRuns);
    std::printf("\"%s\": STRINGLIKE over %d STRING rows (10%% with a version in the language): %.3f s (median of %d), %d found\n",
                qPrintable(typed), kRows, tRoutine, rounds, int(routine.GetSize()));
    std::printf("plain NAME LIKE ? over STRING: %.3f s, %d found\n", tPlain,
                int(plain.GetSize()));
    std::printf("ratio %.2f (target: at most 5)\n", tPlain > 0 ? tRoutine / tPlain : 0.0);
    // Processor time is moved less by other work on the machine.
    const double cRoutine = Median(routineCpu), cPlain = Median(plainCpu);
    std::printf("processor time: %.3f s against %.3f s, ratio %.2f\n", cRoutine, cPlain,
                cPlain > 0 ? cRoutine / cPlain : 0.0);
    return routine.GetSize() > 0 && plain.GetSize() > 0;
}

} // namespace

int main()
{
    zq::test::ScratchDatabase scratch;
    {
        auto s = scratch.attach();
        Fill(s);
    }
    CExtDatabase db(CExtDatabase::Firebird);
    if (!db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(scratch)))) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    CExtIDArray plain;
    // One run of each first, so that both read warm pages.
    db.SQL(plain, QStringLiteral("SELECT ID FROM STRING WHERE NAME LIKE ? ESCAPE '\\'"), true,
           {zq::db::LikeContains(QStringLiteral("12"), zq::db::LikeColumn::Stored)});
    plain.RemoveAll();
    // A narrow search (4 % of the rows) and one every row matches, where
    // the routine's fold counts most.
    const bool narrow = Measure(db, QStringLiteral("12"), kRounds);
    const bool broad = Measure(db, QStringLiteral("list"), zq::test::BenchRuns(3));
    return narrow && broad ? 0 : 1;
}
