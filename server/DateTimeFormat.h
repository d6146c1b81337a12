// Datetimeformat: decoding the server's timestamps and an own bounded
// date-time formatter.
//
// Pattern codes (case-insensitive): c (date, and the time when not midnight),
// d dd ddd dddd (day, names), ddddd (yyyy-mm-dd), dddddd (long date),
// m mm mmm mmmm (month, names; minutes right after an hour code), yy yyyy,
// h hh, n nn, s ss, z zzz, t (hh:nn), tt (hh:nn:ss), am/pm a/p ampm (12-hour
// clock), '...' and "..." literal text. Every other character is copied.
#pragma once

#include <string>
#include <string_view>

namespace zq::server {

inline constexpr std::size_t kMaxDatePattern = 255;
inline constexpr std::size_t kMaxDateResult = 4096;

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int weekday = 0; // 0 Sunday .. 6 Saturday
};

// The server's timestamp: days since 17 November 1858 and ten-thousandths
// of a second since midnight.
DateTimeParts decodeTimestamp(int date, unsigned int time);

// An empty pattern formats as "c"; a pattern longer than kMaxDatePattern
// gives an empty text.
std::string formatDateTime(std::string_view pattern, const DateTimeParts& t);

} // namespace zq::server
