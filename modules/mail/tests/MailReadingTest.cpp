// Reading messages of a Maildir into the import's records: which classes are
// refused, the sender by the version's rule, the attachments and the whole
// message saved into the private folder, the date and the entry ID.
#include "modules/mail/MailReading.h"
#include "modules/mail/MailSelectionLoop.h"
#include "modules/mail/MailTempFolder.h"

#include "platform/mailclient/FakeMailClient.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/LoggedOnMaildir.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace zq::mail;
using zq::mailclient::MaildirClient;
using zq::mailclient::test::DataFile;
using zq::mailclient::test::TestMaildir;

// Turns a refusal into a string so that a table row can compare it directly: empty means the read
// went through, otherwise it is the text of the CZQException. The record is filled through the
// reference, so whatever the read put there before throwing stays visible to the caller.
QString ReadError(zq::mailclient::MailClient& client, const zq::mailclient::MailItemRef& ref, const QString& version,
                  const QString& dir, s_MailMessage& out)
{
    try {
        ReadMailItem(client, ref, out, version, dir);
    } catch (const CZQException& e) {
        return e.GetMessage();
    }
    return QString();
}

using MailReading = zq::mailclient::test::LoggedOnMaildir;

TEST_F(MailReading, EveryKindOfMessageIsReadOrRefusedAsItsClassSays)
{
    // For a row with an error only the text and the empty attachment list are checked; its zeros
    // and empty entry ID are placeholders. In the other rows both counts include the extra entry:
    // 3 attachments are two parts and the whole message, 2 recipients are one addressee and the
    // sender.
    struct Case
    {
        const char* file;
        const char* error;  // empty: read
        int attachments;    // with the whole message
        const char* entryID;
        int recipients;     // with the sender
    };
    const Case cases[] = {
        {"plain.eml", "", 1, "plain-1@example.com", 2},
        {"html-only.eml", "", 1, "html-1@example.com", 2},
        {"alternative-attachment.eml", "", 3, "alt-1@example.com", 2},
        {"signed.eml", "Custom item is not supported", 0, "", 0},
        {"encrypted.eml", "Custom item is not supported", 0, "", 0},
        {"pkcs7.eml", "Custom item is not supported", 0, "", 0},
        {"report.eml", "Custom item is not supported", 0, "", 0},
        {"calendar.eml", "Custom item is not supported", 0, "", 0},
        {"attached-message.eml", "", 2, "forward-1@example.com", 2},
        {"no-date.eml", "", 1, "nodate-1@example.com", 2},
        {"no-message-id.eml", "", 1, "sha1:", 2},
        {"long-message-id.eml", "", 1, "sha1:", 2},
        {"name-only-recipient.eml", "", 1, "names-1@example.com", 4},
        {"sender-in-cc.eml", "", 1, "cc-1@example.com", 6},
    };
    // Declared outside the loop because the folder takes its files with it when it is destroyed,
    // and each row still opens what was saved there.
    MailTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        s_MailMessage m;
        // A value the reader has no reason to produce, so that overwriting the caller's parent
        // would show below.
        m.parent = 77;
        const QString error = ReadError(m_client, m_maildir.add(QString(), DataFile(QString::fromLatin1(c.file))),
                                        QStringLiteral("11.0 (Maildir)"), folder.Path(), m);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        if (!error.isEmpty()) {
            EXPECT_TRUE(m.attachments.empty()) << "nothing is appended to a refused message";
            continue;
        }
        // In the table this is a marker for a prefix, not a complete entry ID, as the rest depends
        // on the bytes of the file.
        if (QByteArrayView(c.entryID) == "sha1:") {
            EXPECT_TRUE(m.entryID.startsWith(u"sha1:")) << "the file's hash without a usable Message-ID";
            // The 5 characters of the prefix and the 40 hexadecimal digits of a 20-byte SHA-1 sum.
            EXPECT_EQ(m.entryID.size(), 45);
        } else {
            EXPECT_EQ(m.entryID, QString::fromLatin1(c.entryID));
        }
        EXPECT_EQ(int(m.recipients.size()), c.recipients);
        EXPECT_EQ(m.recipients.back().type, RecipientFrom) << "the sender comes last";
        EXPECT_EQ(m.recipients.back().address, QStringLiteral("anna@example.com"));
        // Ends the test on a wrong count, since the lines below take the last entry as the whole
        // message. Its name is built from the subject: "Report with attachment" gives "Mail
        // (Report with attachment).eml".
        ASSERT_EQ(int(m.attachments.size()), c.attachments);
        EXPECT_EQ(m.attachments.back().name, QStringLiteral("Mail (%1).eml").arg(m.subject));
        EXPECT_EQ(m.parent, 77) << "the parent stays";
        EXPECT_FALSE(m.date.IsNull()) << "sent on, else received";
        for (const s_MailAttachment& a : m.attachments) {
            // The slash is part of the prefix, so a sibling folder whose name merely begins with
            // the same characters does not pass.
            EXPECT_TRUE(a.path.startsWith(folder.Path() + u'/')) << a.path.toStdString();
            EXPECT_TRUE(QFileInfo(a.path).isFile());
        }
        QFile whole(m.attachments.back().path);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_EQ(whole.readAll(), DataFile(QString::fromLatin1(c.file))) << "the whole message as stored";
    }
}

TEST_F(MailReading, TheSenderComesByTheVersion)
{
    // One stored message serves all rows, so a different sender can only come from the version
    // string.
    const zq::mailclient::MailItemRef ref = m_maildir.add(QString(), DataFile(QStringLiteral("plain.eml")));
    struct Case
    {
        const char* version;
        const char* error;
        const char* senderName;
        const char* senderAddress;
    };
    const Case cases[] = {
        {"11.0 (Maildir)", "", "Anna Bell", "anna@example.com"},
        {"10.2", "", "Office", "office@example.com"},  // whom a reply goes to
        {"12.0", "Shouldn't happen", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        s_MailMessage m;
        // No folder is given, as the sender does not depend on saved files.
        EXPECT_EQ(ReadError(m_client, ref, QString::fromLatin1(c.version), QString(), m), QString::fromLatin1(c.error));
        if (*c.error)
            continue;
        ASSERT_FALSE(m.recipients.empty());
        EXPECT_EQ(m.recipients.back().name, QString::fromUtf8(c.senderName));
        EXPECT_EQ(m.recipients.back().address, QString::fromUtf8(c.senderAddress));
        EXPECT_EQ(m.recipients.back().type, RecipientFrom);
    }
}

TEST_F(MailReading, WithoutAFolderNothingIsWritten)
{
    s_MailMessage m;
    EXPECT_EQ(ReadError(m_client, m_maildir.add(QString(), DataFile(QStringLiteral("alternative-attachment.eml"))),
                        QStringLiteral("11.0"), QString(), m),
              QString());
    // The entries are listed even when nothing is saved. Their empty path is what the store later
    // refuses as "not saved into the temporary folder", so such a record serves for looking at a
    // message, not for storing its attachments.
    ASSERT_EQ(m.attachments.size(), 3u);
    for (const s_MailAttachment& a : m.attachments)
        EXPECT_TRUE(a.path.isEmpty());
}

TEST_F(MailReading, BadFilesAreRefusedWithTheLayersText)
{
    s_MailMessage m;
    const zq::mailclient::MailItemRef empty = m_maildir.add(QString(), QByteArray());
    // The text names the message by its key, which is known only after the file was added.
    EXPECT_EQ(ReadError(m_client, empty, QStringLiteral("11.0"), QString(), m),
              QStringLiteral("Message '%1' in folder 'Inbox' cannot be read: the file is empty").arg(empty.key));
}

TEST_F(MailReading, CancelStopsTheReadingWithinAMessage)
{
    MailTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const zq::mailclient::MailItemRef ref = m_maildir.add(QString(), DataFile(QStringLiteral("alternative-attachment.eml")));
    // Cancelled at the n-th time it is asked: in the reading, between the
    // attachments, or never.
    for (const int at : {1, 3, 5, 1000}) {
        SCOPED_TRACE(at);
        int asked = 0;
        // Answers true exactly once, at call number "at". A read that ignored that answer would
        // get false from then on, run to its end and fail the check of "stopped".
        const zq::mailclient::CancelCheck cancelled = [&] { return ++asked == at; };
        s_MailMessage m;
        m.subject = QStringLiteral("untouched");
        bool stopped = false;
        try {
            ReadMailItem(m_client, ref, m, QStringLiteral("11.0"), folder.Path(), cancelled);
        } catch (const zq::mailclient::MailCancelled&) {
            stopped = true;
        }
        // How often the read asks is left open. Stopped at the third question, asked is 3 and 3 <=
        // 3 holds; with 1000 a read that asks less often finishes, and both sides are false.
        EXPECT_EQ(stopped, at <= asked);
        // A cancelled read must not leave a half-filled record, so the subject set above has to
        // survive it.
        EXPECT_EQ(m.subject, stopped ? QStringLiteral("untouched") : QStringLiteral("Report with attachment"));
    }

    // The loop over the selection ends as after Cancel, asking nothing.
    zq::MessageAnswerer answers;
    CPendingDlgThr progress(1 | 2, 2);
    int worked = 0;
    // The second of three items throws, so the third must not be reached and worked stays at 2.
    // The loop has to catch the exception itself and report it as false.
    const bool all = ForEachSelected(progress, {ref, ref, ref}, [&](const auto&, const zq::mailclient::CancelCheck&) {
        if (++worked == 2)
            throw zq::mailclient::MailCancelled();
    });
    progress.Destroy();
    EXPECT_FALSE(all);
    EXPECT_EQ(worked, 2);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(MailReading, OtherClassesAreRefusedByName)
{
    // The class is compared as a whole and with its case: "IPM.Note.SMIME" is refused although it
    // begins with an accepted class, and "ipm.note" because of its lower case. Only the classes
    // known by name appear in their own refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"IPM.Note", ""},
        {"IPM.Appointment", "IPM.Appointment is not supported"},
        {"IPM.Contact", "IPM.Contact is not supported"},
        {"IPM.Activity", "IPM.Activity is not supported"},
        {"IPM.StickyNote", "IPM.StickyNote is not supported"},
        {"IPM.Task", "IPM.Task is not supported"},
        {"IPM.Note.SMIME", "Custom item is not supported"},
        {"ipm.note", "Custom item is not supported"},
    };
    for (const auto& [messageClass, error] : cases) {
        SCOPED_TRACE(messageClass);
        QString text;
        try {
            CheckMailClass(QString::fromLatin1(messageClass));
        } catch (const CZQException& e) {
            text = e.GetMessage();
        }
        EXPECT_EQ(text, QString::fromLatin1(error));
    }
}

TEST(MailTempFolder, IsPrivateAndGoesWithWhatItHolds)
{
    // Kept outside the block, so the path is still known once the folder object is gone.
    QString path;
    {
        MailTempFolder folder;
        ASSERT_TRUE(folder.IsValid());
        path = folder.Path();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // st_mode also carries the file type; the mask leaves the permission bits, which must give
        // the owner everything and group and others nothing.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        // The file is left in place so that the removal has to cope with a folder that is not
        // empty. Being declared after the folder, it is closed before the folder's destructor
        // runs.
        QFile file(path + QStringLiteral("/part.tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    EXPECT_FALSE(QDir(path).exists());
}

} // namespace
