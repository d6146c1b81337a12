// MaildirFolder: one Maildir (cur/, new/, tmp/) and its message files. A file
// in new/ is unread; a file in cur/ carries its flags after ":2," in its name
// and is unread without "S". Changing the flag is one rename, as every
// Maildir program does it: new/ -> cur/ with ":2,S" when read; the S added
// or taken away within cur/.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zq::mailclient {

struct MaildirEntry
{
    QString fileName;
    bool inNew = false;
    // Seconds since the epoch: the time the file name starts with (as
    // delivery names it), else the file's modification time.
    qint64 deliveryTime = 0;

    // The unique part of the name, without ":2,<flags>".
    QString key() const;
    QString flags() const;
    bool unread() const;
};

class MaildirFolder
{
public:
    explicit MaildirFolder(QString path);

    // Whether path has the cur/ and new/ folders of a Maildir.
    static bool isMaildir(const QString& path);
    static QString keyOf(const QString& fileName);

    const QString& path() const { return m_path; }
    // The message files of new/ and cur/ (hidden and non-regular files
    // left out), newest delivery first.
    std::vector<MaildirEntry> entries() const;
    QString filePath(const MaildirEntry& entry) const;
    // The entry whose file is path, when path is a message file of this folder.
    std::optional<MaildirEntry> entryAt(const QString& path) const;
    // The same, from the path alone: whether a file is there is not looked at
    // (for a caller that opens it next and learns it then).
    std::optional<MaildirEntry> entryNamed(const QString& path) const;
    std::optional<MaildirEntry> find(const QString& key) const;
    // Renames the file so that it reads as seen (or not); returns the entry
    // as it is afterwards. False (with errno) when the rename failed.
    std::optional<MaildirEntry> setSeen(const MaildirEntry& entry, bool seen) const;

private:
    QString m_path;
};

} // namespace zq::mailclient
