// The due-date windows of the reminders view.
#include "modules/notes/ReminderBounds.h"

namespace zq::notes {

// Turns calendar days into inclusive timestamp windows; each upper bound is a midnight minus one
// millisecond, so an interval of one day ends at its own 23:59:59.999.
CTimestamp DayStart(const QDate& day)
{
    return CTimestamp(day.year(), day.month(), day.day());
}

s_ReminderWindow OverdueWindow(const QDate& day)
{
    return {CTimestamp(), DayStart(day).AddMs(-1)};
}

std::optional<s_ReminderWindow> IntervalWindow(const QDate& first, const QDate& last)
{
    if (last < first)
        return std::nullopt;
    return s_ReminderWindow {DayStart(first), DayStart(last).AddDays(1).AddMs(-1)};
}

} // namespace zq::notes
