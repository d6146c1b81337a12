// Value conversions from Firebird row buffers to ODBC C types.
#include "platform/odbc/Convert.h"

#include "platform/odbc/Diagnostics.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zq::odbc {
namespace {

constexpr int kMjdUnixEpoch = 40587; // 1970-01-01 as a Firebird day number

// Callers pass the negated scale, so scale -2 gives 100. The result fits 64 bits up to n = 18;
// zero or a negative n gives 1.
int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Copies with memcpy because the row buffer need not be aligned for the type. Other types than
// SHORT and LONG are read as 8 bytes, so callers test isInteger() first.
int64_t readInteger(const Cell& c)
{
    switch (c.type) {
    case SQL_SHORT: {
        int16_t v;
        std::memcpy(&v, c.data, 2);
        return v;
    }
    case SQL_LONG: {
        int32_t v;
        std::memcpy(&v, c.data, 4);
        return v;
    }
    default: {
        int64_t v;
        std::memcpy(&v, c.data, 8);
        return v;
    }
    }
}

bool isInteger(const Cell& c) { return c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64; }
// Blobs count as text here whatever they hold; the callers add !c.binary to keep binary ones out.
bool isText(const Cell& c) { return c.type == SQL_TEXT || c.type == SQL_VARYING || c.type == SQL_BLOB; }

// Writes a scaled integer as an exact decimal, without passing through floating point.
void formatScaled(int64_t v, int scale, std::string& out)
{
    char buf[32];
    const bool neg = v < 0;
    // Magnitude as unsigned so that INT64_MIN prints.
    const uint64_t mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mag);
    std::string digits(buf, end);
    const int decimals = -scale;
    if (neg)
        out += '-';
    if (decimals <= 0) {
        out += digits;
        return;
    }
    // Pads so that at least one digit stands before the point: -5 at scale -2 becomes "005", which
    // is split into "0" and "05" and gives "-0.05".
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<size_t>(decimals) - digits.size() + 1, '0');
    out.append(digits, 0, digits.size() - static_cast<size_t>(decimals));
    out += '.';
    out.append(digits, digits.size() - static_cast<size_t>(decimals));
}

// A template so that a float is formatted as a float: to_chars writes the shortest text that reads
// back to the same value, so 0.1f gives "0.1" and not the longer digits of its double.
template <class F>
void formatFloat(F v, std::string& out)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// The width counts digits only and the sign comes before the zeros: -5 with width 4 gives "-0005".
void appendPadded(std::string& out, int v, int width)
{
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    if (v < 0)
        out += '-';
    for (int n = static_cast<int>(end - buf); n < width; ++n)
        out += '0';
    out.append(buf, end);
}

void appendDate(ISC_DATE d, std::string& out)
{
    int y, m, day;
    decodeDate(d, y, m, day);
    appendPadded(out, y, 4);
    out += '-';
    appendPadded(out, m, 2);
    out += '-';
    appendPadded(out, day, 2);
}

// Splits a time in units of 1/10,000 s; the fraction appears only when it is not zero. 36001500
// gives "01:00:00.15".
void appendTime(ISC_TIME t, std::string& out)
{
    const unsigned secs = t / 10000, frac = t % 10000;
    appendPadded(out, static_cast<int>(secs / 3600), 2);
    out += ':';
    appendPadded(out, static_cast<int>(secs / 60 % 60), 2);
    out += ':';
    appendPadded(out, static_cast<int>(secs % 60), 2);
    if (frac) {
        std::string f;
        // The leading zeros carry the place value: 50 units become "0050" and, once the trailing
        // zero is cut, ".005".
        appendPadded(f, static_cast<int>(frac), 4);
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        out += '.';
        out += f;
    }
}

[[noreturn]] void outOfRange() { throw OdbcError("22003", "Numeric value out of range"); }
[[noreturn]] void badCast() { throw OdbcError("22018", "Invalid character value for cast"); }
[[noreturn]] void restricted() { throw OdbcError("07006", "Restricted data type attribute violation"); }

double toDouble(const Cell& c)
{
    // 12345 at scale -2 gives 123.45.
    if (isInteger(c))
        return static_cast<double>(readInteger(c)) / static_cast<double>(pow10(-c.scale));
    switch (c.type) {
    case fbtype::kFloat: {
        float f;
        std::memcpy(&f, c.data, 4);
        return f;
    }
    case fbtype::kDouble:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, c.data, 8);
        return d;
    }
    case SQL_BOOLEAN:
        return *c.data ? 1 : 0;
    default:
        break;
    }
    if (isText(c) && !c.binary) {
        std::string s(c.bytes);
        // Only spaces are trimmed, such as the padding of CHAR columns. Empty or blank text is a
        // cast error, not zero.
        const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
        if (b == std::string::npos)
            badCast();
        s = s.substr(b, e - b + 1);
        char* end = nullptr;
        // The number must use up the whole text, so "12abc" is refused with 22018.
        const double d = std::strtod(s.c_str(), &end);
        if (!end || *end)
            badCast();
        return d;
    }
    restricted();
}

// Integer value, rounding scaled numbers towards zero as ODBC truncates.
int64_t toInt64(const Cell& c)
{
    // 12399 at scale -2 gives 123, and -199 gives -1.
    if (isInteger(c))
        return readInteger(c) / pow10(-c.scale);
    if (c.type == SQL_BOOLEAN)
        return *c.data ? 1 : 0;
    if (isText(c) && !c.binary) {
        std::string s(c.bytes);
        const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
        if (b == std::string::npos)
            badCast();
        s = s.substr(b, e - b + 1);
        int64_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size())
            return v;
        if (ec == std::errc::result_out_of_range)
            outOfRange();
    }
    const double d = toDouble(c);
    // Exactly [-2^63, 2^63): both bounds are doubles without rounding.
    if (!(d >= -0x1p63 && d < 0x1p63))
        outOfRange();
    return static_cast<int64_t>(d);
}

// Unsigned 64-bit value: [0, 2^64), the part above 2^63 only from doubles.
uint64_t toUInt64(const Cell& c)
{
    // Integers, booleans and text take the exact path through toInt64() further down, which limits
    // them to 2^63-1.
    if (!isInteger(c) && c.type != SQL_BOOLEAN && !(isText(c) && !c.binary)) {
        const double d = toDouble(c);
        // The cast cuts the fraction, so values just above -1 are still valid: -0.5 gives 0.
        if (!(d > -1.0 && d < 0x1p64))
            outOfRange();
        return static_cast<uint64_t>(d);
    }
    const int64_t v = toInt64(c);
    if (v < 0)
        outOfRange();
    return static_cast<uint64_t>(v);
}

// Narrows to T after a range check and returns the number of bytes written. The upper bound is
// compared as unsigned, and only for positive values, so that one test serves signed and unsigned
// T: 70000 for uint16_t exceeds 65535 and throws 22003, and -1 falls below its minimum of 0.
template <class T>
SQLLEN putInteger(const Cell& c, void* dest)
{
    const int64_t v = toInt64(c);
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min())
        || (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        outOfRange();
    const T t = static_cast<T>(v);
    std::memcpy(dest, &t, sizeof t);
    return sizeof t;
}

// Parses "yyyy-mm-dd[ hh:mm:ss[.fff]]" or "hh:mm:ss" from text values.
bool parseTimestamp(std::string_view s, SQL_TIMESTAMP_STRUCT& ts, bool timeOnly)
{
    // Cleared on entry because toTimestamp() may parse into the same struct twice, and a failed
    // first try can already have set the fraction.
    ts = {};
    int vals[7] = {0, 0, 0, 0, 0, 0, 0};
    size_t i = 0;
    auto number = [&](int& out) {
        const char* b = s.data() + i;
        auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
        if (ec != std::errc())
            return false;
        i = static_cast<size_t>(p - s.data());
        return true;
    };
    while (i < s.size() && s[i] == ' ')
        ++i;
    // The slots are year, month, day, hour, minute, second. A time alone starts at the hour and
    // leaves the date fields zero.
    int start = timeOnly ? 3 : 0;
    for (int k = start; k < 6; ++k) {
        if (!number(vals[k]))
            return false;
        // After the day the text may end, which means midnight, or go on with a time after one
        // blank or a 'T'.
        if (k == 2) {
            if (i >= s.size())
                break;
            if (s[i] != ' ' && s[i] != 'T')
                return false;
            ++i;
        } else if (k < 5) {
            const char sep = k < 2 ? '-' : ':';
            if (i >= s.size() || s[i] != sep)
                return false;
            ++i;
        }
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        unsigned frac = 0;
        int digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // The fraction is in nanoseconds, so nine digits count and further ones are skipped
            // without rounding.
            if (digits < 9) {
                frac = frac * 10 + static_cast<unsigned>(s[i] - '0');
                ++digits;
            }
            ++i;
        }
        // Scales short fractions up to nine digits: ".15" gives 15 and, after seven more factors
        // of ten, 150000000.
        while (digits++ < 9)
            frac *= 10;
        ts.fraction = frac;
    }
    while (i < s.size() && s[i] == ' ')
        ++i;
    // Anything but trailing spaces after the value makes the parse fail.
    if (i != s.size())
        return false;
    ts.year = static_cast<SQLSMALLINT>(vals[0]);
    ts.month = static_cast<SQLUSMALLINT>(vals[1]);
    ts.day = static_cast<SQLUSMALLINT>(vals[2]);
    ts.hour = static_cast<SQLUSMALLINT>(vals[3]);
    ts.minute = static_cast<SQLUSMALLINT>(vals[4]);
    ts.second = static_cast<SQLUSMALLINT>(vals[5]);
    return true;
}

// Fields that the source type lacks stay zero, so a DATE yields midnight.
SQL_TIMESTAMP_STRUCT toTimestamp(const Cell& c)
{
    SQL_TIMESTAMP_STRUCT ts{};
    auto setDate = [&](ISC_DATE d) {
        int y, m, day;
        decodeDate(d, y, m, day);
        ts.year = static_cast<SQLSMALLINT>(y);
        ts.month = static_cast<SQLUSMALLINT>(m);
        ts.day = static_cast<SQLUSMALLINT>(day);
    };
    auto setTime = [&](ISC_TIME t) {
        const unsigned secs = t / 10000;
        ts.hour = static_cast<SQLUSMALLINT>(secs / 3600);
        ts.minute = static_cast<SQLUSMALLINT>(secs / 60 % 60);
        ts.second = static_cast<SQLUSMALLINT>(secs % 60);
        // One Firebird unit is 100,000 ns: 1500 units give 150000000.
        ts.fraction = (t % 10000) * 100000u;
    };
    switch (c.type) {
    case fbtype::kTimestamp: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, c.data, sizeof v);
        setDate(v.timestamp_date);
        setTime(v.timestamp_time);
        return ts;
    }
    case fbtype::kTypeDate: {
        ISC_DATE d;
        std::memcpy(&d, c.data, sizeof d);
        setDate(d);
        return ts;
    }
    case fbtype::kTypeTime: {
        ISC_TIME t;
        std::memcpy(&t, c.data, sizeof t);
        setTime(t);
        return ts;
    }
    default:
        break;
    }
    if (isText(c) && !c.binary) {
        // The order is harmless for a time alone: "12:30:00" fails the first form at the ':' where
        // a '-' must follow the year.
        if (parseTimestamp(c.bytes, ts, false) || parseTimestamp(c.bytes, ts, true))
            return ts;
        badCast();
    }
    restricted();
}

} // namespace

// Counts years from March, so that the leap day is the last day of a year and January and February
// belong to the year before. The arguments are not checked here; encodeTimestamp() and
// encodeDateStruct() call checkDate() first.
ISC_DATE encodeDate(int year, int month, int day)
{
    // Days from 1970-01-01 of the proleptic Gregorian calendar, in 64 bits so
    // that no input overflows on the way.
    int64_t y = static_cast<int64_t>(year) - (month <= 2);
    // Rounds down for negative years as well: -1 gives era -1, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March. (153 * m + 2) / 5 is the number of days before month
    // m, with March as 0: April gives 31, May 61.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + static_cast<int64_t>(day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01, era 4 and doe 135080 add up to 719468, which leaves just the epoch constant
    // 40587.
    return static_cast<ISC_DATE>(era * 146097 + doe - 719468 + kMjdUnixEpoch);
}

// The inverse of encodeDate(), with the same eras and March-based years.
void decodeDate(ISC_DATE date, int& year, int& month, int& day)
{
    // 64-bit arithmetic: any 32-bit day number, possible or not, decodes
    // without overflow.
    const int64_t z = static_cast<int64_t>(date) - kMjdUnixEpoch + 719468;
    // Subtracting 146096 first makes the division round down for days before the first era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 becomes 145999 and gives year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Turns the day of the year back into a month with March as 0: day 30 gives 0, day 31 gives 1,
    // which is April.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted to the year before, so they get it back here.
    year = static_cast<int>(y + (month <= 2));
}

// The fraction is in units of 1/10,000 s: 01:00:00 with 1500 gives 36001500. Ranges are not
// checked here.
ISC_TIME encodeTime(int hour, int minute, int second, unsigned fraction10k)
{
    const int64_t secs = (static_cast<int64_t>(hour) * 60 + minute) * 60 + second;
    return static_cast<ISC_TIME>(secs * 10000 + fraction10k);
}

namespace {

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table and must be 1 to 12; checkDate() tests it before it calls this.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

[[noreturn]] void badDatetime(const char* what)
{
    throw OdbcError("22007", std::string("Invalid datetime format: ") + what);
}

[[noreturn]] void datetimeOverflow(const char* what)
{
    throw OdbcError("22008", std::string("Datetime field overflow: ") + what);
}

// Firebird keeps the years 1 to 9999.
constexpr int kMinYear = 1, kMaxYear = 9999;

// A year outside Firebird's range is an overflow (22008), while a month or day that does not exist
// is a format error (22007).
void checkDate(int year, unsigned month, unsigned day)
{
    if (year < kMinYear || year > kMaxYear)
        datetimeOverflow("the year must lie between 1 and 9999");
    if (month < 1 || month > 12)
        badDatetime("the month must lie between 1 and 12");
    if (day < 1 || static_cast<int>(day) > daysInMonth(year, static_cast<int>(month)))
        badDatetime("the day does not exist in its month");
}

void checkTime(unsigned hour, unsigned minute, unsigned second)
{
    if (hour > 23 || minute > 59 || second > 59)
        badDatetime("hours 0-23, minutes and seconds 0-59");
}

// Firebird's time unit is 1/10,000 s; finer fractions are rounded.
constexpr int64_t kUnitsPerDay = 86400LL * 10000;

// Rounds the nanoseconds half up: 149,999 ns give 1 unit, 150,000 ns give 2. The result can reach
// a full day, 864000000 units, which encodeTimestamp() has to carry over.
int64_t timeUnits(unsigned hour, unsigned minute, unsigned second, SQLUINTEGER fraction)
{
    if (fraction >= 1000000000u)
        datetimeOverflow("the fraction of a second must be below 1,000,000,000 ns");
    const int64_t secs = (static_cast<int64_t>(hour) * 60 + minute) * 60 + second;
    return secs * 10000 + (fraction + 50000u) / 100000u;
}

} // namespace

// The fields are checked before any arithmetic, since encodeDate() takes them as they come.
ISC_TIMESTAMP encodeTimestamp(const SQL_TIMESTAMP_STRUCT& ts)
{
    checkDate(ts.year, ts.month, ts.day);
    checkTime(ts.hour, ts.minute, ts.second);
    int64_t units = timeUnits(ts.hour, ts.minute, ts.second, ts.fraction);
    ISC_DATE date = encodeDate(ts.year, ts.month, ts.day);
    // 23:59:59 with 999950000 ns rounds to 864000000 units, which becomes 00:00:00 of the
    // following day.
    if (units >= kUnitsPerDay) {
        // Rounding the fraction reached the next day.
        units -= kUnitsPerDay;
        // The carry would lead to the year 10000, past what checkDate() accepts, so it is refused.
        if (ts.year == kMaxYear && ts.month == 12 && ts.day == 31)
            datetimeOverflow("the timestamp lies after 9999-12-31");
        ++date;
    }
    ISC_TIMESTAMP t;
    t.timestamp_date = date;
    t.timestamp_time = static_cast<ISC_TIME>(units);
    return t;
}

ISC_DATE encodeDateStruct(const SQL_DATE_STRUCT& d)
{
    checkDate(d.year, d.month, d.day);
    return encodeDate(d.year, d.month, d.day);
}

// SQL_TIME_STRUCT has no fraction, so the units below a second are zero.
ISC_TIME encodeTimeStruct(const SQL_TIME_STRUCT& t)
{
    checkTime(t.hour, t.minute, t.second);
    return encodeTime(t.hour, t.minute, t.second, 0);
}

// Describes a column in place: data points into the row buffer and is valid only as long as that
// buffer is. The null indicator is not looked at, so a caller has to deal with NULL itself.
Cell cellOf(const XSQLVAR& var)
{
    Cell c;
    // The low bit of sqltype only says that the column may be null; with it left in, no type
    // comparison would match.
    c.type = static_cast<short>(var.sqltype & ~1);
    c.scale = var.sqlscale;
    c.data = var.sqldata;
    // CHAR has no length of its own, so the view covers the declared length with its padding.
    if (c.type == SQL_TEXT) {
        c.bytes = std::string_view(var.sqldata, static_cast<size_t>(var.sqllen));
    } else if (c.type == SQL_VARYING) {
        // VARCHAR data starts with a 2-byte length, and the characters follow it.
        uint16_t len;
        std::memcpy(&len, var.sqldata, 2);
        c.bytes = std::string_view(var.sqldata + 2, len);
    }
    return c;
}

// For content that is already in memory, such as a blob's. Only bytes is filled, and the binary
// flag decides whether the content may be parsed as text or is written as hex.
Cell bytesCell(std::string_view bytes, bool binary)
{
    Cell c;
    c.type = SQL_BLOB;
    c.bytes = bytes;
    c.binary = binary;
    return c;
}

// The C type that belongs to an SQL type. DECIMAL and NUMERIC fall to the default, text, which
// keeps their digits exact.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_SMALLINT:
        return SQL_C_SSHORT;
    case SQL_INTEGER:
        return SQL_C_SLONG;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_REAL:
        return SQL_C_FLOAT;
    case SQL_DOUBLE:
    case SQL_FLOAT:
        return SQL_C_DOUBLE;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return SQL_C_TYPE_TIME;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_LONGVARBINARY:
    case SQL_VARBINARY:
    case SQL_BINARY:
        return SQL_C_BINARY;
    default:
        return SQL_C_CHAR;
    }
}

// The sizes agree with what putFixed() writes and returns for the same type. Zero means that the
// type has no fixed size or is not supported.
SQLLEN fixedCTypeSize(SQLSMALLINT cType)
{
    switch (cType) {
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
        return 2;
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
        return 1;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    default:
        return 0;
    }
}

bool isVariableCType(SQLSMALLINT cType)
{
    return cType == SQL_C_CHAR || cType == SQL_C_BINARY || cType == SQL_C_WCHAR;
}

// Appends to the text already in out and leaves that in place. Integers go first because they
// carry a scale.
void appendText(const Cell& c, std::string& out)
{
    if (isInteger(c)) {
        formatScaled(readInteger(c), c.scale, out);
        return;
    }
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        out.append(c.bytes);
        return;
    case SQL_BLOB:
        if (!c.binary) {
            out.append(c.bytes);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            // Two hex digits a byte, the high half first: the byte 31 gives "1F".
            out.reserve(out.size() + c.bytes.size() * 2);
            for (unsigned char b : c.bytes) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
        }
        return;
    case fbtype::kFloat: {
        float f;
        std::memcpy(&f, c.data, 4);
        formatFloat(f, out);
        return;
    }
    case fbtype::kDouble:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, c.data, 8);
        formatFloat(d, out);
        return;
    }
    case fbtype::kTimestamp: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, c.data, sizeof v);
        appendDate(v.timestamp_date, out);
        out += ' ';
        appendTime(v.timestamp_time, out);
        return;
    }
    case fbtype::kTypeDate: {
        ISC_DATE d;
        std::memcpy(&d, c.data, sizeof d);
        appendDate(d, out);
        return;
    }
    case fbtype::kTypeTime: {
        ISC_TIME t;
        std::memcpy(&t, c.data, sizeof t);
        appendTime(t, out);
        return;
    }
    case SQL_BOOLEAN:
        out += *c.data ? '1' : '0';
        return;
    default:
        restricted();
    }
}

// Returns a view of the value as it lies in memory, without scale or conversion, so it must not
// outlive the buffer behind the cell. The 8-byte default serves BIGINT, DOUBLE and TIMESTAMP.
std::string_view binaryOf(const Cell& c)
{
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        return c.bytes;
    case SQL_SHORT:
        return {c.data, 2};
    case SQL_LONG:
    case fbtype::kFloat:
    case fbtype::kTypeDate:
    case fbtype::kTypeTime:
        return {c.data, 4};
    case SQL_BOOLEAN:
        return {c.data, 1};
    default:
        return {c.data, 8};
    }
}

// Writes one value to dest, which must have room for fixedCTypeSize() bytes, and returns the size
// written. Results are copied with memcpy, so dest need not be aligned. The variable-length types
// are not handled here and end in HY003.
SQLLEN putFixed(SQLSMALLINT cType, const Cell& c, void* dest)
{
    switch (cType) {
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
        return putInteger<int16_t>(c, dest);
    case SQL_C_USHORT:
        return putInteger<uint16_t>(c, dest);
    case SQL_C_LONG:
    case SQL_C_SLONG:
        return putInteger<int32_t>(c, dest);
    case SQL_C_ULONG:
        return putInteger<uint32_t>(c, dest);
    case SQL_C_SBIGINT:
        return putInteger<int64_t>(c, dest);
    case SQL_C_UBIGINT: {
        const uint64_t u = toUInt64(c);
        std::memcpy(dest, &u, 8);
        return 8;
    }
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
        return putInteger<int8_t>(c, dest);
    case SQL_C_UTINYINT:
        return putInteger<uint8_t>(c, dest);
    case SQL_C_BIT: {
        const int64_t v = toInt64(c);
        // The fraction is already cut at this point, so 1.9 counts as 1, while 2 and -1 throw
        // 22003.
        if (v != 0 && v != 1)
            outOfRange();
        *static_cast<unsigned char*>(dest) = static_cast<unsigned char>(v);
        return 1;
    }
    case SQL_C_DOUBLE: {
        const double d = toDouble(c);
        std::memcpy(dest, &d, 8);
        return 8;
    }
    case SQL_C_FLOAT: {
        const double d = toDouble(c);
        // Only finite values can be too large, such as 1e39; infinity and NaN exist in float as
        // well and are passed on.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            outOfRange();
        const float f = static_cast<float>(d);
        std::memcpy(dest, &f, 4);
        return 4;
    }
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP: {
        const SQL_TIMESTAMP_STRUCT ts = toTimestamp(c);
        std::memcpy(dest, &ts, sizeof ts);
        return sizeof ts;
    }
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE: {
        // A TIME column has no date to give; without this test the result would be a date of
        // zeros.
        if (c.type == fbtype::kTypeTime)
            restricted();
        const SQL_TIMESTAMP_STRUCT ts = toTimestamp(c);
        const SQL_DATE_STRUCT d{ts.year, ts.month, ts.day};
        std::memcpy(dest, &d, sizeof d);
        return sizeof d;
    }
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME: {
        // A DATE column has no time, and toTimestamp() would report midnight for it.
        if (c.type == fbtype::kTypeDate)
            restricted();
        const SQL_TIMESTAMP_STRUCT ts = toTimestamp(c);
        // The fraction of a second is dropped, as the struct has no field for it.
        const SQL_TIME_STRUCT t{ts.hour, ts.minute, ts.second};
        std::memcpy(dest, &t, sizeof t);
        return sizeof t;
    }
    default:
        throw OdbcError("HY003", "Program type out of range");
    }
}

} // namespace zq::odbc
