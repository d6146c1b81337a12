// The recurrence rule of a task row: the next occurrence for each kind of
// rule, the limits, and the occurrence test, which must answer as a walk from
// REC_START answers.
#include "moduletables/CDAOTabTask.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>

namespace {

// The bits of REC_WEEK_DAYS, which start with Monday as the week does: Mon | Thu is 9, and all
// seven days are 0x7F.
enum : int { Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32, Sun = 64 };

// Builds a task whose DATE equals REC_START. Arguments that do not matter for a kind of rule are
// passed as 0 by the cases.
s_Task Rule(int type, int every, int weekDays, int monthDay, CTimestamp start, CTimestamp end)
{
    s_Task t;
    t.REC_TYPE = type;
    t.REC_EVERY = every;
    t.REC_WEEK_DAYS = weekDays;
    t.REC_MONTH_DAY = monthDay;
    t.REC_START = start;
    t.REC_END = end;
    t.DATE = start;
    return t;
}

// Dates are compared as text so that a failed check prints something readable. The fraction is
// checked separately.
std::string Show(const CTimestamp& t) { return FormatTimestamp(t, TS_DATETIME).toStdString(); }

// Lies beyond the dates of the cases that use it, so that neither REC_END nor the limit decides
// there.
const CTimestamp Far(2100, 12, 31);

// GetNextOccurrence moves the date it is given and answers 1 if the new date lies within both
// REC_END and the limit. An answer of 0 has two forms: when no next date can be formed, the date
// stays, but when the next date exists and is too late, the date has moved all the same. With
// REC_END on 1 March, a daily rule answers 0 and leaves 2 March.
TEST(TaskRecurrence, NextOccurrence)
{
    struct Case {
        const char* name;
        s_Task rule;
        CTimestamp from;
        // Like REC_END it is compared by day: an occurrence at 10:00 is still within a limit of
        // 0:00 on the same day.
        CTimestamp limit;
        int result;
        CTimestamp expected;  // the date afterwards
    };
    // How some expected dates come about: Sunday 10 March 2024 closes the week of Monday 4 March,
    // so a rule for every 2 weeks goes on in the week of 18 March and finds its Tuesday on the
    // 19th. Month 11 plus 14 months is 25, which is January two years on. Day 31 is cut to the end
    // of a short month, but the next step starts again from REC_MONTH_DAY, so 29 February is
    // followed by 31 March. 1000 weeks are 7000 days, from 8 March 2024 to 8 May 2043.
    const Case cases[] = {
        {"every 30 days from 1 March 10:00", Rule(1, 30, 0, 0, CTimestamp(2023, 3, 1, 10, 0), Far),
         CTimestamp(2023, 3, 1, 10, 0), Far, 1, CTimestamp(2023, 3, 31, 10, 0)},
        {"Monday and Thursday, from the Monday", Rule(2, 1, Mon | Thu, 0, CTimestamp(2024, 3, 4, 9, 0), Far),
         CTimestamp(2024, 3, 4, 9, 0), Far, 1, CTimestamp(2024, 3, 7, 9, 0)},
        {"Monday and Thursday, from the Thursday", Rule(2, 1, Mon | Thu, 0, CTimestamp(2024, 3, 4, 9, 0), Far),
         CTimestamp(2024, 3, 7, 9, 0), Far, 1, CTimestamp(2024, 3, 11, 9, 0)},
        {"every 4 weeks on Wednesday", Rule(2, 4, Wed, 0, CTimestamp(2024, 3, 6, 8, 15), Far),
         CTimestamp(2024, 3, 6, 8, 15), Far, 1, CTimestamp(2024, 4, 3, 8, 15)},
        {"every 2 weeks, Sunday to Tuesday", Rule(2, 2, Tue | Sun, 0, CTimestamp(2024, 3, 5), Far),
         CTimestamp(2024, 3, 10), Far, 1, CTimestamp(2024, 3, 19)},
        {"weekly without weekday", Rule(2, 1, 0, 0, CTimestamp(2024, 3, 4), Far),
         CTimestamp(2024, 3, 4), Far, 0, CTimestamp(2024, 3, 4)},
        {"weekly, only bits beyond Sunday", Rule(2, 1, 0x180, 0, CTimestamp(2024, 3, 4), Far),
         CTimestamp(2024, 3, 4), Far, 0, CTimestamp(2024, 3, 4)},
        {"monthly 31 from 31 January of a leap year", Rule(3, 1, 0, 31, CTimestamp(2024, 1, 31, 7, 0), Far),
         CTimestamp(2024, 1, 31, 7, 0), Far, 1, CTimestamp(2024, 2, 29, 7, 0)},
        {"monthly 31 from 29 February", Rule(3, 1, 0, 31, CTimestamp(2024, 1, 31, 7, 0), Far),
         CTimestamp(2024, 2, 29, 7, 0), Far, 1, CTimestamp(2024, 3, 31, 7, 0)},
        {"monthly 31 through February of a common year", Rule(3, 1, 0, 31, CTimestamp(2023, 1, 31), Far),
         CTimestamp(2023, 1, 31), Far, 1, CTimestamp(2023, 2, 28)},
        {"every 14 months from November", Rule(3, 14, 0, 15, CTimestamp(2023, 11, 15), Far),
         CTimestamp(2023, 11, 15), Far, 1, CTimestamp(2025, 1, 15)},
        {"every 12 months from December", Rule(3, 12, 0, 1, CTimestamp(2023, 12, 1), Far),
         CTimestamp(2023, 12, 1), Far, 1, CTimestamp(2024, 12, 1)},
        {"on the day of REC_END, later in the day", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 2, 0, 0)),
         CTimestamp(2024, 3, 1, 10, 0), Far, 1, CTimestamp(2024, 3, 2, 10, 0)},
        {"a day after REC_END", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1), CTimestamp(2024, 3, 1, 23, 0)),
         CTimestamp(2024, 3, 1), Far, 0, CTimestamp(2024, 3, 2)},
        {"on the limit's day", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1, 10, 0), Far),
         CTimestamp(2024, 3, 1, 10, 0), CTimestamp(2024, 3, 2, 0, 0), 1, CTimestamp(2024, 3, 2, 10, 0)},
        {"a day after the limit", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1), Far),
         CTimestamp(2024, 3, 1), CTimestamp(2024, 3, 1, 23, 0), 0, CTimestamp(2024, 3, 2)},
        {"no REC_END: nothing after REC_START", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1), CTimestamp()),
         CTimestamp(2024, 3, 1), Far, 0, CTimestamp(2024, 3, 2)},
        {"no rule", Rule(0, 1, 0, 0, CTimestamp(2024, 3, 1), Far),
         CTimestamp(2024, 3, 1), Far, 0, CTimestamp(2024, 3, 1)},
        {"an unknown kind of rule", Rule(4, 1, 0, 0, CTimestamp(2024, 3, 1), Far),
         CTimestamp(2024, 3, 1), Far, 0, CTimestamp(2024, 3, 1)},
        {"interval 0 counts as 1", Rule(1, 0, 0, 0, CTimestamp(2024, 3, 1), Far),
         CTimestamp(2024, 3, 1), Far, 1, CTimestamp(2024, 3, 2)},
        {"interval -3 counts as 1", Rule(3, -3, 0, 5, CTimestamp(2024, 3, 5), Far),
         CTimestamp(2024, 3, 5), Far, 1, CTimestamp(2024, 4, 5)},
        {"a month day of 0 is the 1st", Rule(3, 1, 0, 0, CTimestamp(2024, 3, 5), Far),
         CTimestamp(2024, 3, 5), Far, 1, CTimestamp(2024, 4, 1)},
        // Huge intervals never wrap around: past the last day the record can
        // hold there is no occurrence and the date stays.
        {"daily, the largest interval", Rule(1, INT_MAX, 0, 0, CTimestamp(2024, 3, 1), CTimestamp(9999, 12, 31)),
         CTimestamp(2024, 3, 1), CTimestamp(9999, 12, 31), 0, CTimestamp(2024, 3, 1)},
        {"weekly, the largest interval", Rule(2, INT_MAX, Mon, 0, CTimestamp(2024, 3, 4), CTimestamp(9999, 12, 31)),
         CTimestamp(2024, 3, 4), CTimestamp(9999, 12, 31), 0, CTimestamp(2024, 3, 4)},
        {"monthly, the largest interval", Rule(3, INT_MAX, 0, 1, CTimestamp(2024, 3, 1), CTimestamp(9999, 12, 31)),
         CTimestamp(2024, 3, 1), CTimestamp(9999, 12, 31), 0, CTimestamp(2024, 3, 1)},
        {"daily from the last day", Rule(1, 1, 0, 0, CTimestamp(9999, 12, 31), CTimestamp(9999, 12, 31)),
         CTimestamp(9999, 12, 31), CTimestamp(9999, 12, 31), 0, CTimestamp(9999, 12, 31)},
        {"weekly, 1000 weeks on", Rule(2, 1000, Fri, 0, CTimestamp(2024, 3, 8), CTimestamp(9999, 12, 31)),
         CTimestamp(2024, 3, 8), CTimestamp(9999, 12, 31), 1, CTimestamp(2043, 5, 8)},
        {"no date", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 1), Far), CTimestamp(), Far, 0, CTimestamp()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is needed because the call may write to the rule while the cases are const.
        s_Task rule = c.rule;
        CTimestamp date = c.from;
        EXPECT_EQ(rule.GetNextOccurrence(&date, &c.limit), c.result);
        EXPECT_EQ(Show(date), Show(c.expected));
        EXPECT_EQ(date.fraction, c.expected.fraction);
        // An interval below 1 is not just read as 1 but corrected in the record. The check is
        // limited to the three known kinds of rule.
        if (c.rule.REC_EVERY < 1 && c.rule.REC_TYPE >= 1 && c.rule.REC_TYPE <= 3) {
            EXPECT_EQ(rule.REC_EVERY, 1) << "written back";
        }
    }
}

// The walk from REC_START, the definition IsOccurrence answers.
int WalkIsOccurrence(s_Task task, const CTimestamp& date)
{
    // Without a rule not even REC_START counts. A kind that is merely unknown gets past this line,
    // so its REC_START is an occurrence and nothing after it is.
    if (task.REC_TYPE == 0)
        return 0;
    // The walk tests REC_START before it takes a step, so that day counts whatever the weekday
    // bits or REC_END say.
    CTimestamp d = task.REC_START;
    for (;;) {
        if (CDBTimestamp(d).IsSameDay(date))
            return 1;
        // The date asked for serves as the limit, which ends the walk: as soon as a step passes
        // that day, or REC_END, the answer is 0. A step that lands on the day itself still gives 1
        // and is matched at the top of the loop. A date before REC_START fails on the first step.
        if (task.GetNextOccurrence(&d, &date) == 0)
            return 0;
    }
}

TEST(TaskRecurrence, IsOccurrenceCases)
{
    struct Case {
        const char* name;
        s_Task rule;
        CTimestamp date;
        int expected;
    };
    // The rule for every 2 weeks starts on Tuesday 5 March, so its first week is that of Monday 4
    // March. Thursday the 7th counts, the 4th lies before the start, the 11th falls in the skipped
    // week, and the 18th is 14 days after the 4th. For the last case, the step after 5 January
    // leads to 20 February, so 20 January is passed over.
    const Case cases[] = {
        {"REC_START, whatever the weekday bits", Rule(2, 1, Mon, 0, CTimestamp(2024, 3, 10, 9, 0), Far),
         CTimestamp(2024, 3, 10, 18, 0), 1},
        {"REC_START of a rule without REC_END", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 10), CTimestamp()),
         CTimestamp(2024, 3, 10), 1},
        {"no rule, not even REC_START", Rule(0, 1, 0, 0, CTimestamp(2024, 3, 10), Far), CTimestamp(2024, 3, 10), 0},
        {"the day before REC_START", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 10), Far), CTimestamp(2024, 3, 9), 0},
        {"every 3 days", Rule(1, 3, 0, 0, CTimestamp(2024, 3, 10), Far), CTimestamp(2024, 3, 16), 1},
        {"between two of every 3 days", Rule(1, 3, 0, 0, CTimestamp(2024, 3, 10), Far), CTimestamp(2024, 3, 15), 0},
        {"on REC_END's day", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 10), CTimestamp(2024, 3, 20)), CTimestamp(2024, 3, 20, 23, 0), 1},
        {"after REC_END's day", Rule(1, 1, 0, 0, CTimestamp(2024, 3, 10), CTimestamp(2024, 3, 20)), CTimestamp(2024, 3, 21), 0},
        {"a Thursday of the first week", Rule(2, 2, Mon | Thu, 0, CTimestamp(2024, 3, 5), Far), CTimestamp(2024, 3, 7), 1},
        {"the Monday before REC_START", Rule(2, 2, Mon | Thu, 0, CTimestamp(2024, 3, 5), Far), CTimestamp(2024, 3, 4), 0},
        {"a Monday of a skipped week", Rule(2, 2, Mon | Thu, 0, CTimestamp(2024, 3, 5), Far), CTimestamp(2024, 3, 11), 0},
        {"a Monday of the next week of the rule", Rule(2, 2, Mon | Thu, 0, CTimestamp(2024, 3, 5), Far), CTimestamp(2024, 3, 18), 1},
        {"monthly on the 31st in April", Rule(3, 1, 0, 31, CTimestamp(2024, 1, 31), Far), CTimestamp(2024, 4, 30), 1},
        {"monthly, later the same month", Rule(3, 1, 0, 20, CTimestamp(2024, 1, 5), Far), CTimestamp(2024, 1, 20), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_Task rule = c.rule;
        EXPECT_EQ(IsOccurrence(&rule, c.date), c.expected);
        // The walk is held to the same expected values, since the next test uses it as the
        // measure.
        EXPECT_EQ(WalkIsOccurrence(c.rule, c.date), c.expected);
    }
}

TEST(TaskRecurrence, IsOccurrenceAnswersAsTheWalk)
{
    // The starts cover the 31st in a common year, a leap day, a time just before midnight and the
    // turn of a year.
    const CTimestamp starts[] = {CTimestamp(2023, 1, 31, 9, 30), CTimestamp(2024, 2, 29), CTimestamp(2024, 3, 10, 23, 59),
                                 CTimestamp(2024, 12, 28)};
    std::vector<s_Task> rules;
    for (const CTimestamp& start : starts) {
        // 800 days span more than two years, so that even a rule for every 14 months occurs again.
        const CTimestamp end = CDBTimestamp(start).AddDays(800);
        for (int every : {0, 1, 3, 7})
            rules.push_back(Rule(1, every, 0, 0, start, end));
        // No bits at all is included: then only REC_START remains.
        for (int bits : std::initializer_list<int> {0, Mon, Sun, Mon | Thu, Tue | Sat | Sun, 0x7F})
            for (int every : {1, 2, 5})
                rules.push_back(Rule(2, every, bits, 0, start, end));
        for (int day : {1, 15, 29, 31})
            for (int every : {1, 2, 14})
                rules.push_back(Rule(3, every, 0, day, start, end));
        // The last three rules have no kind, an unknown kind and an empty REC_END.
        rules.push_back(Rule(0, 1, 0, 0, start, end));
        rules.push_back(Rule(5, 1, 0, 0, start, end));
        rules.push_back(Rule(1, 1, 0, 0, start, CTimestamp()));
    }
    int occurrences = 0;
    for (const s_Task& rule : rules) {
        // The days tested run from 10 before the start to 20 after REC_END, so both borders are
        // crossed. That makes 831 days for each of the 148 rules.
        const std::int64_t first = CDBTimestamp(rule.REC_START).GetDayNumber() - 10;
        const std::int64_t last = CDBTimestamp(rule.REC_START).GetDayNumber() + 820;
        for (std::int64_t day = first; day <= last; ++day) {
            const CTimestamp date = DayNumberToTimestamp(day, CTimestamp(1, 1, 1, 12, 0));
            // A new copy for each day, so that an interval of 0, once written back as 1, does not
            // hide that case on the days that follow.
            s_Task copy = rule;
            const int fast = IsOccurrence(&copy, date);
            // ASSERT stops at the first difference, which would otherwise be reported for
            // thousands of days.
            ASSERT_EQ(fast, WalkIsOccurrence(rule, date))
                << "type " << rule.REC_TYPE << " every " << rule.REC_EVERY << " bits " << rule.REC_WEEK_DAYS << " day "
                << rule.REC_MONTH_DAY << " from " << Show(rule.REC_START) << " on " << Show(date);
            occurrences += fast;
        }
    }
    // Guards against an agreement in which both sides simply answer 0. The sum works because
    // IsOccurrence answers 0 or 1.
    EXPECT_GT(occurrences, 10000);
}

} // namespace
