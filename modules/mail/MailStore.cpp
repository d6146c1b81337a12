// Storing one message of the import dialog (placeholder until the writer lands).
#include "modules/mail/MailStore.h"

namespace zq::mail {

std::optional<std::int64_t> StoreMailMessage(const s_MailMessage&, const std::vector<s_MailAddressMatch>&,
                                             const std::vector<s_MailFileMatch>&, std::int64_t)
{
    return std::nullopt;
}

QString StorableSubject(const QString& subject) { return subject; }
QString StorableFileName(const QString& name) { return name; }
bool BodyTooLongForNote(const QString&) { return false; }

} // namespace zq::mail
