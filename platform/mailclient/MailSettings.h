// MailSettings: where the mail is. The caller keeps them (the mail module
// stores them among its options) and hands them to the layer; the picker lets
// the user change them.
#pragma once

#include <QString>

namespace zq::mailclient {

struct MailSettings
{
    // The mail folder: a Maildir, or a folder holding Maildirs (Maildir++
    // ".Name" folders or plain subfolders).
    QString mailRoot;
    // The folder that holds the sent mail, by its name ("Sent") or its
    // folder path below the mail root (".Sent").
    QString sentFolder = QStringLiteral("Sent");

    bool operator==(const MailSettings&) const = default;
};

} // namespace zq::mailclient
