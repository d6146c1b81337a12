// Console argument reading.
#include "host/ConsoleArgs.h"

#include "host/HostErrors.h"

#include "core/CAppLog.h"

#include <limits>

namespace zq::host {

std::optional<int> ReadConsoleInt(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    qsizetype i = pos;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i == digits)
        return std::nullopt;
    const QString number = text.mid(pos, i - pos);
    pos = i;
    bool ok = false;
    const long long v = number.toLongLong(&ok);
    // A number that does not fit is refused: cut to 32 bits it would name
    // another view or mode (4294967297 would be 1).
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        zq::RootLog().Log(LogLevel::Error, u"Number %s is out of range (%i to %i)", number,
                          std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return std::nullopt;
    }
    return static_cast<int>(v);
}

std::optional<int> ReadConsoleInt(const QString& text)
{
    qsizetype pos = 0;
    return ReadConsoleInt(text, pos);
}

QString OnOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace zq::host
