// The Maildir client: running, version, logon, folders in both layouts, the
// last sent message, the unread flag and its renames, references that
// outlive renames, and the factory a test replaces.
#include "platform/mailclient/FakeMailClient.h"
#include "platform/mailclient/MailClientFactory.h"
#include "platform/mailclient/MailError.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zq::mailclient::test {
namespace {

// Runs MaildirClient on Maildirs written to disk, then the factory and the fake client that can
// take its place. The tests build a folder tree, log a client on, act through message references,
// and check both the client's answers and the file names left on disk. Names() and ErrorOf() turn
// folders and errors into plain strings, so that a table row can state what is expected. The order
// of calls matters throughout: reading folders or messages needs a logon first, and logoff ends
// that.
QStringList Names(const std::vector<MailFolder>& folders)
{
    QStringList names;
    for (const MailFolder& folder : folders)
        names.append(folder.id + u'=' + folder.name);
    return names;
}

// Returns the message of a MailError and a fixed text when nothing was thrown, so a missing error
// shows up as a plain text difference. Exceptions of other types pass through and fail the test.
QString ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const MailError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(MaildirClient, RunsWhenTheMailFolderHoldsMaildirs)
{
    TestMaildir plain;
    plain.makeFolder(QString());
    TestMaildir plusPlus;
    plusPlus.makeFolder(QString());
    plusPlus.makeFolder(QStringLiteral(".Sent"));
    plusPlus.makeFolder(QStringLiteral(".Lists.zq"));
    // It has cur/ but neither new/ nor tmp/, so it must not turn up among the expected folders.
    QDir(plusPlus.root()).mkpath(QStringLiteral("not-a-maildir/cur"));
    // The root has no cur/, new/ or tmp/ of its own, so no Inbox entry with an empty id is
    // expected; INBOX is a subfolder like the others.
    TestMaildir nested;
    nested.makeFolder(QStringLiteral("INBOX"));
    nested.makeFolder(QStringLiteral("Sent"));
    nested.makeFolder(QStringLiteral("Archive/2023"));
    TestMaildir empty;

    struct Case
    {
        const char* what;
        QString root;
        // Each entry is "id=name". The root has the empty id, hence "=Inbox". An empty list means
        // that the client does not run and logon() fails.
        QStringList folders;
    };
    // In the dotted layout the id keeps its dots while the name turns the inner ones into slashes:
    // ".Lists.zq" is shown as "Lists/zq". Plain subfolders have the same id and name.
    const Case cases[] = {
        {"a Maildir", plain.root(), {QStringLiteral("=Inbox")}},
        {"Maildir++", plusPlus.root(), {QStringLiteral("=Inbox"), QStringLiteral(".Lists.zq=Lists/zq"), QStringLiteral(".Sent=Sent")}},
        {"plain subfolders", nested.root(),
         {QStringLiteral("Archive/2023=Archive/2023"), QStringLiteral("INBOX=INBOX"), QStringLiteral("Sent=Sent")}},
        {"an empty folder", empty.root(), {}},
        {"a missing folder", empty.root() + QStringLiteral("/missing"), {}},
        {"no setting", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaildirClient client(MailSettings {c.root, QStringLiteral("Sent")});
        EXPECT_EQ(client.version(), QStringLiteral("11.0 (Maildir)"));
        EXPECT_EQ(client.isRunning(), !c.folders.isEmpty());
        // An empty folder, a missing one and an empty setting are reported alike, with the
        // configured path in the text.
        if (c.folders.isEmpty()) {
            EXPECT_EQ(ErrorOf([&] { client.logon(); }), QStringLiteral("Mail folder '%1' not found").arg(c.root));
            EXPECT_FALSE(client.isLoggedOn());
            continue;
        }
        // Building the client does not log it on, so folders() must throw here, just as lastSent()
        // does after logoff() below.
        EXPECT_EQ(ErrorOf([&] { client.folders(); }), QStringLiteral("Not logged on to mail folder '%1'").arg(c.root));
        client.logon();
        EXPECT_TRUE(client.isLoggedOn());
        EXPECT_EQ(Names(client.folders()), c.folders);
        client.logoff();
        EXPECT_FALSE(client.isLoggedOn());
        EXPECT_EQ(ErrorOf([&] { client.lastSent(); }), QStringLiteral("Not logged on to mail folder '%1'").arg(c.root));
    }
}

TEST(MaildirClient, LastSentIsTheNewestByDate)
{
    zq::test::ensureApplication();
    TestMaildir maildir;
    maildir.makeFolder(QString());
    const QDateTime base(QDate(2024, 2, 1), QTime(9, 0), Qt::UTC);
    // Delivered in another order than written; the newest Date wins.
    maildir.add(QStringLiteral(".Sent"), GeneratedMessage(1, base), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000300);
    // Dated 09:09 but delivered first of the three numbered messages. Message 1, dated 09:01, was
    // delivered last, so going by delivery time would pick the wrong one.
    const MailItemRef newest = maildir.add(QStringLiteral(".Sent"), GeneratedMessage(9, base), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000100);
    maildir.add(QStringLiteral(".Sent"), GeneratedMessage(5, base), TestMaildir::Place::New, QString(), 1700000200);
    // Without a Date, the delivery time counts (here: long before).
    maildir.add(QStringLiteral(".Sent"), "From: a@example.com\nSubject: undated\n\nx\n", TestMaildir::Place::Cur, QStringLiteral("S"), 1600000000);
    maildir.makeFolder(QStringLiteral(".Empty"));

    MaildirClient client(maildir.settings(QStringLiteral("Sent")));
    client.logon();
    const std::optional<MailItemRef> last = client.lastSent();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, newest);
    EXPECT_EQ(client.open(*last)->message().subject, QStringLiteral("Message 9"));

    // The sent folder can be set by its shown name, "Sent", or by its id, ".Sent"; both lead to
    // the same message.
    MaildirClient byFolderPath(maildir.settings(QStringLiteral(".Sent")));
    byFolderPath.logon();
    EXPECT_EQ(byFolderPath.lastSent(), newest);

    // A sent folder without messages is no error: the result is just empty.
    MaildirClient empty(maildir.settings(QStringLiteral("Empty")));
    empty.logon();
    EXPECT_FALSE(empty.lastSent().has_value());

    // logon() does not mind a sent folder that does not exist; the error comes when lastSent()
    // needs it.
    MaildirClient missing(maildir.settings(QStringLiteral("Gesendet")));
    missing.logon();
    EXPECT_EQ(ErrorOf([&] { missing.lastSent(); }),
              QStringLiteral("Sent folder 'Gesendet' not found in mail folder '%1'").arg(maildir.root()));
}

TEST(MaildirClient, UnreadFlagIsReadAndSetByOneRename)
{
    struct Case
    {
        TestMaildir::Place place;
        const char* flags;
        bool unread;          // as found
        bool set;             // what is set
        const char* fileAfter;  // relative to the folder; "<key>" stands for the key
    };
    using P = TestMaildir::Place;
    // Only S changes and the other flags stay: FRS without S is FR, and FT with S is FST, since
    // the letters are kept in alphabetical order. Marking as read moves a message from new/ to
    // cur/, but marking as unread does not move it back.
    const Case cases[] = {
        {P::New, "", true, true, "new/<key>"},
        {P::New, "", true, false, "cur/<key>:2,S"},
        {P::Cur, "", true, true, "cur/<key>:2,"},
        {P::Cur, "", true, false, "cur/<key>:2,S"},
        {P::Cur, "S", false, false, "cur/<key>:2,S"},
        {P::Cur, "S", false, true, "cur/<key>:2,"},
        {P::Cur, "FRS", false, true, "cur/<key>:2,FR"},
        {P::Cur, "FT", true, false, "cur/<key>:2,FST"},
        {P::Cur, "RS", false, true, "cur/<key>:2,R"},
    };
    zq::test::ensureApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.place == P::New ? "new/" : "cur/:2,") + c.flags + (c.set ? " -> unread" : " -> read"));
        // A new Maildir for each case, so that files() lists this one message and nothing else.
        TestMaildir maildir;
        const MailItemRef ref = maildir.add(QString(), DataFile(QStringLiteral("plain.eml")), c.place, QString::fromLatin1(c.flags));
        MaildirClient client(maildir.settings());
        client.logon();
        EXPECT_EQ(client.isUnread(ref), c.unread);
        EXPECT_EQ(client.open(ref)->message().unread, c.unread);
        client.setUnread(ref, c.set);
        // Comparing the whole list also shows that the old name is gone and no second copy was
        // left behind.
        EXPECT_EQ(maildir.files(QString()), QStringList {QString::fromLatin1(c.fileAfter).replace(QStringLiteral("<key>"), ref.key)});
        // The reference still finds the message where it went.
        EXPECT_EQ(client.isUnread(ref), c.set);
        EXPECT_EQ(client.open(ref)->message().subject, QStringLiteral("Grüße from Anna"));
        client.setUnread(ref, c.set);
        EXPECT_EQ(maildir.files(QString()).size(), 1) << "setting it again changes nothing";
    }
}

TEST(MaildirClient, ReferencesFollowRenamesByTheMailProgram)
{
    zq::test::ensureApplication();
    TestMaildir maildir;
    const MailItemRef ref = maildir.add(QString(), DataFile(QStringLiteral("plain.eml")), TestMaildir::Place::New, QString());
    MaildirClient client(maildir.settings());
    client.logon();
    // Stands for a mail program that moves the message to cur/ and marks it replied and seen. From
    // here on ref.path names no file, and just the folder and the key still lead to the message.
    const QString elsewhere = maildir.root() + QStringLiteral("/cur/") + ref.key + QStringLiteral(":2,RS");
    ASSERT_TRUE(QFile::rename(ref.path, elsewhere));
    EXPECT_FALSE(client.isUnread(ref));
    client.setUnread(ref, true);
    // S is dropped from the name as found on disk, RS, and the R set by the other program
    // survives.
    EXPECT_EQ(maildir.files(QString()), QStringList {QStringLiteral("cur/") + ref.key + QStringLiteral(":2,R")});
    EXPECT_EQ(client.open(ref)->message().entryId, QStringLiteral("plain-1@example.com"));

    EXPECT_EQ(ErrorOf([&] { client.open({QStringLiteral(".Nowhere"), ref.key, QString()}); }),
              QStringLiteral("Folder '.Nowhere' not found in mail folder '%1'").arg(maildir.root()));
}

TEST(MailClientFactory, MakesTheMaildirClientUnlessATestReplacesIt)
{
    // The folder need not exist, because creating a client and asking for its version does not log
    // on.
    const MailSettings settings {QStringLiteral("/nowhere"), QStringLiteral("Sent")};
    EXPECT_EQ(CreateMailClient(settings)->version(), QStringLiteral("11.0 (Maildir)"));
    EXPECT_FALSE(CreateMailClient(settings)->isRunning());
    {
        auto store = std::make_shared<FakeMailStore>();
        store->version = QStringLiteral("12.0.1");
        // The replacement lasts as long as this object, so it needs a name and a block of its own:
        // an unnamed temporary would end at once. After the block the Maildir client is back.
        const ScopedMailClientFactory fake(store->factory());
        EXPECT_EQ(CreateMailClient(settings)->version(), QStringLiteral("12.0.1"));
        ASSERT_EQ(store->settingsSeen.size(), 1u);
        EXPECT_EQ(store->settingsSeen[0], settings);
    }
    EXPECT_EQ(CreateMailClient(settings)->version(), QStringLiteral("11.0 (Maildir)"));
}

TEST(FakeMailClient, ServesItsStoreAndNotesTheCalls)
{
    auto store = std::make_shared<FakeMailStore>();
    // Adding gives the ids fake-1, fake-2 and fake-3 in this order, and the list of calls at the
    // end relies on them.
    FakeMail contact = FakeMail::Note(QStringLiteral("Card"));
    contact.message.messageClass = QStringLiteral("IPM.Contact");
    const MailItemRef first = store->add(contact);
    FakeMail broken = FakeMail::Note(QStringLiteral("Broken"));
    broken.openError = QStringLiteral("cannot be read");
    const MailItemRef second = store->add(broken);
    FakeMail withFile = FakeMail::Note(QStringLiteral("Files"));
    // Descriptions and contents are two lists matched by index: entry 0 of attachmentContents
    // holds the bytes of a.txt.
    withFile.message.attachments = {{QStringLiteral("a.txt"), QStringLiteral("text/plain")}};
    withFile.attachmentContents = {"attached"};
    const MailItemRef third = store->add(withFile, QStringLiteral("Sent"));
    store->selection = {first, second};
    store->lastSent = third;
    const ScopedMailClientFactory fake(store->factory());

    const std::unique_ptr<MailClient> client = CreateMailClient(MailSettings());
    // The selection logs on as the picker does: not where the folder is missing.
    store->running = false;
    // The failed attempt is noted in the store as well, as "selection" and "logon".
    EXPECT_THROW(client->selection(nullptr), MailError);
    EXPECT_FALSE(client->isLoggedOn());
    store->running = true;
    EXPECT_EQ(client->selection(nullptr), (std::vector<MailItemRef> {first, second}));
    EXPECT_TRUE(client->isLoggedOn());
    EXPECT_EQ(client->open(first)->message().messageClass, QStringLiteral("IPM.Contact"));
    EXPECT_EQ(ErrorOf([&] { client->open(second); }), QStringLiteral("cannot be read"));
    QTemporaryDir dir;
    const std::unique_ptr<MailItem> item = client->open(*client->lastSent());
    // The first argument is the index in the attachment list and the second the full path of the
    // file to write, not a folder.
    item->saveAttachment(0, dir.filePath(QStringLiteral("a")));
    item->saveMessage(dir.filePath(QStringLiteral("m")));
    QFile saved(dir.filePath(QStringLiteral("a")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("attached"));
    EXPECT_FALSE(client->isUnread(third));
    client->setUnread(third, true);
    // Asked of the store and not of the client, which shows that the change reached the shared
    // data.
    EXPECT_TRUE(store->isUnread(third));
    // The last call noted. The list below has no entry for isRunning(), isLoggedOn(), isUnread()
    // or the two saves; the 1 after "setUnread fake-3" stands for true.
    client->logoff();
    // The first selection tried the logon on a folder that was not there.
    EXPECT_EQ(store->calls, QStringList({QStringLiteral("selection"), QStringLiteral("logon"), QStringLiteral("selection"),
                                         QStringLiteral("logon"), QStringLiteral("open fake-1"), QStringLiteral("open fake-2"), QStringLiteral("lastSent"),
                                         QStringLiteral("open fake-3"), QStringLiteral("setUnread fake-3 1"), QStringLiteral("logoff")}));
    store->running = false;
    // A second client on the same store. It is made after the calls were compared, so what it does
    // cannot upset that list.
    const std::unique_ptr<MailClient> stopped = CreateMailClient(MailSettings());
    EXPECT_FALSE(stopped->isRunning());
    EXPECT_THROW(stopped->logon(), MailError);
}

} // namespace
} // namespace zq::mailclient::test
