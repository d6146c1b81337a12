// MailItemRef and MailFolder: how the layer names a folder and a message in
// it. A reference stays valid while the message's flags change (the Maildir
// renames the file): it holds the message's unique key besides the path it
// was last seen at.
#pragma once

#include <QString>

namespace zq::mailclient {

struct MailFolder
{
    // The folder's path below the mail root ("" for the mail root itself,
    // ".Sent", "Archive/2023").
    QString id;
    // What the user sees: "Inbox" for the mail root, "Sent", "Archive/2023".
    QString name;

    bool operator==(const MailFolder&) const = default;
};

struct MailItemRef
{
    QString folder;  // MailFolder::id
    QString key;     // the unique part of the file name (without the flags)
    QString path;    // the file as last seen

    bool operator==(const MailItemRef& other) const { return folder == other.folder && key == other.key; }
};

} // namespace zq::mailclient
