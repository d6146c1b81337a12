// Mail folders and messages for the layer's tests.
#include "platform/mailclient/tests/MailTestSupport.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace zq::mailclient::test {

// Writes real Maildir trees and message files to disk, and builds or loads the message bytes that
// go into them. TestMaildir owns a temporary folder that is removed with the object; add() has
// makeFolder() create the folder and returns the reference by which a test finds the message
// later, and files() reads back what is there. Missing test data or a message that cannot be
// written throws, so a test does not go on without it.
QByteArray DataFile(const QString& name)
{
    QFile file(QStringLiteral(ZQ_MAIL_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing test data " + name.toStdString());
    return file.readAll();
}

QStringList DataFileNames()
{
    return QDir(QStringLiteral(ZQ_MAIL_TEST_DATA)).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
}

QByteArray GeneratedMessage(int n, const QDateTime& base)
{
    const QByteArray number = QByteArray::number(n);
    return "From: Sender " + number + " <sender" + number + "@example.com>\n"
        "To: Bob Brown <bob@example.org>\n"
        "Subject: Message " + number + "\n"
        "Date: " + base.addSecs(60LL * n).toString(Qt::RFC2822Date).toLatin1() + "\n"
        "Message-ID: <generated-" + number + "@example.com>\n"
        "\n"
        "Body of message " + number + ".\n";
}

TestMaildir::TestMaildir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

MailSettings TestMaildir::settings(const QString& sentFolder) const
{
    return MailSettings {root(), sentFolder};
}

QString TestMaildir::makeFolder(const QString& folderId)
{
    const QString path = folderId.isEmpty() ? root() : root() + u'/' + folderId;
    // mkpath() makes missing parents and accepts folders that exist, so add() can come here for
    // each message.
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(path + u'/' + QLatin1String(sub));
    return path;
}

MailItemRef TestMaildir::add(const QString& folderId, const QByteArray& content, Place place, const QString& flags, qint64 deliveryTime)
{
    const QString path = makeFolder(folderId);
    // The counter keeps keys apart when delivery times are equal: 1700000000.M1P1.test, then
    // 1700000000.M2P1.test.
    const QString key = QStringLiteral("%1.M%2P1.test").arg(deliveryTime).arg(++m_count);
    // Names in new/ carry no flags, so the flags argument has no effect there.
    const QString file = place == Place::New ? path + QStringLiteral("/new/") + key
                                             : path + QStringLiteral("/cur/") + key + QStringLiteral(":2,") + flags;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        throw std::runtime_error("cannot write " + file.toStdString());
    return {folderId, key, file};
}

QStringList TestMaildir::files(const QString& folderId) const
{
    const QString path = folderId.isEmpty() ? root() : root() + u'/' + folderId;
    QStringList names;
    // The order is fixed, new/ before cur/ and sorted by name within each, so tests can compare
    // whole lists.
    for (const char* sub : {"new", "cur"}) {
        for (const QString& name : QDir(path + u'/' + QLatin1String(sub)).entryList(QDir::Files, QDir::Name))
            names.append(QLatin1String(sub) + u'/' + name);
    }
    return names;
}

} // namespace zq::mailclient::test
