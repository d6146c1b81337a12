// The records of the mail import: one message as read from the mail folder
// (s_MailMessage with its recipients and attachments) and the match lists of
// the import dialog (addresses to accounts, attachments to stored documents).
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zq::mail {

// Recipient types as the import stores them: 0 From, 1 To, 2 Cc, 3 Bcc.
enum : int { RecipientFrom = 0, RecipientTo = 1, RecipientCc = 2, RecipientBcc = 3 };

struct s_MailRecipient {
    QString name;
    QString address;
    int type = RecipientTo;
};

struct s_MailAttachment {
    QString name;  // file name to store
    QString path;  // temporary file with the content; empty when not saved
};

struct s_MailMessage {
    QString subject;
    QString body;
    CTimestamp date;  // sent on, else received; year 0 = empty
    QString entryID;  // identity of the message (NOTE.PR_ENTRYID)
    std::vector<s_MailRecipient> recipients;
    // The last one is always the whole message.
    std::vector<s_MailAttachment> attachments;
    std::int64_t parent = 0;  // rID of the record the import started from
};

// "From", "To", "Cc", "Bcc", else "Unknown".
QString RecipientTypeText(int type);

// Bits of the match flags.
enum : int { MatchFound = 1, MatchSkip = 2, MatchChosen = 4 };

struct s_MailAddressMatch {
    QString text;     // the address, or the name when the address is empty
    QString account;  // display text of the account found
    QString chosen;   // "[text]" of the account the user chose
    int flags = 0;
    std::int64_t accountID = 0;
    std::int64_t accountRID = 0;
    std::int64_t chosenID = 0;
    std::int64_t chosenRID = 0;
    bool lookedUp = false;  // the database was asked (a cancelled matching leaves some not asked)
};

// One per attachment, at its position in the message: attachments of the
// same name are matched, shown and stored each on its own.
struct s_MailFileMatch {
    QString name;
    int position = -1;  // index into s_MailMessage::attachments
    QString document;  // display text of the stored document found
    int flags = 0;
    std::int64_t documentID = 0;
    std::int64_t documentRID = 0;
    std::uint32_t crc = 0;
    std::int64_t size = 0;
};

} // namespace zq::mail
