// Test support of the mail-client layer: mail folders built in a temporary
// folder (Maildirs with new/, cur/ and tmp/), the hand-written messages of
// tests/data, and generated messages.
#pragma once

#include "platform/mailclient/MailItemRef.h"
#include "platform/mailclient/MailSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

namespace zq::mailclient::test {

// A file of tests/data, as bytes.
QByteArray DataFile(const QString& name);
// The names of all files of tests/data ending ".eml".
QStringList DataFileNames();

// "Subject: Message <n>", a sender and recipient of its own, Date = base +
// n minutes, a short body.
QByteArray GeneratedMessage(int n, const QDateTime& base = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC));

class TestMaildir
{
public:
    enum class Place { New, Cur };

    TestMaildir();

    QString root() const { return m_dir.path(); }
    MailSettings settings(const QString& sentFolder = QStringLiteral("Sent")) const;
    // Makes the Maildir of the folder id ("" is the mail root itself).
    QString makeFolder(const QString& folderId);
    // Writes a message file the way delivery names it, "<time>.M<n>P1.test"
    // (and ":2,<flags>" in cur/); the folder is made when missing.
    MailItemRef add(const QString& folderId, const QByteArray& content, Place place = Place::Cur,
                    const QString& flags = QStringLiteral("S"), qint64 deliveryTime = 1700000000);
    // The file names in the folder's new/ and cur/ ("new/..." and "cur/...").
    QStringList files(const QString& folderId) const;

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace zq::mailclient::test

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
