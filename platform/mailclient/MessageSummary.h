// MessageSummary: what a list of messages shows of one message (subject,
// sender, date), read from the header block of its file alone, so that a
// long folder lists quickly whatever size its messages have.
#pragma once

#include <QDateTime>
#include <QString>

namespace zq::mailclient {

struct MessageSummary
{
    QString subject;
    QString sender;   // the sender's name, else the address
    QDateTime date;   // local time; invalid when there is no readable Date
    bool readable = false;  // false when the file could not be read
};

MessageSummary ReadMessageSummary(const QString& path);

} // namespace zq::mailclient
