// FakeMailClient: a mail client held in memory, for tests of what uses the
// layer (other versions, classes of message, failures, logon and logoff).
// A test fills a FakeMailStore and installs its factory; every client made
// then works on that store and notes its calls there:
//
//     auto store = std::make_shared<FakeMailStore>();
//     store->version = "12.0";
//     const MailItemRef first = store->add(FakeMail::Note("Hello"));
//     store->selection = {first};
//     ScopedMailClientFactory fake(store->factory());
//
// Built as the static library zqmailclientfake.
#pragma once

#include "platform/mailclient/MailClientFactory.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zq::mailclient {

struct FakeMail
{
    MailMessage message;
    // The content of each of message.attachments, in order.
    std::vector<QByteArray> attachmentContents;
    QByteArray wholeMessage;
    // When set, opening the message fails with this text.
    QString openError;

    // A plain mail with the subject, sender a@example.com and one To.
    static FakeMail Note(const QString& subject);
};

class FakeMailStore : public std::enable_shared_from_this<FakeMailStore>
{
public:
    QString version = QStringLiteral("11.0 (Maildir)");
    bool running = true;
    std::vector<MailItemRef> selection;
    std::optional<MailItemRef> lastSent;
    // What the clients were asked, in order: "logon", "logoff", "folders",
    // "selection", "lastSent", "open <key>", "setUnread <key> <0|1>".
    QStringList calls;
    // The settings each client was made with.
    std::vector<MailSettings> settingsSeen;

    // Adds a message to the folder; its key is "fake-<n>".
    MailItemRef add(FakeMail mail, const QString& folder = QStringLiteral("Inbox"));
    FakeMail& mail(const MailItemRef& item);
    bool isUnread(const MailItemRef& item) const;

    MailClientFactory factory();

private:
    friend class FakeMailClient;
    std::map<QString, FakeMail> m_mails;
    std::map<QString, bool> m_unread;
    QStringList m_folders;
};

class FakeMailClient : public MailClient
{
public:
    FakeMailClient(std::shared_ptr<FakeMailStore> store, MailSettings settings);

    bool isRunning() const override;
    QString version() const override;
    MailSettings settings() const override;
    void logon() override;
    void logoff() override;
    bool isLoggedOn() const override;
    std::vector<MailFolder> folders() const override;
    std::vector<MailItemRef> selection(QWidget* parent) override;
    std::optional<MailItemRef> lastSent() override;
    std::unique_ptr<MailItem> open(const MailItemRef& item, const CancelCheck& cancelled = {}) override;
    bool isUnread(const MailItemRef& item) override;
    void setUnread(const MailItemRef& item, bool unread) override;

private:
    void requireLogon() const;

    std::shared_ptr<FakeMailStore> m_store;
    MailSettings m_settings;
    bool m_loggedOn = false;
};

} // namespace zq::mailclient
