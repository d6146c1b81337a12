// CDBTimestamp: the timestamp record with day arithmetic for calendars and
// schedules: day numbers, day comparisons that ignore the time of day, and the
// time of day as minutes. It adds no data, so it is the same 16-byte record.
// Days are counted on the calendar (day numbers), never through time_t, so a
// clock change shifts nothing.
#pragma once

#include "core/CTimestamp.h"

#include <QDateTime>

#include <cstdint>

class CDBTimestamp : public CTimestamp
{
public:
    static constexpr int MinutesPerDay = 1440;

    using CTimestamp::CTimestamp;
    CDBTimestamp() = default;
    CDBTimestamp(const CTimestamp& other) : CTimestamp(other) {}

    void Set(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::uint32_t frac = 0);

    // Days since the start of year 1 (1 January of year 1 is day 1); 0 for null.
    std::int64_t GetDayNumber() const;
    // Year, month and day equal.
    bool IsSameDay(const CTimestamp& other) const;
    // Day numbers compared: a null timestamp lies before every real day.
    bool IsEarlierDay(const CTimestamp& other) const;
    bool IsLaterDay(const CTimestamp& other) const;

    int GetDayMinutes() const { return hour * 60 + minute; }
    // Sets the time of day to `minutes` after midnight (seconds and fraction
    // 0) and returns 1; 1440 is midnight of the next day. Outside 0..1440 it
    // changes nothing and returns 0.
    int SetDayMinutes(int minutes);
};
static_assert(sizeof(CDBTimestamp) == sizeof(CTimestamp));

// The day number of a timestamp (0 for null) and the date of a day number
// with the time of day of `time`; what day steps are made of.
std::int64_t TimestampDayNumber(const CTimestamp& ts);
CDBTimestamp DayNumberToTimestamp(std::int64_t dayNumber, const CTimestamp& time);
// The last day number the timestamp record can hold (31 December 9999).
std::int64_t LastDayNumber();
