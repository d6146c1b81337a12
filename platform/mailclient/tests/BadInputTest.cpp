// Bad message files: refused with an error line that names the message, or
// read as far as they make sense; a fuzz run over mutated messages finds no
// crash and no error other than MailError.
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/MessageSummary.h"
#include "platform/mailclient/MimeMailItem.h"
#include "platform/mailclient/tests/LoggedOnMaildir.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace zq::mailclient::test {
namespace {

// Opens broken, missing and odd messages and checks that each gives either the expected error line
// or a message that can be used. Nested builds multiparts of a chosen depth, and ErrorLineOf turns
// a call into the line it raised, to be compared as text. The last test damages the data files at
// random with Mutator and takes each result through opening, saving, flagging and summarising
// until its time is up.
QByteArray Nested(int levels)
{
    QByteArray message = "From: a@example.com\nSubject: Nested\nContent-Type: multipart/mixed; boundary=b0\n\n";
    // Each turn opens a part of the multipart before it and declares the next boundary. Nested(2)
    // declares b0, then writes "--b0" with a multipart of boundary b1, and the text part follows
    // after "--b1". levels must be at least 1.
    for (int i = 1; i < levels; ++i)
        message += "--b" + QByteArray::number(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\n\n";
    // No closing boundary is written at any level, so a reader has to accept multiparts that just
    // end with the file.
    message += "--b" + QByteArray::number(levels - 1) + "\nContent-Type: text/plain\n\ndeep text\n";
    return message;
}

QString ErrorLineOf(const std::function<void()>& work)
{
    try {
        // Only MailError is turned into text; any other exception passes through and fails the
        // test.
        work();
    } catch (const MailError& e) {
        return e.errorLine();
    }
    // Matches no expected line, so work that wrongly succeeds shows up as a failed comparison.
    return QStringLiteral("(no error)");
}

using BadInput = LoggedOnMaildir;

TEST_F(BadInput, RefusedMessagesGiveAnErrorLineNamingThem)
{
    struct Case
    {
        const char* what;
        QByteArray content;
        const char* reason;
    };
    // The two nesting rows lie just past the limit and far past it; Nested(MaxNesting) itself must
    // still be read, as the test of odd messages checks. The expected text holds the limit as the
    // literal 50.
    const Case cases[] = {
        {"0-byte file", QByteArray(), "the file is empty"},
        {"no headers", DataFile(QStringLiteral("no-headers.eml")), "it holds no mail headers"},
        {"boundary never found", DataFile(QStringLiteral("broken-boundary.eml")), "its MIME structure is broken"},
        {"multipart without boundary", "From: a@example.com\nContent-Type: multipart/mixed\n\n--x\n\ntext\n--x--\n",
         "its MIME structure is broken"},
        {"nesting too deep", Nested(MimeMailItem::MaxNesting + 2), "its parts are nested more than 50 levels deep"},
        {"nesting far too deep", Nested(3000), "its parts are nested more than 50 levels deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MailItemRef ref = m_maildir.add(QString(), c.content);
        // The inbox is passed as an empty folder name but appears as 'Inbox' in the line.
        EXPECT_EQ(ErrorLineOf([&] { m_client.open(ref); }),
                  QStringLiteral("ERROR: Message '%1' in folder 'Inbox' cannot be read: %2").arg(ref.key, QString::fromLatin1(c.reason)));
    }
}

TEST_F(BadInput, VanishedOrUnreadableFilesAreRefused)
{
    const MailItemRef gone = m_maildir.add(QString(), DataFile(QStringLiteral("plain.eml")));
    ASSERT_TRUE(QFile::remove(gone.path));
    const QString goneLine = QStringLiteral("ERROR: Message '%1' in folder 'Inbox' cannot be read: the file is no longer there").arg(gone.key);
    EXPECT_EQ(ErrorLineOf([&] { m_client.open(gone); }), goneLine);
    EXPECT_EQ(ErrorLineOf([&] { m_client.setUnread(gone, true); }), goneLine);

    QTemporaryDir dir;
    // The second argument goes into the error line as it stands, so the quotes around the name
    // come from the caller.
    EXPECT_EQ(ErrorLineOf([&] { MimeMailItem item(dir.path(), QStringLiteral("'d'")); }),
              QStringLiteral("ERROR: Message 'd' cannot be read: it is not a file"));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so an
    // ordinary blocking open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ErrorLineOf([&] { MimeMailItem item(fifo, QStringLiteral("'p'")); }),
              QStringLiteral("ERROR: Message 'p' cannot be read: it is not a file"))
        << "a pipe in place of a message never blocks";

    const MailItemRef locked = m_maildir.add(QString(), DataFile(QStringLiteral("plain.eml")));
    QFile::setPermissions(locked.path, QFileDevice::Permissions());
    zq::test::OrdinaryUser user;  // root reads any file
    ASSERT_TRUE(user.Error().empty()) << user.Error();
    // Checks the precondition: if this user could still read the file, the refusal expected next
    // would prove nothing.
    ASSERT_FALSE(QFile(locked.path).open(QIODevice::ReadOnly)) << "its user cannot read a file of mode 000";
    EXPECT_EQ(ErrorLineOf([&] { m_client.open(locked); }),
              QStringLiteral("ERROR: Message '%1' in folder 'Inbox' cannot be read: the file cannot be read (Permission denied)").arg(locked.key));
}

TEST_F(BadInput, OddButReadableMessagesAreRead)
{
    // 1,048,576 characters without a line break. As a body it comes back one longer, because the
    // newline at its end is kept.
    const QByteArray longLine(1 << 20, 'x');
    struct Case
    {
        const char* what;
        QByteArray content;
        std::function<void(const MailMessage&)> check;
    };
    // A row with an empty check only asks that the message opens without a MailError. The row with
    // NUL bytes passes its length, since the literal would otherwise end at the first of them.
    const Case cases[] = {
        {"a 1 MB body line", "From: a@example.com\nSubject: Long\n\n" + longLine + "\n",
         [&](const MailMessage& m) { EXPECT_EQ(m.body.size(), longLine.size() + 1); }},
        {"a 1 MB subject", "From: a@example.com\nSubject: " + longLine + "\n\nbody\n",
         [&](const MailMessage& m) {
             EXPECT_EQ(m.subject.size(), longLine.size());
             EXPECT_EQ(m.body, QStringLiteral("body\n"));
         }},
        {"nesting within the limit", Nested(MimeMailItem::MaxNesting),
         [](const MailMessage& m) { EXPECT_EQ(m.body, QStringLiteral("deep text\n")); }},
        {"headers only", "From: a@example.com\nSubject: Nothing else\n",
         [](const MailMessage& m) {
             // The file ends without the blank line that closes the headers; they still count, and
             // the body is empty.
             EXPECT_EQ(m.subject, QStringLiteral("Nothing else"));
             EXPECT_TRUE(m.body.isEmpty());
         }},
        {"broken base64 and an unknown encoding",
         "From: a@example.com\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n"
         "Content-Transfer-Encoding: base64\n\n!!!notbase64***\n--b\nContent-Type: image/png\nContent-Transfer-Encoding: x-odd\n\nzz\n--b--\n",
         [](const MailMessage& m) { EXPECT_EQ(m.attachments.size(), 1u); }},
        {"a garbage Date", "From: a@example.com\nDate: the day after tomorrow\n\nbody\n",
         [](const MailMessage& m) { EXPECT_FALSE(m.sentOn.isValid()); }},
        {"NUL bytes and CR only line ends", QByteArray("From: a@example.com\rSubject: x\0y\r\r\0body\0\r", 40),
         [](const MailMessage&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MailItemRef ref = m_maildir.add(QString(), c.content);
        try {
            // The opened item is a temporary that lives until this statement ends, so a check must
            // not keep a reference to the message.
            c.check(m_client.open(ref)->message());
        } catch (const MailError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Mutations of the hand-written messages: bytes flipped, lines cut, chunks
// repeated or dropped, boundaries, headers and encodings planted. Each is
// read, its attachments and the whole message saved, and its summary read;
// MailError is the only failure allowed.
class Mutator
{
public:
    // All choices come from this one generator, so the same build with the same seed and messages
    // repeats the same mutations.
    explicit Mutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(QByteArray message)
    {
        const int steps = 1 + int(m_random.bounded(6));
        // A step can cut the message to nothing, and at() needs at least one byte to choose from,
        // so the loop stops there.
        for (int i = 0; i < steps && !message.isEmpty(); ++i)
            message = step(std::move(message));
        return message;
    }

private:
    // Gives 0 to size - 1, so an insertion always lands before an existing byte and never at the
    // very end.
    qsizetype at(const QByteArray& m) { return qsizetype(m_random.bounded(quint32(m.size()))); }

    QByteArray step(QByteArray m)
    {
        static const QByteArrayList planted = {
            "\n--outer\n", "\n--alt--\n", "\nContent-Type: multipart/mixed; boundary=outer\n\n", "\nContent-Type: message/rfc822\n\n",
            "=?utf-8?b?", "=?x-bad?q?=FF=FE?=", "\nContent-Transfer-Encoding: base64\n\n", "\nContent-Transfer-Encoding: uuencode\n\nbegin 644 x\n",
            "filename*0*=UTF-8''%FF%00; filename*1*=", "\xff\xfe\x00\x80", "\r\n\r\n", "\nFrom: \"unclosed <\n", "<<<>>>,,,;;;:::",
            "\nContent-Type: text/html\n\n<link rel=stylesheet href=\"file:///dev/zero\"><p>x", "\nReceived: x; Feb 30 99:99:99 +9999\n"};
        switch (m_random.bounded(7)) {
        case 0:
            m[at(m)] = char(m_random.bounded(256));
            return m;
        case 1:
            return m.left(at(m));
        case 2: {
            const qsizetype from = at(m);
            // Repeats a chunk of up to 399 bytes somewhere else; mid() stops at the end of the
            // message when the chunk would run past it.
            return m.insert(at(m), m.mid(from, qsizetype(m_random.bounded(400))));
        }
        case 3:
            return m.remove(at(m), qsizetype(m_random.bounded(200)));
        case 4:
            return m.insert(at(m), planted[qsizetype(m_random.bounded(quint32(planted.size())))]);
        case 5:
            // One draw decides for the whole message. Where a line already ends in CR LF, the
            // result is CR CR LF or CR CR.
            return m.replace("\n", m_random.bounded(2) ? "\r\n" : "\r");
        default:
            return m.insert(at(m), QByteArray(qsizetype(m_random.bounded(5000)), char(m_random.bounded(256))));
        }
    }

    QRandomGenerator m_random;
};

TEST_F(BadInput, MutatedMessagesNeverCrash)
{
    std::vector<QByteArray> seeds;
    for (const QString& name : DataFileNames())
        seeds.push_back(DataFile(name));
    seeds.push_back(Nested(20));
    QTemporaryDir out;
    const quint32 seed = QRandomGenerator::global()->generate();
    std::printf("mutation seed %u\n", seed);
    Mutator mutator(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int runs = 0;
    int refused = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Takes the messages in turn, so a short run still reaches different ones. The list is
        // never empty, because Nested(20) is always in it.
        const QByteArray message = mutator.mutate(seeds[std::size_t(runs) % seeds.size()]);
        const MailItemRef ref = m_maildir.add(QString(), message);
        SCOPED_TRACE(ref.path.toStdString());
        try {
            const std::unique_ptr<MailItem> item = m_client.open(ref);
            for (int i = 0; i < int(item->message().attachments.size()); ++i)
                item->saveAttachment(i, out.filePath(QStringLiteral("part")));
            item->saveMessage(out.filePath(QStringLiteral("whole")));
            m_client.setUnread(ref, runs % 2 == 0);
        } catch (const MailError& e) {
            // Refusals are only counted for the printed line; no number of them fails the test.
            ++refused;
            ASSERT_FALSE(e.message().isEmpty());
        }
        // Stands outside the try, so an exception from it fails the test even for a message that
        // open() refused.
        ReadMessageSummary(ref.path);
        // Empties the folder by listing it, so that each run starts clean whatever name its
        // message has by now.
        for (const QString& file : m_maildir.files(QString()))
            QFile::remove(m_maildir.root() + u'/' + file);
        ++runs;
    }
    std::printf("%d mutated messages, %d refused\n", runs, refused);
    EXPECT_GT(runs, 0);
}

} // namespace
} // namespace zq::mailclient::test
