// Safe and made-up file names for attachments and messages.
#include "platform/mailclient/AttachmentNames.h"

#include <QMimeDatabase>

#include <algorithm>
#include <utility>

namespace zq::mailclient {
namespace {

// Turns attachment names and mail subjects into names usable as a single path component, and makes
// up a name from the MIME type when there is none. SafeFileName replaces, trims, rejects and then
// shortens, and MessageFileName passes its finished text through the same steps. The limit counts
// UTF-16 units, not bytes.
constexpr qsizetype MaxNameLength = 255;

bool Unsafe(QChar c)
{
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Cuts the part before the extension so that the whole fits.
QString Shortened(const QString& name)
{
    if (name.size() <= MaxNameLength)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension counts with its dot and is kept up to 16 units; a leading dot starts none. A
    // 300-unit name ending in ".pdf" keeps 251 units plus 4, which makes 255.
    const qsizetype extension = dot > 0 && name.size() - dot <= 16 ? name.size() - dot : 0;
    QString shortened = name.left(MaxNameLength - extension) + name.right(extension);
    // Never leave half of a surrogate pair at the cut.
    const qsizetype cut = MaxNameLength - extension - 1;
    if (shortened[cut].isHighSurrogate())
        shortened.remove(cut, 1);
    return shortened;
}

QString ExtensionFor(const QString& mimeType)
{
    const QString type = mimeType.toLower();
    // Types whose usual extension the MIME database does not give first.
    static const std::pair<const char16_t*, const char*> known[] = {
        {u"message/rfc822", "eml"},
        {u"text/plain", "txt"},
        {u"text/calendar", "ics"},
        {u"message/delivery-status", "txt"},
        {u"message/rfc822-headers", "txt"},
    };
    for (const auto& [knownType, extension] : known) {
        if (type == knownType)
            return QString::fromLatin1(extension);
    }
    static const QMimeDatabase database;
    const QString suffix = database.mimeTypeForName(type).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("bin") : suffix;
}

} // namespace

QString SafeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (Unsafe(c))
            c = u'_';
    }
    // Trimming comes after the replacement, so a trailing line break has already become '_' and
    // stays, while outer spaces go before the dot check: " .. " gives an empty name.
    safe = safe.trimmed();
    if (safe == u"." || safe == u"..")
        return QString();
    return Shortened(safe);
}

bool HoldsUnsafeNameCharacter(const QString& name)
{
    return std::any_of(name.begin(), name.end(), Unsafe);
}

QString FallbackAttachmentName(int number, const QString& mimeType)
{
    return QStringLiteral("attachment-%1.%2").arg(number).arg(ExtensionFor(mimeType));
}

QString MessageFileName(const QString& subject)
{
    return SafeFileName(QStringLiteral("Mail (%1).eml").arg(subject));
}

} // namespace zq::mailclient
