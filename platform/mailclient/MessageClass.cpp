// Message classes by the top-level MIME type.
#include "platform/mailclient/MessageClass.h"

#include "platform/mailclient/MailMessage.h"

namespace zq::mailclient {

QString MessageClassFor(const QString& mimeType)
{
    const QString type = mimeType.toLower();
    if (type == u"multipart/signed" || type == u"multipart/encrypted" || type == u"application/pkcs7-mime"
        || type == u"application/x-pkcs7-mime")
        return QString::fromLatin1(ClassSecure);
    if (type == u"multipart/report")
        return QString::fromLatin1(ClassReport);
    if (type == u"text/calendar")
        return QString::fromLatin1(ClassMeetingRequest);
    return QString::fromLatin1(ClassNote);
}

} // namespace zq::mailclient
