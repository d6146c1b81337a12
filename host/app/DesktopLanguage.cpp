// The desktop's language for the first login (see DesktopLanguage.h).
#include "host/app/DesktopLanguage.h"

#include <QtGlobal>

namespace zq::app {

namespace {

// "de_AT.UTF-8@euro" -> "de_at"; "de-AT" -> "de_at".
QString Code(QString name)
{
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed().toLower();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

} // namespace

QStringList DesktopLanguages()
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        // An empty variable counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
        if (!locale.isEmpty())
            break;
    }
    const QString code = Code(locale);
    // Tested on the reduced code, so "C.UTF-8" becomes "c" and also gives an empty list.
    if (code.isEmpty() || code == u"c" || code == u"posix")
        return {};
    QStringList wanted;
    for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted << entry;
    // The locale goes last: LANGUAGE="fr:de" with LANG="de_AT.UTF-8" gives "fr", "de",
    // "de_AT.UTF-8".
    wanted << locale;
    return wanted;
}

std::int64_t LanguageForDesktop(const QStringList& wanted, const QList<QPair<std::int64_t, QString>>& languages)
{
    for (const QString& entry : wanted) {
        const QString code = Code(entry);
        if (code.isEmpty())
            continue;
        const QString language = code.section(QLatin1Char('_'), 0, 0);
        // Both passes finish for one entry before the next is tried: wanted "de_AT", "fr" against
        // stored "fr", "de" picks "de".
        for (const auto& [id, stored] : languages)
            if (Code(stored) == code)
                return id;
        // The stored code must be the bare language here; a stored "de_CH" does not answer a
        // wanted "de_AT".
        for (const auto& [id, stored] : languages)
            if (Code(stored) == language)
                return id;
    }
    return 0;
}

} // namespace zq::app
