// The private temporary folder of a mail command.
#include "modules/mail/MailTempFolder.h"

#include "modules/mail/MailModule.h"

#include <QDir>

namespace zq::mail {
namespace {

QString TempFolderTemplate()
{
    QString base;
    if (s_DynServices* services = State().services)
        services->GetOptionString(&base, u"temppath");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("zqmail-XXXXXX"));
}

} // namespace

// QTemporaryDir makes the folder readable by its owner only.
MailTempFolder::MailTempFolder() : m_dir(TempFolderTemplate()) {}

} // namespace zq::mail
