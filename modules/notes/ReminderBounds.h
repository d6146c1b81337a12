// The due-date windows of the reminders view, in whole days of local time.
#pragma once

#include "core/CTimestamp.h"

#include <QDate>

#include <optional>

namespace zq::notes {

struct s_ReminderWindow {
    CTimestamp from;  // year 0: no lower bound
    CTimestamp to;
};

// 00:00:00.000 of the day.
CTimestamp DayStart(const QDate& day);
// "Overdue on" a day: due before its midnight (no lower bound, up to
// 23:59:59.999 of the day before).
s_ReminderWindow OverdueWindow(const QDate& day);
// From the first day's midnight to 23:59:59.999 of the last day; nothing
// when the last day comes before the first.
std::optional<s_ReminderWindow> IntervalWindow(const QDate& first, const QDate& last);

} // namespace zq::notes
