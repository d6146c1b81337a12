// The local time of an instant, as QDateTime::toLocalTime() gives it, for the
// dates of every message read. Qt reloads the system's time-zone rules
// (tzset(), a look at /etc/localtime) on each conversion to local time, which
// cost a tenth of reading a message; here the offset from UTC is kept for the
// last UTC hour asked, and the conversion is asked again only for another
// hour, another TZ setting, or an hour in which the offset changes.
//
// The value is the same instant, date, time of day and offset from UTC; it
// carries that offset (Qt::OffsetFromUTC) instead of Qt::LocalTime.
// Each thread keeps its own hour. A change of the system's zone file while
// the program runs (TZ unset) shows from the next hour asked.
#pragma once

#include <QDateTime>

namespace zq::mailclient {

// Invalid where Qt's own conversion is invalid.
QDateTime LocalTimeOf(qint64 secsSinceEpoch);

} // namespace zq::mailclient
