// Timestamps, day numbers, formats and typed-date reading.
#include "core/CTimestamp.h"

#include "core/AppMessageBox.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Converts dates and times between parts, milliseconds, QDateTime, DATE values and text. Day
// numbers are the hub: 1 January of year 1 is day 1, and Timestamp2Ms and Ms2Timestamp build on
// them for comparing and shifting. A year of 0 stands for no date and becomes 0 milliseconds or an
// empty text. Typed text runs through separator replacement, splitting, reading by type, year
// completion and range checks before a result is built.
constexpr std::uint64_t kMsPerDay = 86400000;
constexpr std::array<int, 12> kMonthLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days in all the years before year y (0 for year 1). Computed, so that every
// year of a typed date (up to 9999) has a day number.
std::int64_t DaysBeforeYear(std::int64_t y)
{
    // Only completed years count, so year 2001 gives 730000 + 500 - 20 + 5 = 730485 days.
    const std::int64_t p = y - 1;
    return 365 * p + p / 4 - p / 100 + p / 400;
}

// The text of a timestamp, written into a fixed buffer and made a QString
// at once: lists format two dates for each of thousands of rows.
struct TimestampTextBuffer {
    char16_t chars[80];  // six parts of at most 11 characters and five separators
    int size = 0;

    void Put(char16_t c)
    {
        if (size < int(std::size(chars)))
            chars[size++] = c;
    }
    // v zero-padded to `width` digits, as arg(v, width, 10, '0') writes it;
    // a negative value (never a real date part) keeps arg()'s form.
    void Digits(int v, int width)
    {
        if (v < 0) {
            for (const QChar c : QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')))
                Put(c.unicode());
            return;
        }
        char digits[12];
        int n = 0;
        // The digits come out lowest first and are written back reversed; the do loop gives 0 its
        // one digit. The width is a minimum: 7 in width 2 becomes 07, 2024 in width 2 stays 2024.
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (int i = n; i < width; ++i)
            Put(u'0');
        while (n > 0)
            Put(char16_t(digits[--n]));
    }
    QString Text() const { return QString(reinterpret_cast<const QChar*>(chars), size); }
};

std::optional<QString> FormatParts(int y, int mo, int d, int h, int mi, int s, int type)
{
    TimestampTextBuffer out;
    const auto date = [&] {
        out.Digits(d, 2);
        out.Put(u'.');
        out.Digits(mo, 2);
        out.Put(u'.');
        out.Digits(y, 4);
    };
    const auto hoursMinutes = [&] {
        out.Digits(h, 2);
        out.Put(u':');
        out.Digits(mi, 2);
    };
    const auto seconds = [&] {
        out.Put(u':');
        out.Digits(s, 2);
    };
    switch (type) {
    case TS_DATETIME: date(); out.Put(u' '); hoursMinutes(); seconds(); break;
    case TS_YEAR: out.Digits(y, 4); break;
    case TS_MONTHYEAR: out.Digits(mo, 2); out.Put(u'.'); out.Digits(y, 4); break;
    case TS_DATE: date(); break;
    case TS_DATEHM: date(); out.Put(u' '); hoursMinutes(); break;
    case TS_HM: hoursMinutes(); break;
    case TS_HMS: hoursMinutes(); seconds(); break;
    // An unknown type yields no text, and Timestamp2String and OleDateTime2String then leave their
    // output as it was.
    default: return std::nullopt;
    }
    return out.Text();
}

// Splits "1.2.3" into numbers; nullopt unless it is one to three runs of digits.
std::optional<std::vector<int>> Numbers(QStringView part)
{
    std::vector<int> values;
    for (const QStringView piece : part.split(QLatin1Char('.'))) {
        // An empty piece refuses input such as "1..2", and at most six digits keep v below a
        // million, so it cannot overflow. How many pieces are allowed is decided by ReadDate and
        // ReadTime.
        if (piece.isEmpty() || piece.size() > 6)
            return std::nullopt;
        int v = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            v = v * 10 + (c.unicode() - '0');
        }
        values.push_back(v);
    }
    return values;
}

struct Parts {
    // Parts that are not typed keep these values: "8:30" read as TS_HM gives 1 January 1971,
    // 08:30:00.
    int year = 1971, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

bool ReadDate(const std::vector<int>& n, Parts& p, int minCount, int maxCount)
{
    const int count = static_cast<int>(n.size());
    // The caller's bounds decide which shortened forms pass: TS_DATE takes "3.2021" as 1 March
    // 2021, while TS_DATETIME insists on all three numbers.
    if (count < minCount || count > maxCount)
        return false;
    // Day first: d.m.y, m.y or y.
    if (count == 3) { p.day = n[0]; p.month = n[1]; p.year = n[2]; }
    else if (count == 2) { p.month = n[0]; p.year = n[1]; }
    else { p.year = n[0]; }
    return true;
}

bool ReadTime(const std::vector<int>& n, Parts& p, int minCount)
{
    const int count = static_cast<int>(n.size());
    if (count < minCount || count > 3)
        return false;
    p.hour = n[0];
    if (count > 1) p.minute = n[1];
    if (count > 2) p.second = n[2];
    return true;
}

// Reads the working text (separators already turned into '.') by type.
bool ReadByType(const QString& text, int type, Parts& p)
{
    const QString work = text.trimmed();
    if (type == TS_DATETIME || type == TS_DATEHM) {
        // The first blank parts date from time. A second one right behind it would land in the
        // time's first piece and be refused as a non-digit; seconds may be left out for both
        // types.
        const auto blank = work.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return false;
        const auto date = Numbers(QStringView(work).left(blank));
        const auto time = Numbers(QStringView(work).mid(blank + 1));
        return date && time && ReadDate(*date, p, 3, 3) && ReadTime(*time, p, 2);
    }
    const auto n = Numbers(work);
    if (!n)
        return false;
    switch (type) {
    case TS_YEAR: return ReadDate(*n, p, 1, 1);
    case TS_MONTHYEAR: return ReadDate(*n, p, 1, 2);
    case TS_DATE: return ReadDate(*n, p, 1, 3);
    case TS_HM:
    case TS_HMS: return ReadTime(*n, p, 1);
    default: return false;
    }
}

// The year completed; true when every part is one a date or time of some
// month may have (a day from 1 to 31).
bool CompleteAndCheckParts(Parts& p)
{
    // The first step lifts 0 to 9 into 2000 to 2009, out of reach of the second, which turns 10 to
    // 99 into 1910 to 1999. So 5 becomes 2005, 24 becomes 1924 and 100 stays 100.
    if (p.year < 10)
        p.year += 2000;
    if (p.year < 100)
        p.year += 1900;
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31
        && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// Reads a typed text in the type's form into parts: its separators taken
// as '.', the year completed. The day may still be one its month lacks.
bool ReadTypedForm(QString text, int type, Parts& p)
{
    // With these separators alike, "24/12-2020" reads as 24.12.2020. The order stays day first:
    // "2020-12-24" puts 2020 in the day and fails the range check.
    for (QChar& c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char(':'))
            c = QLatin1Char('.');
    }
    return ReadByType(text, type, p) && CompleteAndCheckParts(p);
}

bool ReadTyped(const QString& text, int type, Parts& p)
{
    // The range check comes first so that DaysInMonth gets a valid month; keeping the two apart
    // lets TypedDateRefusal tell a missing day from a wrong form.
    return ReadTypedForm(text, type, p) && p.day <= DaysInMonth(p.month, p.year);
}

} // namespace

CTimestamp::CTimestamp(int y, int mo, int d, int h, int mi, int s, std::uint32_t frac)
    : year(static_cast<std::int16_t>(y)), month(static_cast<std::uint16_t>(mo)), day(static_cast<std::uint16_t>(d)),
      hour(static_cast<std::uint16_t>(h)), minute(static_cast<std::uint16_t>(mi)), second(static_cast<std::uint16_t>(s)),
      fraction(frac)
{
}

bool CTimestamp::operator>(const CTimestamp& other) const { return TimestampGreater(*this, other); }
bool CTimestamp::operator<=(const CTimestamp& other) const { return !TimestampGreater(*this, other); }
// Equality is by whole milliseconds: smaller fractions are ignored, and two timestamps of year 0
// are equal whatever their other parts.
bool CTimestamp::operator==(const CTimestamp& other) const { return Timestamp2Ms(*this) == Timestamp2Ms(other); }
bool CTimestamp::operator>=(const CTimestamp& other) const
{
    return TimestampGreater(*this, other) || TimestampEqual(*this, other);
}

CTimestamp CTimestamp::AddMs(std::int64_t ms) const
{
    // The signed sum lets a negative ms go back in time. The round trip drops the part of fraction
    // below a millisecond.
    return Ms2Timestamp(static_cast<std::uint64_t>(static_cast<std::int64_t>(Timestamp2Ms(*this)) + ms));
}

CTimestamp CTimestamp::AddDays(std::int64_t days) const { return AddMs(days * std::int64_t(kMsPerDay)); }
QString CTimestamp::Format(int type) const { return FormatTimestamp(*this, type); }

CTimestamp TimestampNow()
{
    // The clock is read once, so date and time cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return CTimestamp(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0);
}

std::uint64_t Timestamp2Ms(const CTimestamp& ts)
{
    // No date becomes 0 and sorts before 1 January of year 1, which is already 86400000.
    if (ts.year == 0)
        return 0;
    const auto days = static_cast<std::uint64_t>(DayNumber(ts.day, ts.month, ts.year));
    return days * kMsPerDay + ts.hour * 3600000ull + ts.minute * 60000ull + ts.second * 1000ull + ts.fraction / 1000000;
}

CTimestamp Ms2Timestamp(std::uint64_t ms)
{
    int y = 0, mo = 0, d = 0;
    // Less than one day gives day number 0 and so year 0. A rest of 3723004 splits into 01:02:03
    // with a fraction of 4000000.
    DayNumber2Date(static_cast<std::int64_t>(ms / kMsPerDay), y, mo, d);
    const std::uint64_t rest = ms % kMsPerDay;
    return CTimestamp(y, mo, d, static_cast<int>(rest / 3600000), static_cast<int>(rest % 3600000 / 60000),
                      static_cast<int>(rest % 60000 / 1000), static_cast<std::uint32_t>(rest % 1000 * 1000000));
}

bool TimestampGreater(const CTimestamp& a, const CTimestamp& b) { return Timestamp2Ms(a) > Timestamp2Ms(b); }
bool TimestampEqual(const CTimestamp& a, const CTimestamp& b) { return Timestamp2Ms(a) == Timestamp2Ms(b); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int DayOfYear(int day, int month, int year)
{
    int result = day;
    // Adds the full months before this one: 1 March 2024 gives 1 + 31 + 28 = 60, and the leap day
    // makes it 61.
    for (int m = 1; m < month && m <= 12; ++m)
        result += kMonthLength[m - 1];
    if (month > 2 && IsLeapYear(year))
        ++result;
    return result;
}

std::int64_t DayNumber(int day, int month, int year) { return DaysBeforeYear(year) + DayOfYear(day, month, year); }

void DayNumber2Date(std::int64_t dayNumber, int& year, int& month, int& day)
{
    if (dayNumber < 1) {
        year = 0; month = 1; day = 1; // before the first day: no date
        return;
    }
    // 146097 days make 400 Gregorian years; the estimate is off by at most one.
    std::int64_t y = dayNumber / 146097 * 400 + (dayNumber % 146097) * 400 / 146097 + 1;
    // The year must start before dayNumber, hence >=. Day 146097 is first estimated as year 401,
    // whose preceding years hold exactly 146097 days, so y drops to 400 and rest becomes 366, 31
    // December.
    while (y > 1 && DaysBeforeYear(y) >= dayNumber)
        --y;
    while (DaysBeforeYear(y + 1) < dayNumber)
        ++y;
    int rest = static_cast<int>(dayNumber - DaysBeforeYear(y));
    int m = 1;
    while (m < 12 && rest > DaysInMonth(m, static_cast<int>(y))) {
        rest -= DaysInMonth(m, static_cast<int>(y));
        ++m;
    }
    year = static_cast<int>(y);
    month = m;
    day = rest;
}

void OleDateTime2Timestamp(CTimestamp& out, const QDateTime* value)
{
    // A null pointer asks for the current time; an invalid value changes only the year, which is
    // enough to mean no date.
    const QDateTime v = value ? *value : QDateTime::currentDateTime();
    if (!v.isValid()) {
        out.year = 0;
        return;
    }
    const QDate d = v.date();
    const QTime t = v.time();
    out = CTimestamp(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0);
}

void Timestamp2OleDateTime(QDateTime& out, const CTimestamp& ts)
{
    if (ts.year == 0) {
        out = QDateTime();
        return;
    }
    out = QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second));
}

void Date2OleDateTime(QDateTime& out, double date)
{
    // 0.0 is taken as no date, although as a day count it would be 30 December 1899.
    if (date == 0.0) {
        out = QDateTime();
        return;
    }
    // Negative DATE values count days backwards but the time forwards.
    const double whole = date < 0 ? std::ceil(date) : std::floor(date);
    // For -1.25 whole is -1 and part 0.25, which gives 29 December 1899, 06:00.
    const double part = std::fabs(date - whole);
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    // Rounding to milliseconds before cutting to whole seconds keeps a value a hair below 12:00:00
    // from becoming 11:59:59.
    const auto ms = static_cast<int>(std::llround(part * 86400000.0) / 1000 * 1000);
    out = QDateTime(d, QTime(0, 0).addMSecs(ms));
}

void OleDateTime2String(const QDateTime& value, QString& out, int type)
{
    if (!value.isValid()) {
        out.clear();
        return;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    if (auto text = FormatParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), type))
        out = std::move(*text);
}

void Timestamp2String(const CTimestamp& ts, QString& out, int type)
{
    if (ts.year == 0) {
        out.clear();
        return;
    }
    if (auto text = FormatParts(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, type))
        out = std::move(*text);
}

QString FormatTimestamp(const CTimestamp& ts, int type)
{
    QString out;
    Timestamp2String(ts, out, type);
    return out;
}

namespace {

// Reads a typed date into parts; "+" first becomes the current time in the type's form.
bool ReadTypedText(QString& text, int type, bool quiet, Parts& p)
{
    // The text itself is replaced, so the caller of String2OleDateTime sees the time that was
    // read.
    if (text == QLatin1String("+"))
        OleDateTime2String(QDateTime::currentDateTime(), text, type);
    if (ReadTyped(text, type, p))
        return true;
    if (!quiet)
        AppMessageBox(TypedDateRefusal(text, type), MB_OK);
    return false;
}

} // namespace

QString TypedDateForm(int type)
{
    switch (type) {
    case TS_DATETIME: return QStringLiteral("DD.MM.YYYY HH:MM:SS");
    case TS_YEAR: return QStringLiteral("YYYY");
    case TS_MONTHYEAR: return QStringLiteral("MM.YYYY");
    case TS_DATE: return QStringLiteral("DD.MM.YYYY");
    case TS_DATEHM: return QStringLiteral("DD.MM.YYYY HH:MM");
    case TS_HM: return QStringLiteral("HH:MM");
    case TS_HMS: return QStringLiteral("HH:MM:SS");
    default: return {};
    }
}

QString NotADateText(int type)
{
    const QString refusal = QStringLiteral("Not a valid date/time format.");
    const QString form = TypedDateForm(type);
    return form.isEmpty() ? refusal : refusal + QStringLiteral(" Type it as %1.").arg(form);
}

QString TypedDateRefusal(const QString& text, int type)
{
    Parts p;
    // True when the form is right but the day too high: 31.02.2021 is named as not existing, while
    // other failures name the expected form. The date is shown with its completed year, 30.2.21 as
    // 30.02.1921.
    if (ReadTypedForm(text, type, p) && p.day > DaysInMonth(p.month, p.year))
        return QStringLiteral("The date %1 does not exist.").arg(*FormatParts(p.year, p.month, p.day, 0, 0, 0, TS_DATE));
    return NotADateText(type);
}

int String2OleDateTime(QString& text, QDateTime& out, int type, bool quiet)
{
    if (text == QLatin1String("+"))
        out = QDateTime::currentDateTime();
    Parts p;
    if (!ReadTypedText(text, type, quiet, p))
        return -1;
    // For "+" this replaces the moment set above by what the type's form holds, so TS_DATE gives
    // today at 00:00:00.
    out = QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
    return 0;
}

int String2Timestamp(const QString& text, CTimestamp& out, int type, bool quiet)
{
    // Built from the parts directly, so a local time that a clock change skips
    // is kept as typed.
    QString work = text;
    Parts p;
    if (!ReadTypedText(work, type, quiet, p))
        return -1;
    out = CTimestamp(p.year, p.month, p.day, p.hour, p.minute, p.second, 0);
    return 0;
}

QString Timestamp2SQL(const CTimestamp& ts)
{
    if (ts.year == 0)
        return {};
    // Only the milliseconds are zero-padded: 5 March 2024, 07:08:09 with a fraction of 45000000
    // gives 2024-3-5 7:8:9.045.
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(ts.year).arg(ts.month).arg(ts.day).arg(ts.hour).arg(ts.minute).arg(ts.second)
        .arg(ts.fraction / 1000000, 3, 10, QLatin1Char('0'));
}
