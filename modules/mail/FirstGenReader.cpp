// The first-generation reader over the mail-client layer.
#include "modules/mail/FirstGenReader.h"

#include "modules/mail/MailFinders.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailReading.h"

#include "platform/mailclient/MailError.h"

#include "core/CExtArchive.h"
#include "core/CZQException.h"

#include <QFile>

namespace zq::mail {
namespace {

using zq::mailclient::MailMessage;

// Picks the date by rule. The sending date is the starting choice, and the receipt replaces it
// only under LaterOfSentAndReceived. Sent 10:00 and received 10:05 gives 10:05 under that rule but
// 10:00 under SentOn. With no valid sending date, SentOn leaves the choice null even when a
// receipt date exists.
CTimestamp FirstGenDate(const MailMessage& message, FirstGenDateRule rule)
{
    const QDateTime* chosen = message.sentOn.isValid() ? &message.sentOn : nullptr;
    if (rule == FirstGenDateRule::LaterOfSentAndReceived && message.receivedTime.isValid()
        && (!chosen || message.receivedTime > message.sentOn))
        chosen = &message.receivedTime;
    CTimestamp date;
    OleDateTime2Timestamp(date, chosen);
    return date;
}

// Version 11 names the sender; version 10 gives it as whom a reply goes to.
std::vector<s_EMailRecipient> SendersByVersion(const MailMessage& message, const QString& version)
{
    if (version.startsWith(u"11"))
        return {{0, message.senderName, message.senderAddress}};
    // Any other version is refused here. The caller asks for the senders before it saves the
    // message, so the refusal leaves no file behind.
    if (!version.startsWith(u"10"))
        throw CZQException(QStringLiteral("Shouldn't happen"));
    std::vector<s_EMailRecipient> senders;
    for (const zq::mailclient::MailRecipient& r : message.replyRecipients)
        senders.push_back({0, r.name, r.address});
    return senders;
}

QString SaveWholeMessage(zq::mailclient::MailItem& item, const QString& tempDir)
{
    QString problem;
    // The mail folder's messages are RFC 822 files: the suffix lets "&More"
    // open them with the desktop's mail program.
    const QString path = CExtArchive::GenerateTempFile(tempDir, QStringLiteral(".eml"), &problem);
    if (path.isEmpty())
        throw CZQException(problem);
    // A save that fails partway may leave an incomplete file, so it is removed before the same
    // exception goes on to the caller.
    try {
        item.saveMessage(path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

} // namespace

void ReadFirstGenMessage(zq::mailclient::MailItem& item, s_EMailInfo& info, const FirstGenReadOptions& options)
{
    try {
        const MailMessage& message = item.message();
        CheckMailClass(message.messageClass);
        const std::vector<s_EMailRecipient> senders = SendersByVersion(message, options.version);

        // Everything is collected in a separate record and moved into info as the last step, so an
        // exception on the way leaves the caller's record as it was. Fields not copied from info
        // start at their defaults: noteID and noteRID are 0 again after a successful read.
        s_EMailInfo read;
        read.parent = info.parent;
        read.sent = info.sent;
        read.append = info.append;
        read.senderName = message.senderName;
        read.body = message.body;
        read.subject = message.subject;
        read.to = message.toText;
        read.cc = message.ccText;
        read.bcc = message.bccText;
        read.date = FirstGenDate(message, options.dateRule);
        s_DynServices* services = State().services;
        read.language = services ? services->GetActualLanguage() : 0;
        read.entryID = message.entryId;
        for (const zq::mailclient::MailRecipient& r : message.recipients)
            read.recipients.push_back({0, r.name, r.address});
        read.recipients.insert(read.recipients.end(), senders.begin(), senders.end());
        // Version 10 yields no sender when the message names no reply recipients; senderAddress
        // then stays empty although senderName is set.
        if (!senders.empty())
            read.senderAddress = senders.front().address;
        // The file is written after the other fields are filled, so an error in those steps cannot
        // leave a saved message that no record names.
        read.messageFile = SaveWholeMessage(item, options.tempDir);
        info = std::move(read);
    } catch (const zq::mailclient::MailError& e) {
        throw CZQException(e.message());
    }
}

int ResolveRecipients(s_EMailInfo& info)
{
    int resolved = 0;
    for (s_EMailRecipient& r : info.recipients) {
        s_IDPair found;
        // Cleared first so that an account found by an earlier call does not survive a changed
        // address.
        r.accountRID = 0;
        if (!r.address.isEmpty() && ResolveAddress(r.address, &found) && found.first > 0)
            r.accountRID = found.second;
        if (r.accountRID > 0)
            ++resolved;
    }
    return resolved;
}

} // namespace zq::mail
