// Day arithmetic on the timestamp record.
#include "core/CDBTimestamp.h"

// Turns calendar dates into running day numbers and back, so that comparing or stepping days is
// plain integer arithmetic. The members go through the free functions below, which read a null
// timestamp as day 0. SetDayMinutes uses both directions when the time reaches midnight of the
// next day.
void CDBTimestamp::Set(int y, int mo, int d, int h, int mi, int s, std::uint32_t frac)
{
    *this = CDBTimestamp(y, mo, d, h, mi, s, frac);
}

std::int64_t CDBTimestamp::GetDayNumber() const { return TimestampDayNumber(*this); }

bool CDBTimestamp::IsSameDay(const CTimestamp& other) const
{
    return year == other.year && month == other.month && day == other.day;
}

bool CDBTimestamp::IsEarlierDay(const CTimestamp& other) const
{
    return GetDayNumber() < TimestampDayNumber(other);
}

bool CDBTimestamp::IsLaterDay(const CTimestamp& other) const
{
    return GetDayNumber() > TimestampDayNumber(other);
}

// For example, 125 gives 02:05 and 1439 gives 23:59, while 1440 moves to 00:00 of the following
// day.
int CDBTimestamp::SetDayMinutes(int minutes)
{
    if (minutes < 0 || minutes > MinutesPerDay)
        return 0;
    // Cleared before the day step, since DayNumberToTimestamp copies the time of day from this
    // record.
    hour = minute = second = 0;
    fraction = 0;
    if (minutes == MinutesPerDay) {
        // A null timestamp counts as day 0, so stepping it would turn it into 1 January of year 1;
        // it is left without a date instead.
        if (!IsNull())
            *this = DayNumberToTimestamp(GetDayNumber() + 1, *this);
        return 1;
    }
    hour = static_cast<std::uint16_t>(minutes / 60);
    minute = static_cast<std::uint16_t>(minutes % 60);
    return 1;
}

std::int64_t TimestampDayNumber(const CTimestamp& ts)
{
    return ts.IsNull() ? 0 : DayNumber(ts.day, ts.month, ts.year);
}

CDBTimestamp DayNumberToTimestamp(std::int64_t dayNumber, const CTimestamp& time)
{
    int y = 0, mo = 0, d = 0;
    DayNumber2Date(dayNumber, y, mo, d);
    return CDBTimestamp(y, mo, d, time.hour, time.minute, time.second, time.fraction);
}

std::int64_t LastDayNumber()
{
    // Worked out once, on the first call.
    static const std::int64_t last = DayNumber(31, 12, 9999);
    return last;
}
