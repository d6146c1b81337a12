// The first-generation reader: one opened message of the mail folder into an
// s_EMailInfo (texts, display lists, date, entry ID, recipients and the
// sender by the version's rule, the whole message saved into the reading's
// private folder; attachments are not read), and the recipients resolved to
// accounts through the mail columns. Refusals and layer errors are raised as
// CZQException with a text for the user; the record is not changed then.
#pragma once

#include "modules/mail/FirstGenTypes.h"

#include "platform/mailclient/MailClient.h"

namespace zq::mail {

// "Import last sent message" dates a message by its sending; a dropped or
// selected one by its receipt when that is later or there is no sending date.
enum class FirstGenDateRule { SentOn, LaterOfSentAndReceived };

struct FirstGenReadOptions {
    QString version;  // the mail folder's version: "10..." or "11..."
    QString tempDir;  // the reading's private folder for the message file
    FirstGenDateRule dateRule = FirstGenDateRule::SentOn;
};

// parent, sent and append of `info` are kept; the rest is replaced.
void ReadFirstGenMessage(zq::mailclient::MailItem& item, s_EMailInfo& info, const FirstGenReadOptions& options);

// Resolves every recipient again (ResolveAddress on its address; an empty
// address resolves to nothing) and answers how many were resolved.
int ResolveRecipients(s_EMailInfo& info);

} // namespace zq::mail
