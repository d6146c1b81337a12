// MaildirClient: the mail program as the layer sees it on Linux, a mail
// folder of Maildirs. It runs when the mail root is a Maildir or holds some;
// logon reads its folders. The selection is what the user marks in the
// MailPicker; the last sent message is the newest by Date in the sent
// folder; the unread flag is the Maildir's missing "S".
#pragma once

#include "platform/mailclient/MailClient.h"

namespace zq::mailclient {

class MaildirFolder;

class MaildirClient : public MailClient
{
public:
    static constexpr const char* Version = "11.0 (Maildir)";

    explicit MaildirClient(MailSettings settings);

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
    const MailFolder& folder(const QString& id) const;
    MaildirFolder maildir(const MailFolder& folder) const;
    QString label(const MailFolder& folder, const QString& key) const;

    MailSettings m_settings;
    bool m_loggedOn = false;
    std::vector<MailFolder> m_folders;
};

} // namespace zq::mailclient
