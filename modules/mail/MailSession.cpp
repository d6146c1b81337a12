// The start and end every mail command shares.
#include "modules/mail/MailSession.h"

#include "modules/mail/MailModule.h"

#include "platform/mailclient/MailClientFactory.h"
#include "platform/mailclient/MailError.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"

#include <QDir>

namespace zq::mail {
namespace {

QString LayoutFile()
{
    QString path;
    if (s_DynServices* services = State().services)
        services->GetOptionString(&path, u"guipath");
    return path;
}

} // namespace

// Starts from the defaults and lets each key replace its own field only when it holds more than
// blanks, so a missing layout file or key leaves the default standing.
zq::mailclient::MailSettings LoadMailSettings()
{
    zq::mailclient::MailSettings settings;
    settings.mailRoot = QDir::homePath() + QStringLiteral("/Maildir");
    const QString file = LayoutFile();
    if (file.isEmpty())
        return settings;
    const CIniFile ini(file);
    const QString section = QString::fromUtf16(MailSettingsSection);
    QString value;
    if (ini.GetString(QString::fromUtf16(MailRootKey), value, section) && !value.trimmed().isEmpty())
        settings.mailRoot = value.trimmed();
    if (ini.GetString(QString::fromUtf16(SentFolderKey), value, section) && !value.trimmed().isEmpty())
        settings.sentFolder = value.trimmed();
    return settings;
}

// The second key is written only if the first succeeded, so false can also mean that the mail root
// was stored and the sent folder was not.
bool SaveMailSettings(const zq::mailclient::MailSettings& settings)
{
    const QString file = LayoutFile();
    if (file.isEmpty())
        return false;
    CIniFile ini(file);
    const QString section = QString::fromUtf16(MailSettingsSection);
    return ini.WriteString(QString::fromUtf16(MailRootKey), settings.mailRoot, section)
        && ini.WriteString(QString::fromUtf16(SentFolderKey), settings.sentFolder, section);
}

// For example "10.4" gives "10" and passes, while "9.0" gives "9." and is refused.
bool IsSupportedMailVersion(const QString& version)
{
    const QString major = version.left(2);
    return major == u"11" || major == u"10";
}

// The folder and version checks come before the note manager is opened, so a command refused by
// them leaves the user's view unchanged.
std::unique_ptr<MailSession> MailSession::Start(const s_DynFunctionParam& param, MailFolderUse use)
{
    const zq::mailclient::MailSettings settings = LoadMailSettings();
    std::unique_ptr<zq::mailclient::MailClient> client = zq::mailclient::CreateMailClient(settings);
    const bool running = client && client->isRunning();
    if (!client || (!running && use == MailFolderUse::Read)) {
        AppMessageBox(QStringLiteral("Mail folder '%1' not found. Choose it in the picker of \"Import selection\".")
                          .arg(settings.mailRoot),
                      MB_OK);
        return nullptr;
    }
    const QString version = client->version();
    if (!IsSupportedMailVersion(version)) {
        AppMessageBox(QStringLiteral("Unsupported mail folder version: ") + version, MB_OK);
        return nullptr;
    }
    // From a context menu the parent is the active record window's record;
    // from anywhere else the note manager opens first and there is none.
    std::int64_t parent = 0;
    s_DynServices* services = State().services;
    if (param.place == DYNPLACE_POPUP) {
        // A parent of 0 stands for no record: CheckImportParent then checks nothing and
        // WriteMessage adds no link to it.
        parent = services ? services->GetActiveRecordID() : 0;
    } else if (!services || !services->OpenView(NoteManagerView)) {
        return nullptr;
    }
    try {
        // Without a mail folder only a Choose command gets this far, and there is nothing to log
        // on to yet.
        if (running)
            client->logon();
    } catch (const zq::mailclient::MailError& e) {
        AppMessageBox(e.message(), MB_OK);
        return nullptr;
    }
    return std::unique_ptr<MailSession>(new MailSession(std::move(client), version, parent));
}

// m_client is declared before m_started and so is initialised first; the settings must be read
// through the member, as the parameter is already empty by then.
MailSession::MailSession(std::unique_ptr<zq::mailclient::MailClient> client, QString version, std::int64_t parent)
    : m_client(std::move(client)), m_started(m_client->settings()), m_version(std::move(version)), m_parent(parent)
{
}

// A command may have called Logoff before, or never have logged on, so the client's logoff must
// bear both. The settings are compared with those from the start and written only if they differ;
// a failed save is just logged, since a destructor has no result to return.
MailSession::~MailSession()
{
    Logoff();
    // The user may have pointed the picker at another mail folder.
    const zq::mailclient::MailSettings now = m_client->settings();
    if (now != m_started && !SaveMailSettings(now))
        ModuleLog().LogSource(QStringLiteral("MailSession::End"), LogLevel::Error, u"the mail folder's settings cannot be saved");
}

void MailSession::Logoff()
{
    m_client->logoff();
}

} // namespace zq::mail
