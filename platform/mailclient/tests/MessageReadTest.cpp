// Reading the hand-written messages through a Maildir: class, subject, body,
// dates, identity, sender, recipients and the names of the attachments.
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace zq::mailclient::test {
namespace {

// Delivers message files into a Maildir, opens them through the client and compares the
// MailMessage that comes back. One table holds the expected fields of the hand-written files, and
// smaller tests cover the sender and display lists, received time, HTML bodies, the unread flag
// and file names. In the fixture, Open() does the whole path: write the file, log on if needed,
// open by reference. Expected times are built in UTC and compared as instants, so the results do
// not depend on the time zone of the machine.
QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// The names hold letters beyond ASCII, so the literals are decoded as UTF-8. An empty name or
// address stands for a part that the message does not give.
MailRecipient To(const char* name, const char* address) { return {QString::fromUtf8(name), QString::fromUtf8(address), MailRecipientType::To}; }
MailRecipient Cc(const char* name, const char* address) { return {QString::fromUtf8(name), QString::fromUtf8(address), MailRecipientType::Cc}; }
MailRecipient Bcc(const char* name, const char* address) { return {QString::fromUtf8(name), QString::fromUtf8(address), MailRecipientType::Bcc}; }

// The identity expected when the Message-ID is missing or too long: the SHA-1 of the file's bytes
// in hex after a "sha1:" prefix. It is worked out from the file, so editing the file does not
// break the test.
QString Sha1Id(const QString& file)
{
    return QStringLiteral("sha1:") + QString::fromLatin1(QCryptographicHash::hash(DataFile(file), QCryptographicHash::Sha1).toHex());
}

struct ReadCase
{
    const char* file;
    const char* messageClass;
    const char* subject;
    // The whole body, or nullptr when checked apart.
    const char* body;
    // Without a value the test demands an invalid sentOn, so a missing Date must not be filled in
    // from another time.
    std::optional<QDateTime> sentOn;  // nullopt: no Date
    QString entryId;                  // empty: "<stem>-1@example.com" not checked
    std::vector<MailRecipient> recipients;
    QStringList attachments;          // "name|mime type"
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<ReadCase>& Cases()
{
    // An attachment without a usable name is called "attachment-N" plus a suffix that fits its
    // MIME type, where N is its place among the attachments, counted from 1. In encrypted.eml the
    // first part becomes attachment-1.pgp while the second keeps its own name. Signed and
    // encrypted mail share one class, but the body of signed mail can still be read, while that of
    // encrypted mail is empty.
    static const std::vector<ReadCase> cases = {
        {"plain.eml", ClassNote, "Grüße from Anna", "Hello Bob,\n\nmany Grüße from Anna.\n", Utc(2024, 3, 5, 8, 15),
         QStringLiteral("plain-1@example.com"), {To("Bob Brown", "bob@example.org")}, {}},
        {"alternative-attachment.eml", ClassNote, "Report with attachment", "The report is attached.", Utc(2024, 3, 7, 10, 0),
         QStringLiteral("alt-1@example.com"), {To("Bob Brown", "bob@example.org")},
         {QStringLiteral("attachment-1.png|image/png"), QStringLiteral("Prüfbericht 2024.pdf|application/pdf")}},
        {"signed.eml", ClassSecure, "Signed", "Signed text.", Utc(2024, 3, 7, 11, 0), QStringLiteral("signed-1@example.com"),
         {To("", "bob@example.org")}, {QStringLiteral("smime.p7s|application/pkcs7-signature")}},
        {"encrypted.eml", ClassSecure, "Encrypted", "", Utc(2024, 3, 7, 12, 0), QStringLiteral("encrypted-1@example.com"),
         {To("", "bob@example.org")},
         {QStringLiteral("attachment-1.pgp|application/pgp-encrypted"), QStringLiteral("encrypted.asc|application/octet-stream")}},
        {"pkcs7.eml", ClassSecure, "Enveloped", "", Utc(2024, 3, 7, 12, 30), QStringLiteral("pkcs7-1@example.com"),
         {To("", "bob@example.org")}, {QStringLiteral("smime.p7m|application/pkcs7-mime")}},
        {"report.eml", ClassReport, "Undelivered Mail Returned to Sender", "Your message could not be delivered.",
         Utc(2024, 3, 7, 13, 0), QStringLiteral("report-1@example.org"), {To("", "anna@example.com")},
         {QStringLiteral("attachment-1.txt|message/delivery-status"), QStringLiteral("attachment-2.txt|message/rfc822-headers")}},
        {"calendar.eml", ClassMeetingRequest, "Meeting on Friday", "", Utc(2024, 3, 7, 14, 0), QStringLiteral("calendar-1@example.com"),
         {To("", "bob@example.org")}, {QStringLiteral("attachment-1.ics|text/calendar")}},
        {"attached-message.eml", ClassNote, "Fwd: Offer", "See the offer below.", Utc(2024, 3, 8, 8, 0),
         QStringLiteral("forward-1@example.com"), {To("", "bob@example.org")}, {QStringLiteral("attachment-1.eml|message/rfc822")}},
        {"no-date.eml", ClassNote, "No date", "A message without a Date header.\n", std::nullopt, QStringLiteral("nodate-1@example.com"),
         {To("", "bob@example.org")}, {}},
        {"no-message-id.eml", ClassNote, "No message id", "A message without a Message-ID.\n", Utc(2024, 3, 8, 9, 0),
         Sha1Id(QStringLiteral("no-message-id.eml")), {To("", "bob@example.org")}, {}},
        {"long-message-id.eml", ClassNote, "Long message id", "A message whose Message-ID is too long to be its identity.\n",
         Utc(2024, 3, 8, 10, 0), Sha1Id(QStringLiteral("long-message-id.eml")), {To("", "bob@example.org")}, {}},
        {"name-only-recipient.eml", ClassNote, "Names only", "Names without addresses.\n", Utc(2024, 3, 8, 11, 0),
         QStringLiteral("names-1@example.com"),
         {To("Dora Green", ""), To("Smith, John", "john@example.com"), To("Jürgen Müller", "")}, {}},
        {"sender-in-cc.eml", ClassNote, "Sender in Cc", "The sender is also in Cc.\n", Utc(2024, 3, 8, 12, 0),
         QStringLiteral("cc-1@example.com"),
         {To("Bob Brown", "bob@example.org"), Cc("Anna Bell", "anna@example.com"), Cc("", "carol@example.net"),
          Bcc("", "dave@example.org"), Bcc("", "erin@example.org")},
         {}},
        {"eight-bit-headers.eml", ClassNote, "Café für alle", "Unencoded 8-bit headers.\n", Utc(2024, 3, 8, 13, 0),
         QStringLiteral("eightbit-1@example.com"), {To("Bob Brown", "bob@example.org")}, {}},
        {"unknown-charset.eml", ClassNote, "Unknown charset", "Café au lait\n", Utc(2024, 3, 8, 14, 0),
         QStringLiteral("charset-1@example.com"), {To("", "bob@example.org")}, {}},
        {"html-only.eml", ClassNote, "HTML only", nullptr, Utc(2024, 3, 6, 10, 0), QStringLiteral("html-1@example.com"),
         {To("", "bob@example.org")}, {}},
    };
    return cases;
}

class MessageRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        // logon() fails on a root that holds no Maildir, so the folder is made before a test logs
        // on.
        m_maildir.makeFolder(QString());
    }

    // The first call logs on and later ones reuse that logon, so the client must also find
    // messages that are delivered after it. By default the message is a read one in cur/. The
    // caller owns the item.
    std::unique_ptr<MailItem> Open(const QString& file, TestMaildir::Place place = TestMaildir::Place::Cur, const QString& flags = QStringLiteral("S"))
    {
        const MailItemRef ref = m_maildir.add(QString(), DataFile(file), place, flags);
        if (!m_client.isLoggedOn())
            m_client.logon();
        return m_client.open(ref);
    }

    TestMaildir m_maildir;
    // Its initialiser reads m_maildir, and members are built in the order of declaration, so it
    // has to stay below that one.
    MaildirClient m_client {m_maildir.settings()};
};

TEST_F(MessageRead, HandWrittenMessagesReadAsTheImportNeedsThem)
{
    // The messages pile up in one Maildir; the reference returned for each keeps them apart.
    for (const ReadCase& c : Cases()) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<MailItem> item = Open(QString::fromLatin1(c.file));
        const MailMessage& m = item->message();
        EXPECT_EQ(m.messageClass, QString::fromLatin1(c.messageClass));
        EXPECT_EQ(m.subject, QString::fromUtf8(c.subject));
        // Only nullptr skips the check. An empty string is compared, so encrypted.eml must really
        // give an empty body. The HTML body has a test of its own.
        if (c.body) {
            EXPECT_EQ(m.body, QString::fromUtf8(c.body));
        }
        if (c.sentOn) {
            EXPECT_EQ(m.sentOn, *c.sentOn);
        } else {
            EXPECT_FALSE(m.sentOn.isValid());
        }
        // QDateTime compares instants, so the check above would also accept a value kept in UTC.
        // These checks pin down that it is held in local time: 08:15 UTC must read 09:15 in a zone
        // one hour ahead.
        if (m.sentOn.isValid()) {
            // The local date, time of day and offset of that instant (LocalTimeTest
            // compares them under other zones).
            const QDateTime local = m.sentOn.toLocalTime();
            EXPECT_EQ(m.sentOn.date(), local.date()) << "dates are local";
            EXPECT_EQ(m.sentOn.time(), local.time()) << "dates are local";
            EXPECT_EQ(m.sentOn.offsetFromUtc(), local.offsetFromUtc()) << "dates are local";
        }
        EXPECT_EQ(m.entryId, c.entryId);
        EXPECT_EQ(m.recipients, c.recipients);
        QStringList attachments;
        for (const MailAttachment& a : m.attachments)
            attachments.append(a.fileName + u'|' + a.mimeType);
        EXPECT_EQ(attachments, c.attachments);
        // The subjects in the table go into the name unchanged, including the umlauts and the
        // colon in "Fwd: Offer".
        EXPECT_EQ(m.messageFileName, QStringLiteral("Mail (%1).eml").arg(QString::fromUtf8(c.subject)));
        // Valid for each file, also for the one without a Date.
        EXPECT_TRUE(m.receivedTime.isValid());
    }
}

TEST_F(MessageRead, SenderReplyAndDisplayLists)
{
    struct Case
    {
        const char* file;
        const char* senderName;
        const char* senderAddress;
        // In plain.eml replies go to another address than the sender's. In the other cases the
        // sender is expected here, with the type From.
        std::vector<MailRecipient> reply;
        const char* to;
        const char* cc;
        const char* bcc;
    };
    const MailRecipientType from = MailRecipientType::From;
    const Case cases[] = {
        {"plain.eml", "Anna Bell", "anna@example.com", {{QStringLiteral("Office"), QStringLiteral("office@example.com"), from}},
         "Bob Brown", "", ""},
        {"sender-in-cc.eml", "Anna Bell", "anna@example.com", {{QStringLiteral("Anna Bell"), QStringLiteral("anna@example.com"), from}},
         "Bob Brown", "Anna Bell; carol@example.net", "dave@example.org; erin@example.org"},
        {"name-only-recipient.eml", "Anna Bell", "anna@example.com",
         {{QStringLiteral("Anna Bell"), QStringLiteral("anna@example.com"), from}}, "Dora Green; Smith, John; Jürgen Müller", "", ""},
        {"eight-bit-headers.eml", "René Müller", "rene@example.com",
         {{QStringLiteral("René Müller"), QStringLiteral("rene@example.com"), from}}, "Bob Brown", "", ""},
        {"report.eml", "Mail Delivery System", "MAILER-DAEMON@example.org",
         {{QStringLiteral("Mail Delivery System"), QStringLiteral("MAILER-DAEMON@example.org"), from}}, "anna@example.com", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<MailItem> item = Open(QString::fromLatin1(c.file));
        const MailMessage& m = item->message();
        EXPECT_EQ(m.senderName, QString::fromUtf8(c.senderName));
        EXPECT_EQ(m.senderAddress, QString::fromUtf8(c.senderAddress));
        EXPECT_EQ(m.replyRecipients, c.reply);
        EXPECT_EQ(m.toText, QString::fromUtf8(c.to));
        EXPECT_EQ(m.ccText, QString::fromUtf8(c.cc));
        EXPECT_EQ(m.bccText, QString::fromUtf8(c.bcc));
    }
}

TEST_F(MessageRead, ReceivedTimeIsTheLastDelivery)
{
    // The Date of this message is 08:15:00, thirty seconds earlier, so a mix-up of the two times
    // would show.
    EXPECT_EQ(Open(QStringLiteral("plain.eml"))->message().receivedTime, Utc(2024, 3, 5, 8, 15, 30));
    EXPECT_EQ(Open(QStringLiteral("no-date.eml"))->message().receivedTime, Utc(2024, 3, 4, 17, 45, 10)) << "the topmost Received";
    // Without a Received header: when the file was written.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    // Open() writes the file after the time was taken, and the five seconds allow for coarse file
    // times. The delivery time in the file name, 1700000000, lies in 2023 and would fail this
    // check if it were used.
    EXPECT_GE(Open(QStringLiteral("signed.eml"))->message().receivedTime, before);
}

TEST_F(MessageRead, HtmlBodyIsPlainTextWithoutTagsOrLoadedResources)
{
    // The body is copied out, because the item that Open() returns is gone at the end of this
    // statement.
    const QString body = Open(QStringLiteral("html-only.eml"))->message().body;
    EXPECT_EQ(body, QStringLiteral("Hello Bob,\nCafé & cake\none\ntwo"));

    // A style sheet the HTML links to would keep the spaces; it must not be read.
    QTemporaryDir dir;
    QFile css(dir.filePath(QStringLiteral("keep.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("p.kept { white-space: pre }");
    // Closing writes the buffered text to disk. With an empty style sheet the test would pass even
    // if the link were followed.
    css.close();
    const QByteArray html = "From: a@example.com\nSubject: Linked\nContent-Type: text/html\n\n"
                            "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file://"
        + QFile::encodeName(css.fileName()) + "\"><style>p.inline { white-space: pre }</style></head>"
                                              "<body><p class=kept>a   b</p><p class=inline>c   d</p></body></html>\n";
    // Opened without a logon here, which works because Open() above has already logged the client
    // on.
    const MailItemRef ref = m_maildir.add(QString(), html);
    const QString linked = m_client.open(ref)->message().body;
    // HTML folds three spaces into one, so "a   b" becomes "a b"; had the linked sheet been read,
    // the spaces would remain. The inline rule does keep them in "c   d".
    EXPECT_EQ(linked, QStringLiteral("a b\nc   d")) << "inline style applies, the linked file is never loaded";
}

TEST_F(MessageRead, UnreadFlagComesWithTheMessage)
{
    // The same file is delivered three times under different keys. It is unread in new/, and in
    // cur/ as long as S is missing: F alone is unread, FS is read.
    EXPECT_TRUE(Open(QStringLiteral("plain.eml"), TestMaildir::Place::New, QString())->message().unread);
    EXPECT_TRUE(Open(QStringLiteral("plain.eml"), TestMaildir::Place::Cur, QStringLiteral("F"))->message().unread);
    EXPECT_FALSE(Open(QStringLiteral("plain.eml"), TestMaildir::Place::Cur, QStringLiteral("FS"))->message().unread);
}

TEST_F(MessageRead, UnsafeAttachmentNamesAreMadeSafe)
{
    struct Case
    {
        // The value that is put behind "Content-Disposition: " in the message built below.
        QByteArray disposition;
        QString name;
    };
    // Slashes, backslashes and control characters each become one underscore: %0D%0A gives two and
    // %01 one. The doubled backslash in the header is the quoted form of a single one. A name of
    // dots or blanks alone falls back to the numbered name. The long name, 300 letters and ".pdf",
    // is cut to 251 + 4 = 255 characters, so the extension survives.
    const Case cases[] = {
        {"attachment; filename=\"../../etc/passwd\"", QStringLiteral(".._.._etc_passwd")},
        {"attachment; filename=\"a\\\\b.txt\"", QStringLiteral("a_b.txt")},
        {"attachment; filename*=UTF-8''evil%0D%0Aname%01.txt", QStringLiteral("evil__name_.txt")},
        {"attachment; filename=\"..\"", QStringLiteral("attachment-1.pdf")},
        {"attachment; filename=\"  \"", QStringLiteral("attachment-1.pdf")},
        {"attachment; filename=\"" + QByteArray(300, 'n') + ".pdf\"", QString(251, u'n') + QStringLiteral(".pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition.toStdString());
        // The text part becomes the body and is not counted as an attachment, so the PDF part is
        // the single entry and gets number 1 where its name is dropped.
        const QByteArray message = "From: a@example.com\nSubject: Names\nContent-Type: multipart/mixed; boundary=b\n\n"
                                   "--b\nContent-Type: text/plain\n\nText\n"
                                   "--b\nContent-Type: application/pdf\nContent-Disposition: "
            + c.disposition + "\n\n%PDF\n--b--\n";
        // All cases share the client of the fixture, so it logs on just the first time round.
        if (!m_client.isLoggedOn())
            m_client.logon();
        const std::unique_ptr<MailItem> item = m_client.open(m_maildir.add(QString(), message));
        ASSERT_EQ(item->message().attachments.size(), 1u);
        EXPECT_EQ(item->message().attachments[0].fileName, c.name);
    }
}

TEST_F(MessageRead, MessageFileNameIsSafe)
{
    const QByteArray message = "From: a@example.com\nSubject: Invoice 1/2 \\ draft\nMessage-ID: <s@x>\n\ntext\n";
    m_client.logon();
    EXPECT_EQ(m_client.open(m_maildir.add(QString(), message))->message().messageFileName, QStringLiteral("Mail (Invoice 1_2 _ draft).eml"));
}

} // namespace
} // namespace zq::mailclient::test
