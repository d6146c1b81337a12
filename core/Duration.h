// Durations in minutes as the task lists show them and as users type them.
#pragma once

#include <QString>

// "" for 0; else whole days ("1 day", "2 days"), whole hours ("2 hours") or
// minutes ("90 minutes"), with "-" in front of a negative duration.
QString DurationText(int minutes);

// A typed duration: blanks and tabs are dropped, then the leading number is
// read with one unit letter after it (none or M minutes, H hours, D days, W
// weeks; case does not matter). The empty text is 0. -1 when the text is not a
// duration, also when the number or its minutes do not fit a 32-bit integer.
// Only the first unit counts: "1H30" is 60.
int ParseDuration(const QString& text);
