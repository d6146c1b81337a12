// CTimestamp (the ODBC timestamp record; year 0 means no value), millisecond
// counts and day numbers, the seven date formats, typed-date reading and the
// SQL timestamp literal. Dates are local time.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

class CTimestamp
{
public:
    // Field order and widths of the ODBC timestamp record (bound unchanged).
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0; // nanoseconds

    CTimestamp() = default;
    CTimestamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::uint32_t frac = 0);

    bool IsNull() const { return year == 0; }
    bool operator>(const CTimestamp& other) const;
    bool operator<=(const CTimestamp& other) const;
    // Same millisecond count (Timestamp2Ms); later than or equal to.
    bool operator==(const CTimestamp& other) const;
    bool operator>=(const CTimestamp& other) const;
    CTimestamp AddMs(std::int64_t ms) const;
    CTimestamp AddDays(std::int64_t days) const;
    QString Format(int type) const;
};
static_assert(sizeof(CTimestamp) == 16);

enum : int {
    TS_DATETIME = 0, // "%d.%m.%Y %H:%M:%S"
    TS_YEAR = 1,     // "%Y"
    TS_MONTHYEAR = 2,// "%m.%Y"
    TS_DATE = 3,     // "%d.%m.%Y"
    TS_DATEHM = 4,   // "%d.%m.%Y %H:%M"
    TS_HM = 5,       // "%H:%M"
    TS_HMS = 6,      // "%H:%M:%S"
};

CTimestamp TimestampNow();
std::uint64_t Timestamp2Ms(const CTimestamp& ts);
// The same count as a signed number, for differences and comparisons.
inline std::int64_t Timestamp2SignedMs(const CTimestamp& ts) { return static_cast<std::int64_t>(Timestamp2Ms(ts)); }
CTimestamp Ms2Timestamp(std::uint64_t ms);
bool TimestampGreater(const CTimestamp& a, const CTimestamp& b);
bool TimestampEqual(const CTimestamp& a, const CTimestamp& b);

bool IsLeapYear(int year);
int DayOfYear(int day, int month, int year);
std::int64_t DayNumber(int day, int month, int year);
void DayNumber2Date(std::int64_t dayNumber, int& year, int& month, int& day);
int DaysInMonth(int month, int year);

// COleDateTime is QDateTime (local time); a null QDateTime is the null status.
void OleDateTime2Timestamp(CTimestamp& out, const QDateTime* value = nullptr);
void Timestamp2OleDateTime(QDateTime& out, const CTimestamp& ts);
// DATE: days since 30 December 1899, the fraction being the time of day.
void Date2OleDateTime(QDateTime& out, double date);

void OleDateTime2String(const QDateTime& value, QString& out, int type);
void Timestamp2String(const CTimestamp& ts, QString& out, int type);
QString FormatTimestamp(const CTimestamp& ts, int type);

// The form a date of the type is typed in, as the program shows it
// ("DD.MM.YYYY" for TS_DATE); empty for an unknown type.
QString TypedDateForm(int type);
// What a typed text that is not a date of the type is refused with: that it
// is none, and the form expected ("Not a valid date/time format. Type it as
// DD.MM.YYYY.").
QString NotADateText(int type);
// What a typed text that is no date of the type is refused with: a date in
// the type's form whose day its month does not have, that it does not exist
// ("The date 31.02.2026 does not exist."); any other text, NotADateText.
QString TypedDateRefusal(const QString& text, int type);

// 0 when the text was read, -1 when refused (TypedDateRefusal unless quiet).
// "+" means now and replaces the text by the current time.
int String2OleDateTime(QString& text, QDateTime& out, int type, bool quiet = false);
int String2Timestamp(const QString& text, CTimestamp& out, int type, bool quiet = false);

QString Timestamp2SQL(const CTimestamp& ts);
