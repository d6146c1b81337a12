// Saving attachments and whole messages: decoded content, attached messages
// as messages, the stored bytes of the whole message, streaming of a large
// attachment, and failed writes that leave nothing behind.
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "tests/support/PeakMemory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zq::mailclient::test {
namespace {

// Saves attachments and whole messages through MailItem and compares the written files with the
// expected bytes. The fixture makes the inbox and logs the client on before each test; a test then
// puts a message into the maildir, opens it through the client and saves into a separate output
// folder. Descriptor counts and peak memory show what an open item holds on to.
int OpenDescriptors()
{
    // QDir::System brings in descriptors that are not plain files, such as pipes and sockets. Only
    // the difference between two counts means anything, since the process has others open already.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker makes a file that was never written differ from one that was written empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class AttachmentSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::test::ensureApplication();
        m_maildir.makeFolder(QString());
        m_client.logon();
    }

    QString out(const char* name) const { return m_out.filePath(QString::fromLatin1(name)); }

    TestMaildir m_maildir;
    // Initialised from m_maildir, so it has to stay declared below it: members are built in order
    // of declaration and destroyed in reverse.
    MaildirClient m_client {m_maildir.settings()};
    // Removed with its contents after each test, so the next one starts with an empty folder.
    QTemporaryDir m_out;
};

TEST_F(AttachmentSave, PartsAreSavedDecoded)
{
    struct Case
    {
        const char* file;
        int index;
        QByteArray content;
    };
    const Case cases[] = {
        {"alternative-attachment.eml", 0, QByteArray("\x89PNG\r\n\x1a\n fake picture")},
        {"alternative-attachment.eml", 1, QByteArray("%PDF-1.4 test document\n")},
        {"signed.eml", 0, QByteArray::fromBase64("MIAGCSqGSIb3DQEHAqCAMIACAQE=")},
        {"calendar.eml", 0, "BEGIN:VCALENDAR\nMETHOD:REQUEST\nBEGIN:VEVENT\nSUMMARY:Meeting\nEND:VEVENT\nEND:VCALENDAR\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " #" + std::to_string(c.index));
        const std::unique_ptr<MailItem> item = m_client.open(m_maildir.add(QString(), DataFile(QString::fromLatin1(c.file))));
        // All rows write to the same file, so a save must replace the old content entirely: the 20
        // bytes from signed.eml follow 23 bytes of the row before, and 3 left over at the end
        // would fail the comparison.
        item->saveAttachment(c.index, out("part.tmp"));
        EXPECT_EQ(ReadAll(out("part.tmp")), c.content);
    }
}

TEST_F(AttachmentSave, AttachedMessageIsSavedAsAMessage)
{
    const std::unique_ptr<MailItem> item = m_client.open(m_maildir.add(QString(), DataFile(QStringLiteral("attached-message.eml"))));
    item->saveAttachment(0, out("attached.tmp"));
    const QByteArray saved = ReadAll(out("attached.tmp"));
    EXPECT_TRUE(saved.contains("Subject: Offer")) << saved.toStdString();
    // The blank line before the text shows that the attached message keeps its own headers apart
    // from its body; the outer message's text must stay out.
    EXPECT_TRUE(saved.contains("\n\nThe offer text.")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("See the offer below"));
}

TEST_F(AttachmentSave, WholeMessageIsTheStoredBytesEvenAfterARename)
{
    const QByteArray stored = DataFile(QStringLiteral("plain.eml"));
    const MailItemRef ref = m_maildir.add(QString(), stored, TestMaildir::Place::New, QString());
    const std::unique_ptr<MailItem> item = m_client.open(ref);
    // The mail program marks it read meanwhile, and another one removes it.
    const QString moved = m_maildir.root() + QStringLiteral("/cur/") + ref.key + QStringLiteral(":2,S");
    ASSERT_TRUE(QFile::rename(ref.path, moved));
    ASSERT_TRUE(QFile::remove(moved));
    // No path leads to the message any more, so the bytes can only come from what the item has
    // held since open(). Reading ref.path again here would fail.
    item->saveMessage(out("whole.tmp"));
    EXPECT_EQ(ReadAll(out("whole.tmp")), stored);
}

TEST_F(AttachmentSave, LargeAttachmentIsStreamedNotHeld)
{
    // Blocks of a multiple of 3 bytes: their base64 texts join without padding.
    QByteArray block(3 << 18, Qt::Uninitialized);
    // 64 blocks of 786,432 bytes make 50,331,648 bytes, the 48 MB of the message below.
    const qsizetype Size = 64 * block.size();
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 7919) >> 3);
    QCryptographicHash expected(QCryptographicHash::Sha256);
    const QString path = m_maildir.makeFolder(QString()) + QStringLiteral("/cur/1700000000.big.test:2,S");
    {
        // Closed at the end of this block, so that everything is flushed to disk before the client
        // opens the message.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("From: a@example.com\nSubject: Big\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nsee attachment\n"
                   "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=big.bin\n"
                   "Content-Transfer-Encoding: base64\n\n");
        for (qsizetype written = 0; written < Size; written += block.size()) {
            expected.addData(block);
            const QByteArray encoded = block.toBase64();
            // The base64 text of a block has 1,048,576 characters: 13,797 lines of 76 and a last
            // one of 4.
            for (qsizetype at = 0; at < encoded.size(); at += 76)
                file.write(encoded.mid(at, 76) + "\n");
        }
        file.write("--b--\n");
    }
    // Created once the message is on disk, so that writing it does not count as growth from
    // reading and saving it.
    zq::test::PeakMemory peak;
    // The file was written straight into cur, so its reference is put together by hand; the key is
    // the file name without the ":2,S" flags.
    const std::unique_ptr<MailItem> item = m_client.open({QString(), QStringLiteral("1700000000.big.test"), path});
    ASSERT_EQ(item->message().attachments.size(), 1u);
    item->saveAttachment(0, out("big.tmp"));
    QFile saved(out("big.tmp"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.size(), Size);
    QCryptographicHash actual(QCryptographicHash::Sha256);
    actual.addData(&saved);
    EXPECT_EQ(actual.result(), expected.result());
    if (peak.measured()) {
        EXPECT_LT(peak.growthMb(), 24) << "the 48 MB attachment is never held whole";
    }
}

TEST_F(AttachmentSave, MessageFileIsClosedWithTheItem)
{
    // A small message is parsed from memory, one over a megabyte from the file.
    const QByteArray small = DataFile(QStringLiteral("plain.eml"));
    // 3 << 19 is 1,572,864 bytes of body, which takes the message past the megabyte.
    const QByteArray large = "From: a@example.com\nSubject: Large\n\n" + QByteArray(3 << 19, 'x') + "\n";
    for (const QByteArray& bytes : {small, large}) {
        SCOPED_TRACE(bytes.size());
        const MailItemRef ref = m_maildir.add(QString(), bytes);
        const int before = OpenDescriptors();
        {
            const std::unique_ptr<MailItem> item = m_client.open(ref);
            EXPECT_EQ(OpenDescriptors(), before + 1) << "the message file stays open while the item lives";
            item->saveMessage(out("whole.tmp"));
            EXPECT_EQ(ReadAll(out("whole.tmp")), bytes);
        }
        // The item went with the inner block, and its descriptor must have gone with it.
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

TEST_F(AttachmentSave, FailedWritesRaiseAndLeaveNothing)
{
    const std::unique_ptr<MailItem> item = m_client.open(m_maildir.add(QString(), DataFile(QStringLiteral("alternative-attachment.eml"))));
    const QString nowhere = m_out.filePath(QStringLiteral("missing/part.tmp"));
    try {
        item->saveAttachment(1, nowhere);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const MailError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Attachment 'Prüfbericht 2024.pdf' of message '"))) << e.what();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("cannot be written to '%1': No such file or directory").arg(nowhere))) << e.what();
    }
    // The message has the attachments 0 and 1, so 2 is the first index past the end.
    EXPECT_THROW(item->saveAttachment(2, out("x.tmp")), MailError);
    EXPECT_THROW(item->saveAttachment(-1, out("x.tmp")), MailError);
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList());
}

} // namespace
} // namespace zq::mailclient::test
