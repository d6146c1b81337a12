// The Maildir mail client: folders, the picker's selection, the last sent
// message, opening messages and their unread flag.
#include "platform/mailclient/MaildirClient.h"

#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MailFolders.h"
#include "platform/mailclient/MailPicker.h"
#include "platform/mailclient/MaildirFolder.h"
#include "platform/mailclient/MessageSummary.h"
#include "platform/mailclient/MimeMailItem.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace zq::mailclient {
namespace {

struct Located
{
    MaildirEntry entry;
    QString path;
};

// How Locate takes the path where the message was last seen.
enum class LastSeen
{
    Checked,    // only when a file is still there
    Trusted,    // as it is: the caller opens it and looks again when it is gone
    LookAgain,  // not at all: found again by its key
};

// The message's file: where it was last seen, else found again by its key
// (the mail program may have renamed it for a flag).
Located Locate(const MaildirFolder& maildir, const MailItemRef& item, LastSeen lastSeen, const QString& label)
{
    if (lastSeen != LastSeen::LookAgain && !item.path.isEmpty()) {
        const std::optional<MaildirEntry> seen = lastSeen == LastSeen::Trusted ? maildir.entryNamed(item.path) : maildir.entryAt(item.path);
        if (seen && seen->key() == item.key)
            return {*seen, item.path};
    }
    const std::optional<MaildirEntry> found = maildir.find(item.key);
    if (!found)
        throw MailError(QStringLiteral("Message %1 cannot be read: the file is no longer there").arg(label));
    return {*found, maildir.filePath(*found)};
}

} // namespace

MaildirClient::MaildirClient(MailSettings settings)
    : m_settings(std::move(settings))
{
}

bool MaildirClient::isRunning() const
{
    return !ListMailFolders(m_settings.mailRoot).empty();
}

QString MaildirClient::version() const
{
    return QString::fromLatin1(Version);
}

MailSettings MaildirClient::settings() const
{
    return m_settings;
}

void MaildirClient::logon()
{
    m_loggedOn = false;
    m_folders = ListMailFolders(m_settings.mailRoot);
    if (m_folders.empty())
        throw MailError(QStringLiteral("Mail folder '%1' not found").arg(m_settings.mailRoot));
    m_loggedOn = true;
}

void MaildirClient::logoff()
{
    m_loggedOn = false;
    m_folders.clear();
}

bool MaildirClient::isLoggedOn() const
{
    return m_loggedOn;
}

std::vector<MailFolder> MaildirClient::folders() const
{
    requireLogon();
    return m_folders;
}

std::vector<MailItemRef> MaildirClient::selection(QWidget* parent)
{
    // No logon needed: where the mail folder is missing the user chooses one
    // in the picker.
    MailPicker picker(m_settings, parent);
    if (picker.exec() != QDialog::Accepted)
        return {};
    m_settings = picker.settings();
    // The messages are read from the folder as it is now: one that went
    // while it was chosen says so here.
    logon();
    return picker.selectedItems();
}

std::optional<MailItemRef> MaildirClient::lastSent()
{
    requireLogon();
    const std::optional<MailFolder> sent = FindMailFolder(m_folders, m_settings.sentFolder);
    if (!sent)
        throw MailError(QStringLiteral("Sent folder '%1' not found in mail folder '%2'").arg(m_settings.sentFolder, m_settings.mailRoot));
    const MaildirFolder box = maildir(*sent);
    std::optional<MailItemRef> newest;
    QDateTime newestTime;
    for (const MaildirEntry& entry : box.entries()) {
        const QString path = box.filePath(entry);
        const MessageSummary summary = ReadMessageSummary(path);
        const QDateTime time = summary.date.isValid() ? summary.date : QDateTime::fromSecsSinceEpoch(entry.deliveryTime);
        if (!newest || time > newestTime) {
            newest = MailItemRef {sent->id, entry.key(), path};
            newestTime = time;
        }
    }
    return newest;
}

std::unique_ptr<MailItem> MaildirClient::open(const MailItemRef& item, const CancelCheck& cancelled)
{
    requireLogon();
    const MailFolder& where = folder(item.folder);
    const MaildirFolder box = maildir(where);
    const QString name = label(where, item.key);
    // The open below finds out whether the file is still there, so the path
    // is not looked at twice when it is.
    Located located = Locate(box, item, LastSeen::Trusted, name);
    std::unique_ptr<MimeMailItem> opened;
    try {
        opened = std::make_unique<MimeMailItem>(located.path, name, cancelled);
    } catch (const MailCancelled&) {
        throw;
    } catch (const MailError&) {
        // Renamed between finding and opening (or no message file there): once
        // more by its key.
        if (QFileInfo(located.path).isFile())
            throw;
        located = Locate(box, item, LastSeen::LookAgain, name);
        opened = std::make_unique<MimeMailItem>(located.path, name, cancelled);
    }
    opened->setUnread(located.entry.unread());
    return opened;
}

bool MaildirClient::isUnread(const MailItemRef& item)
{
    requireLogon();
    const MailFolder& where = folder(item.folder);
    return Locate(maildir(where), item, LastSeen::Checked, label(where, item.key)).entry.unread();
}

void MaildirClient::setUnread(const MailItemRef& item, bool unread)
{
    requireLogon();
    const MailFolder& where = folder(item.folder);
    const MaildirFolder box = maildir(where);
    const QString name = label(where, item.key);
    int error = 0;
    for (const LastSeen lastSeen : {LastSeen::Checked, LastSeen::LookAgain}) {
        const Located located = Locate(box, item, lastSeen, name);
        if (box.setSeen(located.entry, !unread))
            return;
        error = errno;
        // Renamed by the mail program meanwhile: once more by its key.
        if (error != ENOENT)
            break;
    }
    throw MailError(QStringLiteral("The unread flag of message %1 cannot be changed: %2")
                        .arg(name, QString::fromLocal8Bit(std::strerror(error))));
}

void MaildirClient::requireLogon() const
{
    if (!m_loggedOn)
        throw MailError(QStringLiteral("Not logged on to mail folder '%1'").arg(m_settings.mailRoot));
}

const MailFolder& MaildirClient::folder(const QString& id) const
{
    for (const MailFolder& known : m_folders) {
        if (known.id == id)
            return known;
    }
    throw MailError(QStringLiteral("Folder '%1' not found in mail folder '%2'").arg(id, m_settings.mailRoot));
}

MaildirFolder MaildirClient::maildir(const MailFolder& folder) const
{
    return MaildirFolder(MailFolderPath(m_settings.mailRoot, folder.id));
}

QString MaildirClient::label(const MailFolder& folder, const QString& key) const
{
    return QStringLiteral("'%1' in folder '%2'").arg(key, folder.name);
}

} // namespace zq::mailclient
