// The mail folders below a mail root: the root itself when it is a Maildir
// ("Inbox"), Maildir++ folders (".Sent", ".Lists.zq" shown as "Lists/zq")
// and Maildirs in plain subfolders ("Archive/2023"), a few levels deep.
#pragma once

#include "platform/mailclient/MailItemRef.h"

#include <QString>

#include <optional>
#include <vector>

namespace zq::mailclient {

// The root first, then the others by name.
std::vector<MailFolder> ListMailFolders(const QString& root);
QString MailFolderPath(const QString& root, const QString& folderId);
// The folder the text names, by its id, else by its name (letter case aside).
std::optional<MailFolder> FindMailFolder(const std::vector<MailFolder>& folders, const QString& text);

} // namespace zq::mailclient
