// The bounded date formatter of the export workers.
#include "modules/export/workers/DatePattern.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace zq::xfer {

namespace {

QString Number(int value, int width, bool noPad)
{
    return noPad ? QString::number(value) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Week of the year with weeks starting on `firstDay` (0 Sunday, 1 Monday);
// days before the first such day are in week 0, as strftime counts.
int WeekOfYear(const QDate& date, int firstDay)
{
    const int yday = date.dayOfYear() - 1;
    const int wday = date.dayOfWeek() % 7;  // 0 Sunday
    return (yday + 7 - ((wday - firstDay + 7) % 7)) / 7;
}

// The text of one code; false for an unknown one.
bool Code(QChar code, bool noPad, const QDateTime& dt, const QLocale& locale, QString& out)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    switch (code.unicode()) {
    case 'a': out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); return true;
    case 'A': out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat); return true;
    case 'b':
    case 'h': out += locale.monthName(date.month(), QLocale::ShortFormat); return true;
    case 'B': out += locale.monthName(date.month(), QLocale::LongFormat); return true;
    case 'c': out += locale.toString(dt, noPad ? QLocale::LongFormat : QLocale::ShortFormat); return true;
    case 'x': out += locale.toString(date, noPad ? QLocale::LongFormat : QLocale::ShortFormat); return true;
    case 'X': out += locale.toString(time, QLocale::ShortFormat); return true;
    case 'd': out += Number(date.day(), 2, noPad); return true;
    case 'H': out += Number(time.hour(), 2, noPad); return true;
    case 'I': out += Number(hour12, 2, noPad); return true;
    case 'j': out += Number(date.dayOfYear(), 3, noPad); return true;
    case 'm': out += Number(date.month(), 2, noPad); return true;
    case 'M': out += Number(time.minute(), 2, noPad); return true;
    case 'S': out += Number(time.second(), 2, noPad); return true;
    case 'U': out += Number(WeekOfYear(date, 0), 2, noPad); return true;
    case 'W': out += Number(WeekOfYear(date, 1), 2, noPad); return true;
    case 'w': out += QString::number(date.dayOfWeek() % 7); return true;
    case 'y': out += Number(date.year() % 100, 2, noPad); return true;
    case 'Y': out += QString::number(date.year()); return true;
    case 'p': out += time.hour() < 12 ? locale.amText() : locale.pmText(); return true;
    case '%': out += QLatin1Char('%'); return true;
    default: return false;
    }
}

} // namespace

QString FormatDatePattern(const CTimestamp& ts, const QString& pattern)
{
    if (ts.IsNull() || pattern.isEmpty())
        return {};
    // Field by field, so a value the calendar refuses still has its numbers.
    const QDate date(ts.year, ts.month, ts.day);
    const QTime time(ts.hour, ts.minute, ts.second);
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime dt(date, time);
    const QLocale locale;
    QString out;
    out.reserve(pattern.size() * 2);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        qsizetype at = i + 1;
        const bool noPad = at < pattern.size() && pattern[at] == QLatin1Char('#');
        if (noPad)
            ++at;
        if (at < pattern.size() && Code(pattern[at], noPad, dt, locale, out)) {
            i = at;
            continue;
        }
        // Unknown or dangling: the "%" (and a "#") stand as written; the
        // character after them is copied by the loop.
        out += pattern.mid(i, at - i);
        i = at - 1;
    }
    return out;
}

} // namespace zq::xfer
