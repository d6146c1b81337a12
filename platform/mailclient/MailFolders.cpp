// Finding the Maildirs below a mail root.
#include "platform/mailclient/MailFolders.h"

#include "platform/mailclient/MaildirFolder.h"

#include <QDir>

#include <algorithm>

namespace zq::mailclient {
namespace {

// Deep enough for nested archive folders; a loop of links ends here too.
constexpr int MaxDepth = 4;

// ".Lists.zq" loses its first dot and becomes "Lists/zq"; an id with a slash, such as
// "Archive/2023", stays as it is.
QString DisplayName(const QString& id)
{
    if (id.isEmpty())
        return QStringLiteral("Inbox");
    if (id.startsWith(u'.') && !id.contains(u'/'))
        return id.mid(1).replace(u'.', u'/');
    return id;
}

// Goes down through directories that are no Maildir too, so "Archive" leads to "Archive/2023". The
// root has depth 0, hence an id has at most four parts.
void Scan(const QString& root, const QString& id, int depth, std::vector<MailFolder>& folders)
{
    const QString path = MailFolderPath(root, id);
    const bool maildir = MaildirFolder::isMaildir(path);
    if (maildir && !id.isEmpty())
        folders.push_back({id, DisplayName(id)});
    if (depth >= MaxDepth)
        return;
    const QStringList children = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& child : children) {
        // Only within a Maildir are these names its message directories; elsewhere such a child is
        // scanned like another.
        if (maildir && (child == u"cur" || child == u"new" || child == u"tmp"))
            continue;
        Scan(root, id.isEmpty() ? child : id + u'/' + child, depth + 1, folders);
    }
}

} // namespace

std::vector<MailFolder> ListMailFolders(const QString& root)
{
    std::vector<MailFolder> folders;
    if (root.isEmpty() || !QDir(root).exists())
        return folders;
    Scan(root, QString(), 0, folders);
    std::sort(folders.begin(), folders.end(), [](const MailFolder& a, const MailFolder& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Added after the sort, as "Archive" would otherwise come before "Inbox".
    if (MaildirFolder::isMaildir(root))
        folders.insert(folders.begin(), MailFolder {QString(), DisplayName(QString())});
    return folders;
}

QString MailFolderPath(const QString& root, const QString& folderId)
{
    return folderId.isEmpty() ? root : root + u'/' + folderId;
}

std::optional<MailFolder> FindMailFolder(const std::vector<MailFolder>& folders, const QString& text)
{
    // Ids are tried over the whole list before names: with both ".Sent" and "Sent" present, which
    // share a display name, the text "Sent" gives the plain subfolder. An empty text finds the
    // root when it is listed.
    for (const MailFolder& folder : folders) {
        if (folder.id == text)
            return folder;
    }
    for (const MailFolder& folder : folders) {
        if (folder.name.compare(text, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return std::nullopt;
}

} // namespace zq::mailclient
