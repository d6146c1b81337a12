// Tests of CTimestamp: counts, day numbers, formats, reading and SQL literals.
#include "core/CTimestamp.h"

#include "core/AppMessageBox.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

// Text form for comparing: date and time to the second, then the raw nanosecond fraction without
// padding, so 250 ms shows as ".250000000" and no fraction as ".0". A failed comparison of two
// such texts prints both dates in full.
std::string Show(const CTimestamp& t)
{
    return FormatTimestamp(t, TS_DATETIME).toStdString() + "." + std::to_string(t.fraction);
}

TEST(CTimestamp, CountsAndNull)
{
    // The first real day already counts as one whole day, 24 * 60 * 60 * 1000 = 86400000 ms, which
    // leaves the count 0 to the null timestamp alone.
    EXPECT_EQ(Timestamp2Ms(CTimestamp(1, 1, 1)), 86400000u);
    EXPECT_EQ(Timestamp2Ms(CTimestamp()), 0u);
    EXPECT_FALSE(TimestampEqual(CTimestamp(), CTimestamp(2026, 3, 5)));
    // Equality goes by whole milliseconds: 250000000 and 250999999 ns both fall into millisecond
    // 250, so the two are equal although their fractions differ.
    EXPECT_TRUE(TimestampEqual(CTimestamp(2026, 3, 5, 1, 2, 3, 250000000), CTimestamp(2026, 3, 5, 1, 2, 3, 250999999)));
    EXPECT_TRUE(CTimestamp(2026, 3, 5) > CTimestamp(2026, 3, 4, 23, 59, 59));
    EXPECT_TRUE(CTimestamp(2026, 3, 5) <= CTimestamp(2026, 3, 5));
    // Null sorts before every real date, which follows from its count of 0.
    EXPECT_TRUE(CTimestamp(1, 1, 1) > CTimestamp());
}

// Converts a timestamp to its millisecond count and back and expects the same parts, for
// hand-picked edge dates first and then for 20000 drawn ones.
TEST(CTimestamp, CountRoundTripsFromYear1To9999)
{
    // The fixed seed makes a run of the same build draw the same dates again, so a failing sample
    // can be reproduced.
    std::mt19937 rng(7);
    // The edges are the first and last supported years, turns of centuries and millennia, both
    // sides of the change from year 4000 to 4001, and the leap days of 2000 and 2400, which exist
    // only through the 400-year rule.
    std::vector<CTimestamp> samples = {CTimestamp(1, 1, 1), CTimestamp(3000, 12, 31, 23, 59, 59, 999000000),
                                       CTimestamp(3998, 5, 1), CTimestamp(4000, 12, 31), CTimestamp(4001, 1, 1),
                                       CTimestamp(9999, 12, 31, 23, 59, 59), CTimestamp(2000, 2, 29), CTimestamp(2400, 2, 29)};
    for (int i = 0; i < 20000; ++i) {
        const int y = 1 + static_cast<int>(rng() % 9999);
        const int m = 1 + static_cast<int>(rng() % 12);
        // The day is drawn within the length of its month, so 29 February comes up in leap years
        // only. A day that does not exist could not come back unchanged.
        const int d = 1 + static_cast<int>(rng() % DaysInMonth(m, y));
        // Fractions are whole milliseconds, up to 999 * 1000000 ns, because the count holds
        // nothing finer and smaller parts would be lost on the way back.
        samples.emplace_back(y, m, d, rng() % 24, rng() % 60, rng() % 60, (rng() % 1000) * 1000000);
    }
    for (const auto& t : samples) {
        const CTimestamp back = Ms2Timestamp(Timestamp2Ms(t));
        // ASSERT rather than EXPECT: the first wrong sample ends the test instead of filling the
        // output with up to 20008 failures.
        ASSERT_EQ(Show(back), Show(t));
    }
}

TEST(CTimestamp, LeapYearsAndDayNumbers)
{
    // Full centuries are leap years only when 400 divides them: 2000 and 2400 are, 1900 and 2100
    // are not.
    const struct { int year; bool leap; } cases[] = {{2000, true}, {2400, true}, {1900, false}, {2100, false}, {2024, true}, {2023, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(IsLeapYear(c.year), c.leap);
        EXPECT_EQ(DaysInMonth(2, c.year), c.leap ? 29 : 28);
    }
    EXPECT_EQ(DayNumber(1, 1, 1), 1);
    // The arguments run day, month, year, the reverse of the constructor's order. 1 March 2024 is
    // day 31 + 29 + 1 = 61; without the leap day it is 60.
    EXPECT_EQ(DayOfYear(1, 3, 2024), 61);
    EXPECT_EQ(DayOfYear(1, 3, 2023), 60);
}

TEST(CTimestamp, AddDaysAndMs)
{
    // Days are added across month and year ends while the time of day stays. Going 7 days back
    // from 3 March 2024 passes 29 February and ends on the 25th; 30 days from 15 January use 16 to
    // reach the 31st and 14 more in February.
    const struct { CTimestamp from; int days; CTimestamp to; } cases[] = {
        {CTimestamp(1999, 12, 31, 23, 59, 59), 1, CTimestamp(2000, 1, 1, 23, 59, 59)},
        {CTimestamp(2024, 3, 3), -7, CTimestamp(2024, 2, 25)},
        {CTimestamp(2026, 1, 15, 8, 0, 0), 30, CTimestamp(2026, 2, 14, 8, 0, 0)},
        {CTimestamp(4000, 12, 31), 1, CTimestamp(4001, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.from));
        EXPECT_EQ(Show(c.from.AddDays(c.days)), Show(c.to));
    }
    // One millisecond before midnight of New Year borrows through every part, down to a fraction
    // of 999 ms.
    EXPECT_EQ(Show(CTimestamp(2026, 1, 1).AddMs(-1)), Show(CTimestamp(2025, 12, 31, 23, 59, 59, 999000000)));
}

TEST(CTimestamp, FormatsOfEveryType)
{
    const CTimestamp t(2026, 3, 5, 7, 8, 9);
    // A text's position is the type number it is expected for, so this order must match the values
    // of the TS_ constants: 0 is date and time, 6 is the time with seconds.
    const char* expected[] = {"05.03.2026 07:08:09", "2026", "03.2026", "05.03.2026", "05.03.2026 07:08", "07:08", "07:08:09"};
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FormatTimestamp(t, type).toStdString(), expected[type]);
        EXPECT_TRUE(FormatTimestamp(CTimestamp(), type).isEmpty());
    }
    // 7 is the first number past the known types and formats to an empty text.
    EXPECT_TRUE(FormatTimestamp(t, 7).isEmpty());
    // Timestamp2String treats an unknown type differently from FormatTimestamp: it leaves the
    // caller's text as it was instead of emptying it.
    QString kept = QStringLiteral("kept");
    Timestamp2String(t, kept, 9);
    EXPECT_EQ(kept, QStringLiteral("kept"));
}

// Every part is written as arg(part, width, 10, '0') writes it, whatever its
// number of digits, in every type.
TEST(CTimestamp, FormatsPartsOfAnyWidth)
{
    // Takes Qt's own padding as the reference. The width is a minimum, so 5 at width 2 becomes
    // "05" while 123 stays "123" and is not cut.
    const auto ref = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
    // Most rows are real dates around a change in the number of digits. The others go past the
    // calendar on purpose, up to the limits of the 16-bit parts: 65535 for a second, 32767 and
    // -32768 for a year.
    const struct { int y, mo, d, h, mi, s; } cases[] = {
        {1, 1, 1, 0, 0, 0},        {9, 9, 9, 9, 9, 9},          {99, 10, 10, 10, 10, 10},   {999, 12, 31, 23, 59, 59},
        {2026, 3, 5, 7, 8, 9},     {9999, 12, 31, 23, 59, 59},  {10000, 100, 123, 99, 100, 65535},
        {32767, 0, 0, 0, 0, 0},    {-1, 1, 2, 3, 4, 5},         {-32768, 11, 11, 11, 11, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // The parts are assigned one by one, since several rows are no dates at all and only the
        // writing of the numbers is under test.
        CTimestamp t;
        t.year = static_cast<std::int16_t>(c.y);
        t.month = static_cast<std::uint16_t>(c.mo);
        t.day = static_cast<std::uint16_t>(c.d);
        t.hour = static_cast<std::uint16_t>(c.h);
        t.minute = static_cast<std::uint16_t>(c.mi);
        t.second = static_cast<std::uint16_t>(c.s);
        const QString date = ref(c.d, 2) + u'.' + ref(c.mo, 2) + u'.' + ref(c.y, 4);
        const QString hm = ref(c.h, 2) + u':' + ref(c.mi, 2);
        // Indexed by type number, in the same order as the fixed texts in FormatsOfEveryType.
        const QString expected[] = {date + u' ' + hm + u':' + ref(c.s, 2), ref(c.y, 4), ref(c.mo, 2) + u'.' + ref(c.y, 4),
                                    date, date + u' ' + hm, hm, hm + u':' + ref(c.s, 2)};
        for (int type = 0; type <= 6; ++type)
            EXPECT_EQ(FormatTimestamp(t, type), expected[type]) << "type " << type;
    }
}

// Parts left out become 1, so "12.2026" is 1 December, and a time alone lands on 1 January 1971.
// Short years go to 2000 or 1900: 7 gives 2007, but 10 gives 1910 and 99 gives 1999. A
// date-and-time type does not accept a date alone.
TEST(CTimestamp, ReadingTypedDates)
{
    // A refused text is told that it is no date in the form expected, or,
    // in that form, that the date does not exist (`refusal`).
    const struct { const char* text; int type; bool ok; CTimestamp value; const char* refusal = nullptr; } cases[] = {
        {"5/3/7", TS_DATE, true, CTimestamp(2007, 3, 5)},
        {"1.2.99", TS_DATE, true, CTimestamp(1999, 2, 1)},
        {"12.2026", TS_DATE, true, CTimestamp(2026, 12, 1)},
        {"2026", TS_DATE, true, CTimestamp(2026, 1, 1)},
        {"2026", TS_YEAR, true, CTimestamp(2026, 1, 1)},
        {"3-2026", TS_MONTHYEAR, true, CTimestamp(2026, 3, 1)},
        {"10.12.2026", TS_DATETIME, false, {}},
        {"10.12.2026 21:08", TS_DATETIME, true, CTimestamp(2026, 12, 10, 21, 8, 0)},
        {"10.12.2026 21:08:07", TS_DATETIME, true, CTimestamp(2026, 12, 10, 21, 8, 7)},
        {"31.02.2026", TS_DATE, false, {}, "The date 31.02.2026 does not exist."},
        {"31/4/7", TS_DATE, false, {}, "The date 31.04.2007 does not exist."},
        {"29.02.2025 10:00", TS_DATEHM, false, {}, "The date 29.02.2025 does not exist."},
        {"31.02.2026 25:00", TS_DATEHM, false, {}},
        {"1985-03-12", TS_DATE, false, {}},  // year first: the day would be 1985
        {"32.01.2026", TS_DATE, false, {}},
        {"29.02.2024", TS_DATE, true, CTimestamp(2024, 2, 29)},
        {"12:30", TS_HM, true, CTimestamp(1971, 1, 1, 12, 30, 0)},
        {"7", TS_HM, true, CTimestamp(1971, 1, 1, 7, 0, 0)},
        {"24:00", TS_HM, false, {}},
        {"12:60", TS_HM, false, {}},
        {"12:30:15", TS_HMS, true, CTimestamp(1971, 1, 1, 12, 30, 15)},
        {"05.03.2026 07:08", TS_DATEHM, true, CTimestamp(2026, 3, 5, 7, 8, 0)},
        {"abc", TS_DATE, false, {}},
        {"1..2026", TS_DATE, false, {}},
        {"", TS_DATE, false, {}},
        {"1.1.2026", 7, false, {}},
        {"0", TS_YEAR, true, CTimestamp(2000, 1, 1)},
        {"10", TS_YEAR, true, CTimestamp(1910, 1, 1)},
    };
    // Catches the messages that refused texts raise, answers them with OK and keeps their wording
    // for the checks below.
    zq::MessageAnswerer answers(IDOK);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
        // Cleared for each row, so that the count and the last text belong to this row alone.
        answers.Clear();
        // No row expects the year 1111, so finding it afterwards proves that a refused text did
        // not touch the output.
        CTimestamp out(1111, 1, 1);
        const int rc = String2Timestamp(QString::fromLatin1(c.text), out, c.type);
        EXPECT_EQ(rc, c.ok ? 0 : -1);
        if (c.ok) {
            EXPECT_EQ(Show(out), Show(c.value));
            EXPECT_EQ(answers.Count(), 0);
        } else {
            EXPECT_EQ(Show(out), Show(CTimestamp(1111, 1, 1))) << "unchanged on failure";
            // A row without its own refusal text expects the general one for its type. That
            // includes "31.02.2026 25:00", where the impossible hour outweighs the missing day.
            EXPECT_EQ(answers.LastText(), c.refusal ? QString::fromLatin1(c.refusal) : NotADateText(c.type));
        }
    }
}

TEST(CTimestamp, ARefusedTypedDateNamesTheFormExpected)
{
    // Type 7 has no form to name, so its message stops after the first sentence. For the others
    // the form must also be as long as a formatted date: "DD.MM.YYYY" and "05.03.2026" both have
    // 10 characters.
    const struct { int type; const char* text; } cases[] = {
        {TS_DATETIME, "Not a valid date/time format. Type it as DD.MM.YYYY HH:MM:SS."},
        {TS_YEAR, "Not a valid date/time format. Type it as YYYY."},
        {TS_MONTHYEAR, "Not a valid date/time format. Type it as MM.YYYY."},
        {TS_DATE, "Not a valid date/time format. Type it as DD.MM.YYYY."},
        {TS_DATEHM, "Not a valid date/time format. Type it as DD.MM.YYYY HH:MM."},
        {TS_HM, "Not a valid date/time format. Type it as HH:MM."},
        {TS_HMS, "Not a valid date/time format. Type it as HH:MM:SS."},
        {7, "Not a valid date/time format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(NotADateText(c.type), QString::fromLatin1(c.text));
        // The form is the one the program shows its dates in.
        if (const QString form = TypedDateForm(c.type); !form.isEmpty())
            EXPECT_EQ(FormatTimestamp(CTimestamp(2026, 3, 5, 7, 8, 9), c.type).size(), form.size());
    }
}

TEST(CTimestamp, WrittenFormsReadBack)
{
    const CTimestamp t(2026, 3, 5, 7, 8, 9);
    // Only types that write day and year can be compared this way; a text such as "2026" would
    // read back as 1 January.
    for (int type : {TS_DATETIME, TS_DATE, TS_DATEHM}) {
        SCOPED_TRACE(type);
        CTimestamp back;
        ASSERT_EQ(String2Timestamp(FormatTimestamp(t, type), back, type), 0);
        EXPECT_EQ(back.year, 2026);
        EXPECT_EQ(back.day, 5);
    }
}

TEST(CTimestamp, PlusMeansNow)
{
    // A typed "+" stands for the present. The text is passed by reference and is replaced by the
    // date it was read as.
    QString text = QStringLiteral("+");
    QDateTime value;
    ASSERT_EQ(String2OleDateTime(text, value, TS_DATE, true), 0);
    EXPECT_EQ(text, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(value.date(), QDate::currentDate());
    // For a date type the time of day is dropped, so the value is midnight and not the present
    // moment.
    EXPECT_EQ(value.time(), QTime(0, 0));
}

TEST(CTimestamp, QuietReadingShowsNothing)
{
    zq::MessageAnswerer answers(IDOK);
    QString text = QStringLiteral("nonsense");
    // A valid start value with a time of its own shows that a failed reading leaves the caller's
    // value alone.
    QDateTime value = QDateTime(QDate(2020, 1, 1), QTime(1, 2));
    EXPECT_EQ(String2OleDateTime(text, value, TS_DATE, true), -1);
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(value, QDateTime(QDate(2020, 1, 1), QTime(1, 2)));
}

TEST(CTimestamp, SqlLiteral)
{
    // Date and time parts are written without leading zeros, but the milliseconds with three
    // digits: 5000000 ns is 5 ms and must become ".005", since ".5" would mean 500 ms.
    EXPECT_EQ(Timestamp2SQL(CTimestamp(2026, 3, 5, 7, 8, 9, 250000000)), QStringLiteral("2026-3-5 7:8:9.250"));
    EXPECT_EQ(Timestamp2SQL(CTimestamp(2026, 12, 31, 23, 59, 59, 5000000)), QStringLiteral("2026-12-31 23:59:59.005"));
    EXPECT_TRUE(Timestamp2SQL(CTimestamp()).isEmpty());
}

TEST(CTimestamp, OleDateConversions)
{
    CTimestamp t;
    QDateTime nullDate;
    // An invalid QDateTime turns into the null timestamp; the other direction is checked further
    // down.
    OleDateTime2Timestamp(t, &nullDate);
    EXPECT_TRUE(t.IsNull());
    QDateTime d;
    Timestamp2OleDateTime(d, CTimestamp(2026, 3, 5, 7, 8, 9, 999000000));
    // The fraction is cut off and not rounded: 9.999 seconds stay 9.
    EXPECT_EQ(d, QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    Timestamp2OleDateTime(d, CTimestamp());
    EXPECT_FALSE(d.isValid());
    // The number 0.0 counts as no date. Others count days from 30 December 1899, so 2.5 is two
    // days later, 1 January 1900, at noon.
    Date2OleDateTime(d, 0.0);
    EXPECT_FALSE(d.isValid());
    Date2OleDateTime(d, 2.5);
    EXPECT_EQ(d, QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    // Without a second argument the call supplies a date itself. As t was null until here, the
    // non-null result comes from this call.
    OleDateTime2Timestamp(t);
    EXPECT_FALSE(t.IsNull());
    EXPECT_EQ(t.fraction, 0u);
}

TEST(CTimestamp, NowFromSeveralThreads)
{
    std::vector<std::thread> threads;
    // The threads only count what went wrong and the main thread judges the sum; the counter is
    // atomic because all four may raise it at once.
    std::atomic<int> bad {0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&bad] {
            for (int j = 0; j < 2000; ++j) {
                const CTimestamp t = TimestampNow();
                // Parts mixed up between threads could give an absurd year or a day that does not
                // survive the conversion to milliseconds and back.
                if (t.year < 2000 || Ms2Timestamp(Timestamp2Ms(t)).day != t.day)
                    ++bad;
            }
        });
    // Joining comes before the counter is read, so all 8000 calls are included. Destroying a
    // thread that was not joined would end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
