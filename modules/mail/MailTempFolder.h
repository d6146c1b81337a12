// MailTempFolder: a private folder (mode 0700) for the files one command or
// dialog writes (attachments, whole messages), in the shared temporary
// directory ("temppath", else the system's); removed with what it holds when
// the object ends, so no message stays behind on disk.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zq::mail {

class MailTempFolder
{
public:
    MailTempFolder();

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace zq::mail
