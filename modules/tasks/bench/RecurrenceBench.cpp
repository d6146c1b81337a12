// The cost of the recurrence rule against a bare loop of day additions over
// the same days, in instructions counted by callgrind (repeatable on a
// shared machine) and in wall-clock time:
//   - IsOccurrence on the last day of a ten-year daily rule, against adding
//     one day at a time from REC_START to that day;
//   - the occurrence walk of a daily rule up to 2100 (GetNextOccurrence until
//     it ends), against adding one day at a time over the days it covers
//     (every day is an occurrence);
//   - the walks of a weekly (Monday, Thursday) and a monthly (31st) rule up
//     to 2100, against a walk of the occurrences' days: from one occurrence
//     to the next by one addition of the days between them (the gaps are
//     taken from the rule's own walk before anything is counted).
// Run without arguments it runs each workload under valgrind (when there is
// one) and prints the counts and ratios; "RecurrenceBench <workload>" runs
// one workload (what valgrind is given).
#include "moduletables/CDAOTabTask.h"
#include "tests/support/BenchSmoke.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

volatile std::int64_t g_sink = 0;

s_Task Rule(int type, CTimestamp start, CTimestamp end)
{
    s_Task t;
    t.REC_TYPE = type;
    t.REC_EVERY = 1;
    t.REC_WEEK_DAYS = 1 | 8;  // Monday and Thursday
    t.REC_MONTH_DAY = 31;
    t.REC_START = start;
    t.REC_END = end;
    t.DATE = start;
    return t;
}

const CTimestamp Start(2024, 1, 1, 10, 0);
const CTimestamp TenYearsOn(2033, 12, 31, 10, 0);
const CTimestamp Year2100(2100, 12, 31, 23, 59);

// The number of days from `from` to `to`.
std::int64_t Days(const CTimestamp& from, const CTimestamp& to)
{
    return TimestampDayNumber(to) - TimestampDayNumber(from);
}

// One day at a time, n times: what a plain calendar loop costs.
void AddDays(std::int64_t n)
{
    CTimestamp d = Start;
    for (std::int64_t i = 0; i < n; ++i)
        d = d.AddDays(1);
    g_sink = g_sink + d.day;
}

// Walks the rule to its end; the number of occurrences.
std::int64_t Walk(int type)
{
    s_Task rule = Rule(type, Start, Year2100);
    CTimestamp d = rule.REC_START;
    std::int64_t n = 0;
    while (rule.GetNextOccurrence(&d, &Year2100))
        ++n;
    return n;
}

// The days from the start to the first occurrence of the rule's walk, and
// from each occurrence to the next.
std::vector<std::int64_t> Gaps(int type)
{
    s_Task rule = Rule(type, Start, Year2100);
    CTimestamp d = rule.REC_START;
    CTimestamp previous = Start;
    std::vector<std::int64_t> gaps;
    while (rule.GetNextOccurrence(&d, &Year2100)) {
        gaps.push_back(Days(previous, d));
        previous = d;
    }
    return gaps;
}
std::vector<std::int64_t> g_weeklyGaps;
std::vector<std::int64_t> g_monthlyGaps;

// From occurrence to occurrence, one day addition each.
void AddGaps(const std::vector<std::int64_t>& gaps)
{
    CTimestamp d = Start;
    for (const std::int64_t gap : gaps)
        d = d.AddDays(gap);
    g_sink = g_sink + d.day;
}

} // namespace

// The workloads (not inlined, so that callgrind counts each by its name).
extern "C" {
__attribute__((noinline)) void bench_isoccurrence()
{
    s_Task rule = Rule(TASK_REC_DAILY, Start, TenYearsOn);
    g_sink = g_sink + IsOccurrence(&rule, TenYearsOn);
}
__attribute__((noinline)) void bench_isoccurrence_days() { AddDays(Days(Start, TenYearsOn)); }
__attribute__((noinline)) void bench_walk_daily() { g_sink = g_sink + Walk(TASK_REC_DAILY); }
__attribute__((noinline)) void bench_walk_weekly() { g_sink = g_sink + Walk(TASK_REC_WEEKLY); }
__attribute__((noinline)) void bench_walk_monthly() { g_sink = g_sink + Walk(TASK_REC_MONTHLY); }
__attribute__((noinline)) void bench_walk_days() { AddDays(Days(Start, Year2100)); }
__attribute__((noinline)) void bench_walk_weekly_days() { AddGaps(g_weeklyGaps); }
__attribute__((noinline)) void bench_walk_monthly_days() { AddGaps(g_monthlyGaps); }
}

namespace {

struct Workload {
    const char* name;
    void (*run)();
};

const Workload Workloads[] = {
    {"bench_isoccurrence", bench_isoccurrence},
    {"bench_isoccurrence_days", bench_isoccurrence_days},
    {"bench_walk_daily", bench_walk_daily},
    {"bench_walk_weekly", bench_walk_weekly},
    {"bench_walk_monthly", bench_walk_monthly},
    {"bench_walk_days", bench_walk_days},
    {"bench_walk_weekly_days", bench_walk_weekly_days},
    {"bench_walk_monthly_days", bench_walk_monthly_days},
};

// Instructions of one workload under callgrind; -1 without valgrind.
long long Instructions(const QString& self, const char* workload)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    QTemporaryDir dir;
    if (valgrind.isEmpty() || !dir.isValid())
        return -1;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    QProcess p;
    p.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out,
                       QStringLiteral("--toggle-collect=") + QString::fromLatin1(workload), self,
                       QString::fromLatin1(workload)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression total(QStringLiteral("^(?:summary|totals):\\s*(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = total.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

double Nanoseconds(void (*run)(), int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void Report(const char* what, const char* work, const char* baseline, const QString& self)
{
    // The smoke run counts no instructions: callgrind takes minutes.
    const long long a = zq::test::BenchSmoke() ? -1 : Instructions(self, work);
    const long long b = zq::test::BenchSmoke() ? -1 : Instructions(self, baseline);
    const auto find = [](const char* name) {
        for (const Workload& w : Workloads)
            if (std::strcmp(w.name, name) == 0)
                return w.run;
        return static_cast<void (*)()>(nullptr);
    };
    const double ta = Nanoseconds(find(work), zq::test::BenchRuns(20));
    const double tb = Nanoseconds(find(baseline), zq::test::BenchRuns(20));
    if (a > 0 && b > 0)
        std::printf("%-44s %12lld instructions, reference %12lld, ratio %.3f\n", what, a, b, double(a) / double(b));
    else
        std::printf("%-44s (no callgrind)\n", what);
    std::printf("%-44s %12.0f ns, reference %12.0f ns, ratio %.3f\n", "", ta, tb, ta / tb);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_weeklyGaps = Gaps(TASK_REC_WEEKLY);
    g_monthlyGaps = Gaps(TASK_REC_MONTHLY);
    if (argc > 1) {
        for (const Workload& w : Workloads)
            if (std::strcmp(argv[1], w.name) == 0) {
                w.run();
                return 0;
            }
        return 2;
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("Occurrences to 2100: daily %lld, weekly (Mon, Thu) %lld, monthly (31st) %lld; %lld days\n",
                static_cast<long long>(Walk(TASK_REC_DAILY)), static_cast<long long>(Walk(TASK_REC_WEEKLY)),
                static_cast<long long>(Walk(TASK_REC_MONTHLY)), static_cast<long long>(Days(Start, Year2100)));
    std::printf("References: day additions over the same days (IsOccurrence, daily walk); a walk of the\n"
                "occurrences' days, one addition of the gap from each to the next (weekly, monthly walk)\n");
    Report("IsOccurrence, last day of a 10-year rule", "bench_isoccurrence", "bench_isoccurrence_days", self);
    Report("walk of a daily rule to 2100", "bench_walk_daily", "bench_walk_days", self);
    Report("walk of a weekly rule to 2100", "bench_walk_weekly", "bench_walk_weekly_days", self);
    Report("walk of a monthly rule to 2100", "bench_walk_monthly", "bench_walk_monthly_days", self);
    return 0;
}
