// The start folder of file dialogs, kept in the user's settings.
#include "platform/qtlayer/FileDialogStart.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zq::win {

namespace {

// ~/.config/zqdesk/zqDesk.ini (below XDG_CONFIG_HOME), the user's own settings.
QSettings UserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zqdesk"), QStringLiteral("zqDesk"));
}

const QString LastFolderKey = QStringLiteral("FileDialogs/lastFolder");

bool IsFolder(const QString& path)
{
    // A relative path is refused because QFileInfo would resolve it against the working directory.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

QString FileDialogStart(const QString& wanted)
{
    // The file itself may be missing as long as its folder exists: /data/new.txt is accepted when
    // /data is a folder.
    if (!wanted.isEmpty() && QDir::isAbsolutePath(wanted)
        && (QFileInfo::exists(wanted) || IsFolder(QFileInfo(wanted).absolutePath())))
        return wanted;
    const QString last = UserSettings().value(LastFolderKey).toString();
    // The folder is checked again on reading, as it may have been removed since it was stored.
    return IsFolder(last) ? last : QDir::homePath();
}

QString FileDialogStartFile(const QString& name)
{
    return QDir(FileDialogStart()).filePath(name);
}

void RememberFileDialogChoice(const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // A chosen folder is kept itself, not its parent; for a file such as /data/a.txt, /data is
    // kept.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (IsFolder(folder))
        UserSettings().setValue(LastFolderKey, folder);
}

} // namespace zq::win
