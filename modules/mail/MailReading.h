// Reading one message of the mail folder into an s_MailMessage: its class
// decides whether it is read at all; the sender comes by the version's rule;
// the attachments and the whole message are saved into the given private
// temporary folder. Errors are raised as CZQException with a text for the
// user; nothing is appended then.
#pragma once

#include "modules/mail/MailTypes.h"

#include "platform/mailclient/MailClient.h"

namespace zq::mail {

// Classes other than "IPM.Note" raise "<class> is not supported" for the
// known kinds of item and "Custom item is not supported" for the rest (also
// signed and encrypted mail, reports and meeting requests).
void CheckMailClass(const QString& messageClass);

// Reads the item. With an empty tempDir the attachments are only listed
// (their paths stay empty): what the unread sync needs. cancelled is asked
// while the message is read and between its attachments; true stops the
// reading with zq::mailclient::MailCancelled (nothing is appended).
void ReadMailItem(zq::mailclient::MailClient& client, const zq::mailclient::MailItemRef& item, s_MailMessage& out,
                  const QString& version, const QString& tempDir, const zq::mailclient::CancelCheck& cancelled = {});

} // namespace zq::mail
