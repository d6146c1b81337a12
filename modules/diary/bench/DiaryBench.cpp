// Costs of the diary's model on one person's month: 1,000 tasks, 200 daily
// recurrent tasks that began five years back, 5,000 note reminders and
// 1,000 opportunities. CDiaryBase::Init against the same four statements
// read with the recordset alone in the same run; GetDayItems (sorted) of a
// day with 5,000 items against one with 500, and the day timetable's layout
// of the same two days. Prints times and ratios;
// asserts nothing.
#include "tests/support/BenchSmoke.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ModuleTestHost.h"

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/DayLayout.h"
#include "modules/diary/DiaryModule.h"

#include "core/CIniFile.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/CFolderFrame.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>


#include <cstdio>
#include <functional>

namespace {

using zq::test::MeanMs;

// Starts a module host on a seeded database, times diary work with MeanMs and prints each mean
// beside a second figure taken in the same process. Seed supplies the stored rows for March, while
// FillDay hands a diary notes that exist in memory alone. The stages in main lean on each other:
// the statements read alone come from the diary that Init has just loaded, the two filled diaries
// serve both GetDayItems and LayoutDay, and the month view gets reminders of its own in April. The
// exit code is 1 when the host, the window or the month view is missing.
constexpr std::int64_t Person = 900001;
constexpr std::int64_t PersonRID = 900002;
const int Runs = zq::test::BenchRuns(10);

// A block that registers and inserts `count` rows of a table.
std::string Block(int count, std::int64_t firstID, int oid, int otype, const std::string& table, const std::string& insert)
{
    // The insert text is pasted into the loop body as it stands, so it must end with its own
    // semicolon; it may use :I (0 to count - 1) and :R (firstID + :I). The registration's REG_ID
    // is '1' followed by the number: firstID 2000000 starts with ID 2000000 and REG_ID 12000000.
    return "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE R BIGINT; BEGIN WHILE (I < " + std::to_string(count)
        + ") DO BEGIN R = " + std::to_string(firstID) + " + :I; "
          "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
          "(:R, '1' || :R, '" + table + "', 1, " + std::to_string(otype) + ", " + std::to_string(oid) + ", 1, 0); "
        + insert + " I = I + 1; END END";
}

void Seed(zq::fb::FbSession& s)
{
    const std::string person = std::to_string(Person);
    // All blocks share REGISTRATION, so their ID ranges must stay apart; this one takes 2000000 to
    // 2000999. 1000 = 31 * 32 + 8, so 1 to 8 March hold 33 tasks and the other days 32.
    s.execute(Block(1000, 2000000, 35, 2, "TASK",
                    "INSERT INTO TASK (ID, REG_ID, \"TYPE\", \"DATE\", SUBJECT, PRIORITY, DURATION, RESPONSIBLE) VALUES "
                    "(:R, :R, 0, DATEADD(MOD(:I, 31) DAY TO TIMESTAMP '2024-03-01 08:00:00'), 'Task ' || :I, 1, 60, "
                        + person + ");"));
    // Each rule begins 1827 days before 1 March 2024 and ends after the month, so every day of
    // March has an occurrence: 200 * 31 = 6200 in all.
    s.execute(Block(200, 2100000, 35, 3, "TASK",
                    "INSERT INTO TASK (ID, REG_ID, \"TYPE\", \"DATE\", SUBJECT, PRIORITY, DURATION, REC_TYPE, REC_EVERY, "
                    "REC_START, REC_END, RESPONSIBLE) VALUES (:R, :R, 0, TIMESTAMP '2024-03-01 07:00:00', 'Daily ' || :I, 1, "
                    "15, 1, 1, TIMESTAMP '2019-03-01 07:00:00', TIMESTAMP '2024-12-31 07:00:00', " + person + ");"));
    s.execute(Block(5000, 2200000, 103, 1, "NOTE",
                    "INSERT INTO NOTE (ID, REG_ID, SET0, REMIND_DATE, SUBJECT, REMIND_RESPONSIBLE) VALUES "
                    "(:R, :R, 2, DATEADD(MOD(:I, 31 * 24) HOUR TO TIMESTAMP '2024-03-01 00:00:00'), 'Reminder ' || :I, "
                        + person + ");"));
    s.execute(Block(1000, 2300000, 37, 1, "OPPORTUNITY",
                    "INSERT INTO OPPORTUNITY (ID, REG_ID, SET0, REMIND_DATE, SUBJECT, RESPONSIBLE) VALUES "
                    "(:R, :R, 0, DATEADD(MOD(:I, 31) DAY TO TIMESTAMP '2024-03-01 10:00:00'), 'Deal ' || :I, "
                        + person + ");"));
}

// A diary of a person without records, given `count` reminders on 11
// March in reverse time order.
void FillDay(CDiaryBase& diary, const s_DiaryFilter& loaded, int count)
{
    s_DiaryFilter filter = loaded;
    // The person must differ from the seeded one, and the 1 has to match REMIND_RESPONSIBLE of the
    // notes added below.
    filter.ID = filter.rID = 1;
    diary.Init(CTimestamp(2024, 3, 11), CTimestamp(2024, 3, 11), filter);
    for (int i = 0; i < count; ++i) {
        s_Registration reg;
        reg.ID = 5000000 + i;
        reg.OID = daoNOTE;
        reg.OTYPE = 1;
        s_Note note;
        note.ID = reg.ID;
        note.REMIND_RESPONSIBLE = 1;
        // The first note gets the latest minute and the modulo keeps all of them on 11 March. With
        // 500 notes the times fall from 08:20 to 00:01; with 5000 the first is 5000 - 3 * 1440 =
        // 680 minutes, 11:20, and three or four notes share each minute.
        note.REMIND_DATE = CTimestamp(2024, 3, 11).AddMs(static_cast<std::int64_t>(count - i) * 60000 % 86400000);
        diary.AddNote(reg, note);
    }
}

} // namespace

int main()
{
    zq::test::ModuleHostOptions options;
    options.modules = {QStringLiteral("zqTodo"), QStringLiteral("zqCalendar")};
    options.seed = Seed;
    std::printf("Seeding ...\n");
    std::fflush(stdout);
    zq::test::ModuleTestHost host(options);
    if (!host.Start()) {
        std::printf("host: %s\n", qPrintable(host.Error()));
        return 1;
    }
    s_DynModule module;
    zq::diary::Loaded(host.Services(), &module);
    zq::diary::Connected();

    s_DiaryFilter filter;
    filter.ID = Person;
    filter.rID = PersonRID;
    // Without DIARY_EVERY_OCCURRENCE a daily rule would give one occurrence instead of 31, and
    // Init would have far less to expand.
    filter.flags = DIARY_NOTES_OPEN | DIARY_NOTES_DONE | DIARY_TASKS_OPEN | DIARY_TASKS_DONE | DIARY_DEALS_OPEN
        | DIARY_DEALS_DONE | DIARY_EVERY_OCCURRENCE;
    const CTimestamp first(2024, 3, 1), last(2024, 3, 31);
    CDiaryBase diary;
    const double init = MeanMs([&] { diary.Init(first, last, filter); }, Runs);
    std::size_t occurrences = 0;
    for (const s_DiaryItem& item : diary.Items())
        occurrences += item.occurrences.size();
    // Taken after Init, so the baseline reads the same period and person that were just timed.
    const CDiaryBase::Statements sql = diary.GetStatements();
    int rows = 0;
    const auto readAlone = [&](const QString& statement) {
        return statement.isEmpty() ? 0 : zq::test::ReadAlone(host.Database(), statement);
    };
    // Assigned, not added to, so rows holds the count of one pass however many runs are made.
    const double alone = MeanMs([&] {
        rows = readAlone(sql.notes) + readAlone(sql.tasks) + readAlone(sql.recurrentTasks) + readAlone(sql.opportunities);
    }, Runs);
    std::printf("%-40s %8.2f ms  recordset alone %8.2f ms  ratio %.2f  (%zu items, %d rows, %zu occurrences)\n",
                "Init, one month", init, alone, init / alone, diary.Items().size(), rows, occurrences);

    CDiaryBase small, large;
    FillDay(small, filter, 500);
    FillDay(large, filter, 5000);
    std::vector<s_DiarySegment> out;
    const CTimestamp day(2024, 3, 11);
    // clear() keeps the vector's capacity, so later runs need not grow it again.
    const double fiveHundred = MeanMs([&] {
        out.clear();
        small.GetDayItems(day, &out, true, false);
    }, 50);
    // Saved now because the next measurement refills out.
    const std::size_t smallCount = out.size();
    const double fiveThousand = MeanMs([&] {
        out.clear();
        large.GetDayItems(day, &out, true, false);
    }, 50);
    // With ten times the items, linear work gives a ratio near 10 and a comparison sort near 13.7
    // (10 * log 5000 / log 500).
    std::printf("%-40s %8.3f ms (%zu segments) against %8.3f ms (%zu segments)  ratio %.2f\n", "GetDayItems, sorted",
                fiveThousand, out.size(), fiveHundred, smallCount, fiveThousand / fiveHundred);

    // The day timetable's layout of the same two days.
    const auto spansOf = [&](const CDiaryBase& diary) {
        std::vector<s_DiarySegment> segments;
        diary.GetDayItems(day, &segments, true, false);
        std::vector<zq::diary::s_DaySpan> spans;
        // LayoutDay takes minutes since midnight: a start of 08:20 becomes 8 * 60 + 20 = 500. The
        // spans are built outside the timed calls.
        for (const s_DiarySegment& s : segments)
            spans.push_back({s.rID, s.start.hour * 60 + s.start.minute, s.end.hour * 60 + s.end.minute});
        return spans;
    };
    const auto smallSpans = spansOf(small);
    const auto largeSpans = spansOf(large);
    const double layoutSmall = MeanMs([&] { zq::diary::LayoutDay(smallSpans, 60); }, 50);
    const double layoutLarge = MeanMs([&] { zq::diary::LayoutDay(largeSpans, 60); }, 50);
    std::printf("%-40s %8.3f ms (%zu segments) against %8.3f ms (%zu segments)  ratio %.2f\n", "LayoutDay",
                layoutLarge, largeSpans.size(), layoutSmall, smallSpans.size(), layoutLarge / layoutSmall);

    // Painting the month view of the real diary window with 5,000 items
    // against drawing the lines it shows with QPainter alone.
    std::int64_t me = 0, meRID = 0;
    zq::diary::CurrentUserAccount(&me, &meRID);
    // These belong to the logged-in user because the filter written below selects by DIARY_ME, not
    // by a person's ID.
    host.Execute(Block(5000, 7000000, 103, 1, "NOTE",
                       "INSERT INTO NOTE (ID, REG_ID, SET0, REMIND_DATE, SUBJECT, REMIND_RESPONSIBLE) VALUES "
                       "(:R, :R, 2, DATEADD(MOD(:I, 30 * 24) HOUR TO TIMESTAMP '2024-04-01 00:00:00'), 'Reminder ' || :I, "
                           + std::to_string(me) + ");"));
    {
        CIniFile ini(host.GuiIni());
        CExtStringArray lines;
        // The person between '=' and ';' is left empty, which the filter's text form accepts
        // together with DIARY_ME.
        lines.push_back(QStringLiteral("1=Mine=;%1").arg(DIARY_NOTES_OPEN | DIARY_ME));
        lines.push_back(QStringLiteral("DEFAULT=1"));
        ini.WriteSection(QStringLiteral("DIARY_FILTER"), lines);
    }
    QWidget* window = host.OpenView(43000);
    auto* folder = window ? window->findChild<CFolderFrame*>() : nullptr;
    auto* calendar = window ? window->findChild<QCalendarWidget*>() : nullptr;
    if (!folder || !calendar) {
        std::printf("the diary window did not open\n");
        return 1;
    }
    window->resize(1200, 800);
    window->show();
    folder->ShowNextPage(false);
    calendar->setSelectedDate(QDate(2024, 4, 15));
    QCoreApplication::processEvents();
    QWidget* month = window->findChild<QWidget*>(QStringLiteral("DiaryMonthView"));
    if (!month) {
        std::printf("no month view\n");
        return 1;
    }
    // An untimed first painting keeps one-off costs out of the mean.
    month->grab();
    int shown = 0;
    // 25 March is a Monday and 5 May a Sunday: six full weeks, 42 days, around April.
    for (QDate d(2024, 3, 25); d <= QDate(2024, 5, 5); d = d.addDays(1)) {
        int lines = 0;
        // Called by name, so the view's class need not be known here; if the call fails, lines
        // stays 0 and the day adds nothing.
        QMetaObject::invokeMethod(month, "LinesOn", Q_RETURN_ARG(int, lines), Q_ARG(QDate, d));
        shown += std::max(lines, 0);
    }
    const double painted = MeanMs([&] { month->grab(); }, Runs);
    const QSize size = month->size();
    // The image is allocated and filled inside the timing, at the view's size, as grab() also has
    // to produce a fresh picture.
    const double plain = MeanMs([&] {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(month->font());
        const int a = p.fontMetrics().height();
        for (int i = 0; i < shown; ++i)
            p.drawText(QRect((i % 7) * size.width() / 7, (i / 7 % 40) * a, size.width() / 7, a), Qt::AlignLeft,
                       QStringLiteral("Reminder %1").arg(i));
    }, Runs);
    std::printf("%-40s %8.3f ms (%d lines shown of 5000 items)  QPainter alone %8.3f ms  ratio %.2f\n",
                "Month view painted", painted, shown, plain, painted / plain);
    // The window goes while the module and the host are still up; Unloading comes after it.
    delete window;
    zq::diary::Unloading();
    // Nothing listed or shown: nothing was measured.
    return !diary.Items().empty() && rows > 0 && shown > 0 ? 0 : 1;
}
