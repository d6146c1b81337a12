// The composed full name of a person.
#include "modules/accounts/AccountFormSupport.h"

namespace zq::accounts {

namespace {

QString WithoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

} // namespace

QString ComposeFullName(const QString& titleBefore, const QString& titleAfter, const QString& prename,
                        const QString& lastname)
{
    QString name;
    // Empty parts are skipped with their blank, so "", "Anna", "Berg" gives "Anna Berg " with no
    // gap in front.
    for (const QString* part : {&titleBefore, &prename, &lastname})
        if (!part->isEmpty())
            name += *part + QLatin1Char(' ');
    // The blank left by the loop must go first, or the result would read "Anna Berg , MSc".
    if (!titleAfter.isEmpty())
        name = WithoutTrailingBlanks(name) + QStringLiteral(", ") + titleAfter;
    // With no title after the name, the loop's last blank is still there and goes here.
    return name.trimmed();
}

} // namespace zq::accounts
