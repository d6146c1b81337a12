// The in-memory mail client of the tests.
#include "platform/mailclient/FakeMailClient.h"

#include "platform/mailclient/MailError.h"

#include <QFile>

namespace zq::mailclient {
namespace {

// Serves mail client calls from maps in one store, which every client made by its factory shares,
// so a change through one client shows in the others. A test adds mails and passes the returned
// references to the clients, which look them up by key alone. Logon state belongs to each client,
// and reading or changing mails needs it first. Calls that are noted are noted before the logon
// check, so a refused call still appears in the store's list.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw MailError(QStringLiteral("'%1' cannot be written: %2").arg(path, file.errorString()));
}

// Owns its copy of the mail, so an item already open keeps its content when the store changes
// later.
class FakeMailItem : public MailItem
{
public:
    explicit FakeMailItem(FakeMail mail) : m_mail(std::move(mail)) {}

    const MailMessage& message() const override { return m_mail.message; }

    void saveAttachment(int index, const QString& path) override
    {
        // The negative test must come before the cast, which would turn -1 into a huge unsigned
        // value. The index counts from 0 but the error text from 1, so index 2 is reported as
        // attachment 3.
        if (index < 0 || std::size_t(index) >= m_mail.attachmentContents.size())
            throw MailError(QStringLiteral("Message has no attachment %1").arg(index + 1));
        WriteFile(path, m_mail.attachmentContents[std::size_t(index)]);
    }

    void saveMessage(const QString& path) override { WriteFile(path, m_mail.wholeMessage); }

private:
    FakeMail m_mail;
};

} // namespace

FakeMail FakeMail::Note(const QString& subject)
{
    FakeMail mail;
    mail.message.messageClass = QString::fromLatin1(ClassNote);
    mail.message.subject = subject;
    mail.message.body = subject + QStringLiteral(" body");
    mail.message.sentOn = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    mail.message.receivedTime = mail.message.sentOn;
    mail.message.senderName = QStringLiteral("Anna Sender");
    mail.message.senderAddress = QStringLiteral("a@example.com");
    mail.message.replyRecipients = {{mail.message.senderName, mail.message.senderAddress, MailRecipientType::From}};
    mail.message.recipients = {{QStringLiteral("Bob To"), QStringLiteral("b@example.com"), MailRecipientType::To}};
    mail.message.toText = QStringLiteral("Bob To");
    mail.message.messageFileName = QStringLiteral("Mail (%1).eml").arg(subject);
    mail.wholeMessage = "Subject: " + subject.toUtf8() + "\r\n\r\n" + mail.message.body.toUtf8() + "\r\n";
    return mail;
}

MailItemRef FakeMailStore::add(FakeMail mail, const QString& folder)
{
    // Keys follow the number of mails held: the first is "fake-1", the second "fake-2". They stay
    // unique only as long as mails are never removed from the map.
    const QString key = QStringLiteral("fake-%1").arg(m_mails.size() + 1);
    mail.message.entryId = mail.message.entryId.isEmpty() ? key + QStringLiteral("@fake") : mail.message.entryId;
    // Must read the flag before the mail is moved into the map on the next line. From here on
    // m_unread holds the current state, and the message's own flag keeps its value from the time
    // of adding.
    m_unread[key] = mail.message.unread;
    m_mails.emplace(key, std::move(mail));
    if (!m_folders.contains(folder))
        m_folders.append(folder);
    return {folder, key, QString()};
}

// The reference points into the map, whose nodes stay put when more mails are added, so a test can
// hold on to it and edit the mail. An unknown key throws.
FakeMail& FakeMailStore::mail(const MailItemRef& item)
{
    const auto found = m_mails.find(item.key);
    if (found == m_mails.end())
        throw MailError(QStringLiteral("Message '%1' not found").arg(item.key));
    return found->second;
}

// An unknown key counts as read here instead of throwing; the client's isUnread looks the mail up
// first to get the error.
bool FakeMailStore::isUnread(const MailItemRef& item) const
{
    const auto found = m_unread.find(item.key);
    return found != m_unread.end() && found->second;
}

MailClientFactory FakeMailStore::factory()
{
    // The store must already be owned by a shared_ptr, or shared_from_this throws. The factory and
    // each client hold a share, so the store outlives the test's own pointer if need be.
    std::shared_ptr<FakeMailStore> self = shared_from_this();
    return [self](const MailSettings& settings) -> std::unique_ptr<MailClient> {
        self->settingsSeen.push_back(settings);
        return std::make_unique<FakeMailClient>(self, settings);
    };
}

FakeMailClient::FakeMailClient(std::shared_ptr<FakeMailStore> store, MailSettings settings)
    : m_store(std::move(store)), m_settings(std::move(settings))
{
}

bool FakeMailClient::isRunning() const
{
    return m_store->running;
}

QString FakeMailClient::version() const
{
    return m_store->version;
}

MailSettings FakeMailClient::settings() const
{
    return m_settings;
}

void FakeMailClient::logon()
{
    m_store->calls.append(QStringLiteral("logon"));
    // With running set to false the logon fails after being noted, and m_loggedOn keeps its
    // earlier value.
    if (!m_store->running)
        throw MailError(QStringLiteral("Mail folder '%1' not found").arg(m_settings.mailRoot));
    m_loggedOn = true;
}

void FakeMailClient::logoff()
{
    m_store->calls.append(QStringLiteral("logoff"));
    m_loggedOn = false;
}

bool FakeMailClient::isLoggedOn() const
{
    return m_loggedOn;
}

std::vector<MailFolder> FakeMailClient::folders() const
{
    m_store->calls.append(QStringLiteral("folders"));
    requireLogon();
    std::vector<MailFolder> folders;
    for (const QString& name : m_store->m_folders)
        folders.push_back({name, name});
    return folders;
}

std::vector<MailItemRef> FakeMailClient::selection(QWidget*)
{
    m_store->calls.append(QStringLiteral("selection"));
    // As the picker: no logon needed before, an accepted choice logs on.
    if (!m_loggedOn)
        logon();
    return m_store->selection;
}

std::optional<MailItemRef> FakeMailClient::lastSent()
{
    m_store->calls.append(QStringLiteral("lastSent"));
    requireLogon();
    return m_store->lastSent;
}

std::unique_ptr<MailItem> FakeMailClient::open(const MailItemRef& item, const CancelCheck& cancelled)
{
    // Runs before the call is noted, so an open stopped here leaves no entry in calls.
    StopIfCancelled(cancelled);
    m_store->calls.append(QStringLiteral("open ") + item.key);
    requireLogon();
    // A copy, because the current unread state is written into it below and the item then takes it
    // over; the stored mail stays as the test set it.
    FakeMail mail = m_store->mail(item);
    if (!mail.openError.isEmpty())
        throw MailError(mail.openError);
    mail.message.unread = m_store->isUnread(item);
    return std::make_unique<FakeMailItem>(std::move(mail));
}

bool FakeMailClient::isUnread(const MailItemRef& item)
{
    requireLogon();
    // Called only for its exception on an unknown key.
    m_store->mail(item);
    return m_store->isUnread(item);
}

void FakeMailClient::setUnread(const MailItemRef& item, bool unread)
{
    m_store->calls.append(QStringLiteral("setUnread %1 %2").arg(item.key).arg(unread ? 1 : 0));
    requireLogon();
    // Without this lookup, the assignment below would create an unread entry for a key that has no
    // mail.
    m_store->mail(item);
    m_store->m_unread[item.key] = unread;
}

void FakeMailClient::requireLogon() const
{
    if (!m_loggedOn)
        throw MailError(QStringLiteral("Not logged on to mail folder '%1'").arg(m_settings.mailRoot));
}

} // namespace zq::mailclient
