// The table of registered clipboard formats.
#include "platform/qtlayer/ClipFormats.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace zq::win {

namespace {
constexpr int firstRegistered = 0xC000;

struct FormatTable {
    std::mutex mutex;
    // Names are only ever appended, so an index, and the number made from it, stays good for the
    // life of the process.
    QStringList names;  // index + firstRegistered is the number
};

FormatTable& table()
{
    static FormatTable t;
    return t;
}
} // namespace

int ClipFormats::registerFormat(const QString& name)
{
    if (name.isEmpty())
        return 0;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Names compare without case, as registered format names do.
    for (int i = 0; i < t.names.size(); ++i)
        if (t.names[i].compare(name, Qt::CaseInsensitive) == 0)
            return firstRegistered + i;
    t.names.append(name);
    // The size is taken after the append: the third name sits at index 2 and gets 0xC002.
    return firstRegistered + int(t.names.size()) - 1;
}

QString ClipFormats::formatName(int format)
{
    if (format == CF_UNICODETEXT)
        return QStringLiteral("CF_UNICODETEXT");
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Numbers below the first registered one, such as the 0 given for an empty name, make the
    // index negative and yield an empty string.
    const int i = format - firstRegistered;
    return (i >= 0 && i < t.names.size()) ? t.names[i] : QString();
}

QString ClipFormats::mimeType(int format)
{
    if (format == CF_UNICODETEXT)
        return QStringLiteral("text/plain");
    // formatName takes the lock itself, so the mutex must not be held here: it is not recursive.
    const QString name = formatName(format);
    return name.isEmpty() ? QString() : QStringLiteral("application/x-zqdesk-") + name.toLower();
}

} // namespace zq::win
