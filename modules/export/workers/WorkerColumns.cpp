// The shared pieces of the workers' column functions.
#include "modules/export/workers/WorkerColumns.h"

#include "modules/export/workers/DatePattern.h"

#include "core/ExtArrays.h"

#include <algorithm>
#include <limits>

namespace zq::xfer {

// A parameter that is present but empty is returned as it is. The fallback stands in for a missing
// one only, so a caller that wants a default for an empty text has to test for it, as
// DateWithPattern does.
QString TextParameter(const Parameters& parameters, std::size_t index, const QString& fallback)
{
    return index < parameters.size() ? parameters[index] : fallback;
}

int IntParameter(const Parameters& parameters, std::size_t index, int fallback)
{
    if (index >= parameters.size())
        return fallback;
    const std::int64_t value = TextToInt64(parameters[index]);
    // Clamped while still 64 bits wide: a plain cast could turn 4294967297 into 1, whereas this
    // gives 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString DateWithPattern(const CTimestamp& ts, const Parameters& parameters)
{
    QString pattern = TextParameter(parameters, 0, QString());
    // A date asked for without a pattern (a bare START in a template) is
    // written in the language's short form, with the time when it has one.
    if (pattern.isEmpty())
        pattern = ts.hour == 0 && ts.minute == 0 && ts.second == 0 ? QStringLiteral("%x")
                                                                                    : QStringLiteral("%x %X");
    return FormatDatePattern(ts, pattern);
}

QString ShortenedText(const QString& text, const Parameters& parameters)
{
    const int length = std::max(0, IntParameter(parameters, 0, 100));
    if (text.size() <= length)
        return text;
    // The dots come on top of the limit, so a text of 101 characters with the default 100 becomes
    // 103 long.
    return text.left(length) + QStringLiteral("...");
}

QString ListSeparator(const Parameters& parameters)
{
    return TextParameter(parameters, 0, QStringLiteral("\r\n"));
}

QString ValueList(std::initializer_list<const QString*> values, const QString& separator)
{
    QString out;
    for (const QString* value : values)
        if (!value->isEmpty())
            out += *value + separator;
    if (separator.isEmpty())
        return out;
    qsizetype begin = 0;
    qsizetype end = out.size();
    // Trims single characters, not whole separators, so the values' own outer characters can go
    // too: "/1" and "2/" with "/" are joined to "/1/2//" and come out as "1/2". Characters between
    // the ends stay.
    while (begin < end && separator.contains(out[begin]))
        ++begin;
    while (end > begin && separator.contains(out[end - 1]))
        --end;
    return out.mid(begin, end - begin);
}

} // namespace zq::xfer
