// MailClient and MailItem: what the mail import asks of the mail program.
// A client stands for the mail program the settings name: it is "running"
// when its mail folder is there; the caller logs on, works and logs off.
// MailItem is one opened message: its record, and its attachments and the
// whole message saved to files. MaildirClient is the real one; FakeMailClient
// serves tests that need other versions or kinds of message.
//
// Every failure raises MailError with a text for the user.
#pragma once

#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MailItemRef.h"
#include "platform/mailclient/MailMessage.h"
#include "platform/mailclient/MailSettings.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zq::mailclient {

class MailItem
{
public:
    virtual ~MailItem() = default;

    virtual const MailMessage& message() const = 0;
    // Writes attachment index (from 0, as in message().attachments) to path,
    // replacing what is there; the content is streamed, never held whole.
    virtual void saveAttachment(int index, const QString& path) = 0;
    // Writes the whole message, as stored, to path.
    virtual void saveMessage(const QString& path) = 0;
};

class MailClient
{
public:
    virtual ~MailClient() = default;

    // Whether the mail folder of the settings is there.
    virtual bool isRunning() const = 0;
    virtual QString version() const = 0;
    // The settings in use; the picker may have changed them.
    virtual MailSettings settings() const = 0;

    // Logon fails when the client is not running. The calls below but
    // selection need a logon; logoff ends it (and is harmless without one).
    virtual void logon() = 0;
    virtual void logoff() = 0;
    virtual bool isLoggedOn() const = 0;

    virtual std::vector<MailFolder> folders() const = 0;
    // The messages the user marks, newest first; none when the user cancels.
    // The picker is also where the mail folder is chosen, so it opens without
    // a logon too; accepting it logs on to the folder chosen (MailError when
    // that folder is missing, or went while the picker was open).
    virtual std::vector<MailItemRef> selection(QWidget* parent) = 0;
    // The newest message of the sent folder by its Date; none when it is empty.
    virtual std::optional<MailItemRef> lastSent() = 0;
    // Reading a message may take long (many recipients, a large HTML body):
    // cancelled is asked now and then, and true stops it with MailCancelled.
    virtual std::unique_ptr<MailItem> open(const MailItemRef& item, const CancelCheck& cancelled = {}) = 0;
    virtual bool isUnread(const MailItemRef& item) = 0;
    virtual void setUnread(const MailItemRef& item, bool unread) = 0;
};

} // namespace zq::mailclient
