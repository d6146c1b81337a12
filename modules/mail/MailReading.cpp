// One message of the mail folder into the import's record.
#include "modules/mail/MailReading.h"

#include "platform/mailclient/MailError.h"

#include "core/CExtArchive.h"
#include "core/CZQException.h"

namespace zq::mail {
namespace {

using zq::mailclient::MailError;
using zq::mailclient::MailMessage;

// Adds the From entries by the version's first two characters: "11.2" gives "11" and exactly one
// entry, while "10" gives one per reply recipient, so possibly none or several. With several,
// CollectLinks keeps the last one that has an account ID.
void AppendSender(const MailMessage& message, s_MailMessage& out, const QString& version)
{
    const QString major = version.left(2);
    if (major == u"11") {
        out.recipients.push_back({message.senderName, message.senderAddress, RecipientFrom});
    } else if (major == u"10") {
        // Whom a reply would go to names the sender.
        for (const zq::mailclient::MailRecipient& r : message.replyRecipients)
            out.recipients.push_back({r.name, r.address, RecipientFrom});
    } else {
        // IsSupportedMailVersion accepts the same two prefixes, so a version that passed it does
        // not get here; a prefix added there needs a branch here.
        throw CZQException(QStringLiteral("Shouldn't happen"));
    }
}

QString NewTempFile(const QString& tempDir)
{
    QString problem;
    const QString path = CExtArchive::GenerateTempFile(tempDir, QStringLiteral(".tmp"), &problem);
    if (path.isEmpty())
        throw CZQException(problem);
    return path;
}

} // namespace

// The comparison is exact, so a subclass such as "IPM.Note.Custom" is not taken for a note and
// ends at the last throw.
void CheckMailClass(const QString& messageClass)
{
    if (messageClass == u"IPM.Note")
        return;
    for (const char16_t* known : {u"IPM.Appointment", u"IPM.Contact", u"IPM.Activity", u"IPM.StickyNote", u"IPM.Task"}) {
        if (messageClass == known)
            throw CZQException(QString::fromUtf16(known) + QStringLiteral(" is not supported"));
    }
    throw CZQException(QStringLiteral("Custom item is not supported"));
}

void ReadMailItem(zq::mailclient::MailClient& client, const zq::mailclient::MailItemRef& item, s_MailMessage& out,
                  const QString& version, const QString& tempDir, const zq::mailclient::CancelCheck& cancelled)
{
    try {
        const std::unique_ptr<zq::mailclient::MailItem> opened = client.open(item, cancelled);
        const MailMessage& message = opened->message();
        CheckMailClass(message.messageClass);

        // Filled apart from out and moved there at the end, so an exception on the way leaves the
        // caller's record as it was.
        s_MailMessage read;
        read.subject = message.subject;
        read.body = message.body;
        const QDateTime& date = message.sentOn.isValid() ? message.sentOn : message.receivedTime;
        OleDateTime2Timestamp(read.date, date.isValid() ? &date : nullptr);
        read.entryID = message.entryId;
        for (const zq::mailclient::MailRecipient& r : message.recipients)
            read.recipients.push_back({r.name, r.address, int(r.type)});
        AppendSender(message, read, version);

        for (std::size_t i = 0; i < message.attachments.size(); ++i) {
            zq::mailclient::StopIfCancelled(cancelled);
            s_MailAttachment attachment {message.attachments[i].fileName, QString()};
            if (!tempDir.isEmpty()) {
                attachment.path = NewTempFile(tempDir);
                opened->saveAttachment(int(i), attachment.path);
            }
            read.attachments.push_back(attachment);
        }
        // Comes after the real attachments: with two of them it has index 2, the position its
        // s_MailFileMatch must carry for FindFile.
        s_MailAttachment whole {message.messageFileName, QString()};
        if (!tempDir.isEmpty()) {
            whole.path = NewTempFile(tempDir);
            opened->saveMessage(whole.path);
        }
        read.attachments.push_back(whole);
        // The move below replaces all of out, so the parent set by the caller is carried over
        // first; otherwise it would fall back to 0.
        read.parent = out.parent;
        out = std::move(read);
    } catch (const zq::mailclient::MailCancelled&) {
        // Passed on unchanged because ForEachSelected ends the loop on it without a question,
        // whereas a CZQException makes it ask whether to continue.
        throw;
    } catch (const MailError& e) {
        throw CZQException(e.message());
    }
}

} // namespace zq::mail
