// Tests of the day arithmetic of CDBTimestamp and of duration texts and
// typed durations.
#include "core/CDBTimestamp.h"
#include "core/Duration.h"

#include <QDate>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Shows no fraction, so a test that cares about it has to compare it separately.
std::string ShowDay(const CTimestamp& t) { return FormatTimestamp(t, TS_DATETIME).toStdString(); }

TEST(CDBTimestamp, DayComparisonsIgnoreTheTimeOfDay)
{
    const CDBTimestamp morning(2024, 3, 1, 10, 0);
    const CTimestamp evening(2024, 3, 1, 17, 30);
    const CTimestamp nextDay(2024, 3, 2, 0, 0);
    EXPECT_TRUE(morning.IsSameDay(evening));
    EXPECT_FALSE(morning.IsEarlierDay(evening));
    EXPECT_FALSE(morning.IsLaterDay(evening));
    EXPECT_TRUE(morning.IsEarlierDay(nextDay));
    // A plain CTimestamp has no day comparisons of its own here; it is converted first, while the
    // argument may stay a CTimestamp.
    EXPECT_TRUE(CDBTimestamp(nextDay).IsLaterDay(evening));
    // The null timestamp lies before every real day, the first one included.
    EXPECT_EQ(CDBTimestamp().GetDayNumber(), 0);
    EXPECT_TRUE(CDBTimestamp().IsEarlierDay(CTimestamp(1, 1, 1)));
    EXPECT_TRUE(CDBTimestamp(1, 1, 1).IsLaterDay(CTimestamp()));
    EXPECT_EQ(CDBTimestamp(1, 1, 1).GetDayNumber(), 1);
    // From 28 February to 2 March 2024 is 3 days, because the leap day lies between them.
    EXPECT_EQ(CDBTimestamp(2024, 3, 2).GetDayNumber() - CDBTimestamp(2024, 2, 28).GetDayNumber(), 3);
    // Checks the day number against Qt's calendar. The 1 is added because 1 January of year 1 has
    // number 1, not 0.
    EXPECT_EQ(QDate(2024, 3, 1).toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1, morning.GetDayNumber());
}

TEST(CDBTimestamp, SetDayMinutesAcceptsZeroTo1440)
{
    struct Case {
        int minutes;
        int result;
        CTimestamp expected;
    };
    // Seconds and fraction are set so that it shows whether they are cleared on success and kept
    // on refusal.
    const CTimestamp start(2024, 2, 29, 13, 45, 10, 5000000);
    // Minutes count from midnight: 605 is 10 * 60 + 5, thus 10:05. Values outside 0 to 1440 return
    // 0 and change nothing.
    const Case cases[] = {
        {0, 1, CTimestamp(2024, 2, 29, 0, 0)},
        {605, 1, CTimestamp(2024, 2, 29, 10, 5)},
        {1439, 1, CTimestamp(2024, 2, 29, 23, 59)},
        {1440, 1, CTimestamp(2024, 3, 1, 0, 0)},  // midnight of the next day
        {-1, 0, start},
        {1441, 0, start},
        {INT_MIN, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        CDBTimestamp t(start);
        EXPECT_EQ(t.SetDayMinutes(c.minutes), c.result);
        EXPECT_EQ(ShowDay(t), ShowDay(c.expected));
        // ShowDay leaves the fraction out, so it is checked here: 0 after success, the old 5 ms
        // after a refusal.
        EXPECT_EQ(t.fraction, c.result ? 0u : start.fraction);
    }
    // The reverse direction: 22 * 60 + 30 = 1350.
    EXPECT_EQ(CDBTimestamp(2023, 12, 31, 22, 30).GetDayMinutes(), 1350);
    CDBTimestamp endOfYear(2023, 12, 31, 8, 0);
    // 1440 moves to the next day, which here carries over into a new month and year.
    EXPECT_EQ(endOfYear.SetDayMinutes(1440), 1);
    EXPECT_EQ(ShowDay(endOfYear), ShowDay(CTimestamp(2024, 1, 1)));
}

TEST(CDBTimestamp, DaysInMonthOfLeapYears)
{
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 2024), 29);
    EXPECT_EQ(DaysInMonth(2, 2023), 28);
    EXPECT_EQ(DaysInMonth(4, 2023), 30);
    EXPECT_EQ(DaysInMonth(12, 2023), 31);
}

TEST(Duration, TextsAndTypedDurations)
{
    // A larger unit is used only when it divides the minutes evenly: 120 is "2 hours", but 90
    // stays in minutes. INT_MIN is included because its positive counterpart does not fit into an
    // int.
    const std::pair<int, const char*> texts[] = {
        {0, ""}, {1, "1 minute"}, {60, "1 hour"}, {61, "61 minutes"}, {90, "90 minutes"}, {120, "2 hours"},
        {1440, "1 day"}, {2880, "2 days"}, {-2880, "-2 days"}, {-1, "-1 minute"}, {INT_MIN, "-2147483648 minutes"},
    };
    for (const auto& [minutes, text] : texts)
        EXPECT_EQ(DurationText(minutes), QString::fromUtf8(text)) << minutes;

    // Plain numbers are minutes and units ignore case. Text after the unit is not read, so "1H30"
    // is 60, and a unit without a number gives 0. -1 means no duration. The largest week count is
    // 213044 * 10080 = 2147483520; one week more exceeds an int.
    const std::pair<const char*, int> typed[] = {
        {"2 d", 2880}, {"1w", 10080}, {"45", 45}, {"45m", 45}, {"1.5H", -1}, {"1H30", 60}, {"", 0}, {" \t", 0},
        {"h", 0}, {"3 h", 180}, {"2x", -1}, {"-5", -1},
        // Too large for the column: no duration, never a wrapped number.
        {"2147483647", 2147483647}, {"2147483648", -1}, {"99999999999999999999", -1}, {"213044w", 2147483520}, {"213045w", -1},
        {"1491308d", 2147483520}, {"1491309d", -1}, {"1491308h", 89478480},
    };
    for (const auto& [text, minutes] : typed)
        EXPECT_EQ(ParseDuration(QString::fromUtf8(text)), minutes) << text;
}

} // namespace
