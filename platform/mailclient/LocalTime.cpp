// An instant's local time, with the offset from UTC kept between changes.
#include "platform/mailclient/LocalTime.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace zq::mailclient {

namespace {

constexpr qint64 SecsPerHour = 3600;

QDateTime QtLocalTime(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).toLocalTime(); }

qint64 HourOf(qint64 secs) { return secs >= 0 ? secs / SecsPerHour : -((-secs + SecsPerHour - 1) / SecsPerHour); }

// The offset of one UTC hour under one TZ setting.
struct HourOffset
{
    qint64 hour = std::numeric_limits<qint64>::min();
    bool tzSet = false;
    std::string tz;
    int offset = 0;

    bool Holds(qint64 h, const char* tzNow) const
    {
        return hour == h && tzSet == (tzNow != nullptr) && (!tzNow || tz == tzNow);
    }
};

} // namespace

QDateTime LocalTimeOf(qint64 secsSinceEpoch)
{
    thread_local HourOffset cached;
    const qint64 hour = HourOf(secsSinceEpoch);
    const char* tz = std::getenv("TZ");
    if (!cached.Holds(hour, tz)) {
        const QDateTime first = QtLocalTime(hour * SecsPerHour);
        const QDateTime last = QtLocalTime(hour * SecsPerHour + SecsPerHour - 1);
        // An hour in which the offset changes (zones change at local times
        // that need not fall on a UTC hour) goes through Qt for every instant.
        if (!first.isValid() || !last.isValid() || first.offsetFromUtc() != last.offsetFromUtc()) {
            const QDateTime exact = QtLocalTime(secsSinceEpoch);
            return exact.isValid() ? QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::OffsetFromUTC, exact.offsetFromUtc())
                                   : exact;
        }
        cached.hour = hour;
        cached.tzSet = tz != nullptr;
        cached.tz = tz ? tz : "";
        cached.offset = first.offsetFromUtc();
    }
    return QDateTime::fromSecsSinceEpoch(secsSinceEpoch, Qt::OffsetFromUTC, cached.offset);
}

} // namespace zq::mailclient
