// MailSession: what every command of the module does first and last. Start
// finds the mail folder (the layer's client "runs" when it is there), checks
// its version, decides the parent record by the place the command came from
// and logs on; the session logs off and keeps the settings the user changed
// in the picker when it ends. The mail folder's settings (mail root, sent
// folder) are the module's options in the layout file, and the picker is
// where the user chooses them: a command that opens the picker starts also
// when the mail folder is missing (a new user has none yet).
#pragma once

#include "platform/mailclient/MailClient.h"

#include "protocol/DynProtocol.h"

#include <QString>

#include <memory>

namespace zq::mail {

// Layout-file section and keys of the mail folder's settings.
inline constexpr const char16_t* MailSettingsSection = u"ZQMAILLINK";
inline constexpr const char16_t* MailRootKey = u"MAILROOT";
inline constexpr const char16_t* SentFolderKey = u"SENTFOLDER";

// The settings in the layout file; the mail root defaults to ~/Maildir.
zq::mailclient::MailSettings LoadMailSettings();
bool SaveMailSettings(const zq::mailclient::MailSettings& settings);

// Versions whose first two characters are "11" or "10".
bool IsSupportedMailVersion(const QString& version);

// What a command needs of the mail folder at its start.
enum class MailFolderUse
{
    Read,    // it reads the folder at once: a missing folder ends it
    Choose,  // it opens the picker first, where a missing folder is chosen
};

class MailSession
{
public:
    // Null when the command stops here; the user has been told why (a
    // missing mail folder, a version not served) or the note manager could
    // not be opened (silently). With MailFolderUse::Choose and no mail folder
    // the session starts without a logon; the picker logs on to the folder
    // the user chooses.
    static std::unique_ptr<MailSession> Start(const s_DynFunctionParam& param, MailFolderUse use);
    ~MailSession();
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    zq::mailclient::MailClient& Client() { return *m_client; }
    const QString& Version() const { return m_version; }
    std::int64_t Parent() const { return m_parent; }
    // Logs off now (also done when the session ends).
    void Logoff();

private:
    MailSession(std::unique_ptr<zq::mailclient::MailClient> client, QString version, std::int64_t parent);

    std::unique_ptr<zq::mailclient::MailClient> m_client;
    zq::mailclient::MailSettings m_started;
    QString m_version;
    std::int64_t m_parent = 0;
};

} // namespace zq::mail
