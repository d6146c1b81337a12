// MailMessage: one message as the layer reads it, with its recipients and
// the list of its attachments (their content is saved through MailItem).
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace zq::mailclient {

// The numbers are those the mail import stores and shows.
enum class MailRecipientType : int { From = 0, To = 1, Cc = 2, Bcc = 3 };

struct MailRecipient
{
    QString name;     // display name, decoded; may be empty
    QString address;  // empty for a recipient given by name only
    MailRecipientType type = MailRecipientType::To;

    bool operator==(const MailRecipient&) const = default;
};

struct MailAttachment
{
    QString fileName;  // safe as a file name: no path separators, no control characters
    QString mimeType;  // "application/pdf", "message/rfc822"
};

// Classes of messages: a plain mail, and the kinds the import refuses.
inline constexpr const char* ClassNote = "IPM.Note";
inline constexpr const char* ClassSecure = "IPM.Note.SMIME";
inline constexpr const char* ClassReport = "REPORT.IPM.Note";
inline constexpr const char* ClassMeetingRequest = "IPM.Schedule.Meeting.Request";

struct MailMessage
{
    QString messageClass;  // one of the classes above
    QString subject;
    QString body;          // plain text
    QDateTime sentOn;      // local time; invalid when the message has no readable Date
    QDateTime receivedTime;  // local time of the delivery
    QString entryId;       // the Message-ID, or "sha1:" and the file's hash
    QString senderName;
    QString senderAddress;
    // To, Cc and Bcc in the order of the headers.
    std::vector<MailRecipient> recipients;
    // Whom a reply goes to (Reply-To, else From), all with type From.
    std::vector<MailRecipient> replyRecipients;
    // The display lists of To, Cc and Bcc ("Anna Bell; bob@example.com").
    QString toText;
    QString ccText;
    QString bccText;
    std::vector<MailAttachment> attachments;
    // The name under which the whole message is stored: "Mail (subject).eml".
    QString messageFileName;
    bool unread = false;
};

} // namespace zq::mailclient
