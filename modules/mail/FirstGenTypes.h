// The first-generation import's record of one message: what the per-message
// dialog shows and the store writes. Recipients carry no type; the sender is
// among them. The message file lives in the private temporary folder of the
// reading that made it, and is gone once that reading ends.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zq::mail {

struct s_EMailRecipient {
    std::int64_t accountRID = 0;  // 0 until resolved
    QString name;
    QString address;
};

struct s_EMailInfo {
    QString senderName;
    QString senderAddress;
    QString to, cc, bcc;  // the display lists of the message
    QString subject;
    QString body;
    CTimestamp date;
    QString entryID;
    std::vector<s_EMailRecipient> recipients;
    QString messageFile;  // the whole message, in a private temporary folder
    int append = 1;       // store the message file as a document
    int sent = 0;         // 1 sent, 0 received
    std::int64_t noteID = 0;
    std::int64_t noteRID = 0;
    std::int64_t language = 0;
    std::int64_t parent = 0;  // rID of the record the import started from
};

} // namespace zq::mail
