// Console argument reading.
#include "host/ConsoleArgs.h"

namespace zq::host {

std::optional<int> ReadConsoleInt(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    qsizetype i = pos;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i == digits)
        return std::nullopt;
    bool ok = false;
    const long long v = text.mid(pos, i - pos).toLongLong(&ok);
    pos = i;
    return ok ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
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
