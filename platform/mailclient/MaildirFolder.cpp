// The files of one Maildir, and the rename that carries the seen flag.
#include "platform/mailclient/MaildirFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace zq::mailclient {
namespace {

const QString InfoPrefix = QStringLiteral(":2,");

qint64 LeadingSeconds(const QString& fileName)
{
    qsizetype digits = 0;
    while (digits < fileName.size() && digits < 12 && fileName[digits].isDigit())
        ++digits;
    if (digits == 0 || digits >= fileName.size() || fileName[digits] != u'.')
        return -1;
    return fileName.left(digits).toLongLong();
}

// Reads one of new/ and cur/.
void ListFiles(const QString& folder, bool inNew, std::vector<MaildirEntry>& entries)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return;
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(item->d_name);
        qint64 seconds = LeadingSeconds(name);
        if (item->d_type != DT_REG || seconds < 0) {
            struct stat status {};
            if (::stat((path + '/' + item->d_name).constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            if (seconds < 0)
                seconds = status.st_mtim.tv_sec;
        }
        entries.push_back({name, inNew, seconds});
    }
    ::closedir(dir);
}

QString WithSeen(const MaildirEntry& entry, bool seen)
{
    QString flags = entry.flags();
    flags.remove(u'S');
    if (seen)
        flags += u'S';
    std::sort(flags.begin(), flags.end());
    return entry.key() + InfoPrefix + flags;
}

} // namespace

QString MaildirEntry::key() const
{
    return MaildirFolder::keyOf(fileName);
}

QString MaildirEntry::flags() const
{
    const qsizetype info = fileName.lastIndexOf(InfoPrefix);
    return info < 0 ? QString() : fileName.mid(info + InfoPrefix.size());
}

bool MaildirEntry::unread() const
{
    return inNew || !flags().contains(u'S');
}

MaildirFolder::MaildirFolder(QString path)
    : m_path(std::move(path))
{
}

bool MaildirFolder::isMaildir(const QString& path)
{
    return QFileInfo(path + QStringLiteral("/cur")).isDir() && QFileInfo(path + QStringLiteral("/new")).isDir();
}

QString MaildirFolder::keyOf(const QString& fileName)
{
    const qsizetype info = fileName.indexOf(u':');
    return info < 0 ? fileName : fileName.left(info);
}

std::vector<MaildirEntry> MaildirFolder::entries() const
{
    std::vector<MaildirEntry> entries;
    ListFiles(m_path + QStringLiteral("/new"), true, entries);
    ListFiles(m_path + QStringLiteral("/cur"), false, entries);
    std::sort(entries.begin(), entries.end(), [](const MaildirEntry& a, const MaildirEntry& b) {
        if (a.deliveryTime != b.deliveryTime)
            return a.deliveryTime > b.deliveryTime;
        return a.fileName > b.fileName;
    });
    return entries;
}

QString MaildirFolder::filePath(const MaildirEntry& entry) const
{
    return m_path + (entry.inNew ? QStringLiteral("/new/") : QStringLiteral("/cur/")) + entry.fileName;
}

std::optional<MaildirEntry> MaildirFolder::entryAt(const QString& path) const
{
    std::optional<MaildirEntry> entry = entryNamed(path);
    if (entry && !QFileInfo(path).isFile())
        return std::nullopt;
    return entry;
}

std::optional<MaildirEntry> MaildirFolder::entryNamed(const QString& path) const
{
    const QFileInfo file(path);
    const QString sub = file.dir().dirName();
    if ((sub != u"new" && sub != u"cur") || QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(QDir(m_path).absoluteFilePath(sub)))
        return std::nullopt;
    return MaildirEntry {file.fileName(), sub == u"new", 0};
}

std::optional<MaildirEntry> MaildirFolder::find(const QString& key) const
{
    for (const bool inNew : {true, false}) {
        std::vector<MaildirEntry> entries;
        ListFiles(m_path + (inNew ? QStringLiteral("/new") : QStringLiteral("/cur")), inNew, entries);
        const auto found = std::find_if(entries.begin(), entries.end(), [&key](const MaildirEntry& e) { return e.key() == key; });
        if (found != entries.end())
            return *found;
    }
    return std::nullopt;
}

std::optional<MaildirEntry> MaildirFolder::setSeen(const MaildirEntry& entry, bool seen) const
{
    if (entry.unread() != seen)
        return entry;
    const MaildirEntry renamed {WithSeen(entry, seen), false, entry.deliveryTime};
    if (std::rename(QFile::encodeName(filePath(entry)).constData(), QFile::encodeName(filePath(renamed)).constData()) != 0)
        return std::nullopt;
    return renamed;
}

} // namespace zq::mailclient
