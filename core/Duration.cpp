// Duration texts and typed durations.
#include "core/Duration.h"

#include <cstdint>
#include <limits>

// Writes minutes in the largest unit that divides them evenly and reads such texts back; "2 hours"
// is read again as 120, since the letters after the H are ignored. A negative text is refused,
// because the minus sign is not a digit.
QString DurationText(int minutes)
{
    if (minutes == 0)
        return {};
    // In 64 bits: the absolute value of the smallest int does not fit an int.
    const std::int64_t n = minutes < 0 ? -std::int64_t(minutes) : std::int64_t(minutes);
    std::int64_t count = n;
    const char* unit = " minute";
    // Days go before hours, as a multiple of 1440 is also one of 60: 2880 gives 2 days, 1500 gives
    // 25 hours.
    if (n % 1440 == 0) {
        count = n / 1440;
        unit = " day";
    } else if (n % 60 == 0) {
        count = n / 60;
        unit = " hour";
    }
    QString text = minutes < 0 ? QStringLiteral("-") : QString();
    text += QString::number(count) + QLatin1String(unit);
    if (count > 1)
        text += QLatin1Char('s');
    return text;
}

int ParseDuration(const QString& text)
{
    QString work = text.toUpper();
    work.remove(QLatin1Char(' '));
    work.remove(QLatin1Char('\t'));
    if (work.isEmpty())
        return 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    qsizetype i = 0;
    for (; i < work.size() && work[i] >= QLatin1Char('0') && work[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (work[i].unicode() - u'0');
        // Checked after each digit, so a long number is refused before it can overflow 64 bits.
        if (value > limit)
            return -1;
    }
    std::int64_t unit = 1;
    // Without leading digits the value stays 0, so "H" alone gives 0.
    if (i < work.size()) {
        switch (work[i].unicode()) {
        case u'M': unit = 1; break;
        case u'H': unit = 60; break;
        case u'D': unit = 1440; break;
        case u'W': unit = 10080; break;
        default: return -1;
        }
    }
    // 300000W makes 3024000000 minutes, which fits here but not 32 bits, and is refused.
    const std::int64_t minutes = value * unit;
    return minutes > limit ? -1 : static_cast<int>(minutes);
}
