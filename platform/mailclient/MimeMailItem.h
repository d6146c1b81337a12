// MimeMailItem: one message file read with GMime. Opening parses the file
// and fills the record; the file stays open while the item lives, so the
// attachments and the whole message can be saved even when the mail program
// renames the file meanwhile. Parts are kept as places in the file (never
// held whole in memory) and decoded while they are written.
//
// A file that is empty, has no mail headers, a broken MIME structure or parts
// nested too deeply is refused with a MailError that names the message.
#pragma once

#include "platform/mailclient/MailClient.h"

#include <QDateTime>

#include <memory>

namespace zq::mailclient {

class MimeMailItem : public MailItem
{
public:
    // Parts nested deeper than this are refused.
    static constexpr int MaxNesting = 50;

    // label names the message in errors ("1700000000.M1P2.host in 'Inbox'").
    // cancelled is asked between the steps of the reading (and while an HTML
    // body is prepared); true stops it with MailCancelled.
    MimeMailItem(const QString& path, const QString& label, const CancelCheck& cancelled = {});
    ~MimeMailItem() override;

    const MailMessage& message() const override;
    void setUnread(bool unread);

    void saveAttachment(int index, const QString& path) override;
    void saveMessage(const QString& path) override;

private:
    struct Parsed;

    std::unique_ptr<Parsed> m_parsed;
    MailMessage m_message;
};

} // namespace zq::mailclient
