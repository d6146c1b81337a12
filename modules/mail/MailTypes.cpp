// Texts of the mail import's records.
#include "modules/mail/MailTypes.h"

namespace zq::mail {

// Numbers outside 0 to 3 get a text too, because ReadMailItem takes the type over from the mail
// layer without checking it.
QString RecipientTypeText(int type)
{
    switch (type) {
    case RecipientFrom:
        return QStringLiteral("From");
    case RecipientTo:
        return QStringLiteral("To");
    case RecipientCc:
        return QStringLiteral("Cc");
    case RecipientBcc:
        return QStringLiteral("Bcc");
    default:
        return QStringLiteral("Unknown");
    }
}

} // namespace zq::mail
