// Storing a message on the module test host: the store of the test's copy of
// the logic library runs against the host's services and scratch database
// (as the loaded module's copy does), with match lists built by the real
// finders. The note, its links and documents are one transaction: a refused
// attachment leaves no row of the message behind, and the same message can
// be stored once the attachment is skipped.
#include "MailHostSupport.h"

#include "modules/mail/MailMatches.h"
#include "modules/mail/MailModule.h"
#include "modules/mail/MailStore.h"

#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/FileHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace zq::mailtest;
using zq::mail::s_MailAddressMatch;
using zq::mail::s_MailAttachment;
using zq::mail::s_MailFileMatch;
using zq::mail::s_MailMessage;
using zq::mail::s_MailRecipient;

// These are registration IDs, as the link table holds them. NOTE.FROM holds the account's row ID
// instead, which the tests get from AccountID(); mixing the two would compare unrelated numbers.
constexpr std::int64_t Anna = 77001, Bert = 77002, Carl = 77003;
constexpr std::int64_t English = 1021;
constexpr int NoteManagerView = 37501;

// Runs a query that yields a single number, be it a count or a column of one row. No value reads
// as 0, because std::stoll throws on an empty string.
std::int64_t Count(zq::test::ModuleTestHost& host, const std::string& sql)
{
    const std::string value = host.Scratch().attach().queryValue(sql);
    return std::stoll(value.empty() ? "0" : value);
}

// A snapshot of the tables a stored message adds rows to, taken before and after an attempt to
// prove a rollback. It compares counts and not contents, so it shows rows left behind but not rows
// that were changed.
struct Rows {
    std::int64_t notes, files, links, registrations;
    bool operator==(const Rows&) const = default;
};

Rows CountRows(zq::test::ModuleTestHost& host)
{
    // The order must follow the members of Rows, which are filled by position and all have the
    // same type, so a swap would compile.
    return {Count(host, "SELECT COUNT(*) FROM NOTE"), Count(host, "SELECT COUNT(*) FROM JFILE3"),
            Count(host, "SELECT COUNT(*) FROM OBJECT_RELATION2"), Count(host, "SELECT COUNT(*) FROM REGISTRATION")};
}

// The links of the note as "index:target" in the order written.
std::vector<std::string> LinksOf(zq::test::ModuleTestHost& host, std::int64_t rID)
{
    // The database joins both numbers into the form Link() builds, so the tests compare plain
    // strings such as "10304:77001". The sort by ID matters: tests rely on the position of a link
    // to tell which recipient or attachment it came from.
    return host.Scratch().attach().queryColumn("SELECT REL_INDEX || ':' || LINK_REG_ID FROM OBJECT_RELATION2 WHERE REG_ID = "
                                               + std::to_string(rID) + " ORDER BY ID");
}

std::string Link(std::int64_t index, std::int64_t target)
{
    return std::to_string(index) + ":" + std::to_string(target);
}

// Each test gets its own host, temporary folder and match lists. The lists are members so that a
// test can change the flags between BuildMatches and StoreMailMessage, which is where the user's
// choices come in, and can pass the same lists to a second attempt.
class MailStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The assertion keeps the test body from running without a started host; the accounts
        // below need its database.
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        ASSERT_TRUE(temp.isValid());
        // The test's copy of the module state, on the host's services.
        zq::mail::State() = {};
        // The module state outlives a single test, so it is emptied first and then pointed at this
        // host. The pointers have to be in place before Connected() is called, and those of an
        // earlier host would no longer be valid.
        zq::mail::State().services = host.Services();
        zq::mail::State().facade = &host.Facade();
        zq::mail::ModuleLog().SetOutput(host.Services()->GetLog(), nullptr, CAppLog::DefaultCapacity);
        zq::mail::Connected();
        // Each account has its address in another column, so that finding Bert or Carl shows the
        // search does not end at CONTACT_MAIL.
        AddAccount(host, Anna, "Anna Account", "CONTACT_MAIL", "anna@example.com");
        AddAccount(host, Bert, "Bert Account", "CONTACT_MAIL2", "bert@example.org");
        AddAccount(host, Carl, "Carl Account", "CONTACT_MAIL3", "carl@example.net");
    }

    // Runs before the fixture's members are destroyed, so the module state lets go while the host
    // still exists.
    void TearDown() override { zq::mail::Unloading(); }

    // Writes the bytes into the test's folder and returns the path. The file is closed on return,
    // so its full content is there for the store to read, and a second call with the same name
    // replaces it.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A message without attachments or a parent; the tests add what they need. The entry ID is the
    // same on each call, so a test that wants another one has to change it itself.
    static s_MailMessage Message(std::vector<s_MailRecipient> recipients)
    {
        s_MailMessage m;
        m.subject = QStringLiteral("Quarterly figures");
        m.body = QStringLiteral("Dear all,\r\nthe figures are attached.");
        m.date = CTimestamp(2026, 3, 14, 9, 30, 0);
        m.entryID = QStringLiteral("inbox/cur/1700000000.M1P1.host:2,S");
        m.recipients = std::move(recipients);
        return m;
    }

    // Stores with the matches just as the finders produced them. A test that plays the user's
    // choices calls the two steps itself, since calling BuildMatches here again would work on the
    // lists it has changed. An empty result means nothing was stored.
    std::optional<std::int64_t> Store(const s_MailMessage& m)
    {
        zq::mail::BuildMatches(m, addresses, files);
        return zq::mail::StoreMailMessage(m, addresses, files, English);
    }

    // Returns a reference into the list, so a flag set on it reaches the next StoreMailMessage.
    // For an unknown name the test is marked failed and a static dummy is returned, which keeps
    // the reference valid while the test runs on.
    s_MailFileMatch& FileMatch(const QString& name)
    {
        for (s_MailFileMatch& f : files)
            if (f.name == name)
                return f;
        ADD_FAILURE() << "no match for " << name.toStdString();
        static s_MailFileMatch none;
        return none;
    }

    s_Note NoteOf(std::int64_t rID)
    {
        s_Note note;
        // The table reads by row ID, so the registration ID is converted first. If the row cannot
        // be read the test is marked failed and the note comes back with its default values.
        EXPECT_TRUE(host.Table<CDAOTabNote>(103)->GetElement(host.Database(), host.Facade().rID2ID(rID, false), note));
        return note;
    }

    zq::test::ModuleTestHost host {MailHost()};
    QTemporaryDir temp;
    zq::mail::MailAddressMatches addresses;
    std::vector<s_MailFileMatch> files;
};

TEST_F(MailStore, ASenderOnlyMessageIsStoredWithoutTheQuestion)
{
    // The sender is written in capitals while the account has small letters, so the match has to
    // ignore case. The other address belongs to no account: the sender alone must be enough to
    // keep the question away.
    const s_MailMessage m = Message({{QStringLiteral("Nobody"), QStringLiteral("nobody@example.com"), zq::mail::RecipientTo},
                                     {QStringLiteral("Anna"), QStringLiteral("ANNA@example.com"), zq::mail::RecipientFrom}});
    const auto rID = Store(m);
    ASSERT_TRUE(rID.has_value());
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();

    const s_Note note = NoteOf(*rID);
    EXPECT_EQ(note.FROM, AccountID(Anna)) << "FROM holds the account's row ID";
    EXPECT_EQ(note.SUBJECT, m.subject);
    EXPECT_EQ(note.TEXT, m.body);
    EXPECT_EQ(note.PR_ENTRYID, m.entryID);
    EXPECT_EQ(note.DATE, m.date);
    // A note is registered with OTYPE 2, while the documents stored from attachments get 1.
    EXPECT_EQ(Count(host, "SELECT OTYPE FROM REGISTRATION WHERE ID = " + std::to_string(*rID)), 2);
    EXPECT_EQ(Count(host, "SELECT DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = " + std::to_string(*rID)), English);
    EXPECT_TRUE(LinksOf(host, *rID).empty()) << "the sender is no link";
    s_IDPair old;
    EXPECT_EQ(CallFindOldMessage(m.entryID, &old), 1);
    EXPECT_EQ(old.second, *rID) << "the loaded module finds the stored message";
}

TEST_F(MailStore, NothingToLinkAsksFirst)
{
    struct Case {
        int answer;
        bool stored;
    };
    // Cancel comes first, so the second round also shows that the very same message can still be
    // stored after it was turned down.
    for (const Case c : {Case {IDCANCEL, false}, Case {IDOK, true}}) {
        SCOPED_TRACE(c.answer);
        host.Answers().Clear();
        host.Answers().SetAnswer(c.answer);
        const Rows before = CountRows(host);
        // Neither entry leads to an account: the first address is unknown, and the second
        // recipient has no address at all.
        s_MailMessage m = Message({{QStringLiteral("Nobody"), QStringLiteral("nobody@example.com"), zq::mail::RecipientFrom},
                                   {QStringLiteral("Dora"), QString(), zq::mail::RecipientTo}});
        // An attachment marked to store does not count as something to link, so the question must
        // come in spite of it.
        m.attachments = {{QStringLiteral("figures.txt"), File(QStringLiteral("figures.tmp"), "the figures")}};
        const auto rID = Store(m);
        EXPECT_EQ(host.Answers().Count(), 1);
        EXPECT_EQ(host.Answers().LastText(),
                  QStringLiteral("No parents selected. Continue ?\r\n\r\nThe message is then stored as a note linked to no "
                                 "account or record, without a sender; the attachments marked to store are kept "
                                 "with the note."));
        EXPECT_EQ(rID.has_value(), c.stored);
        if (!c.stored) {
            EXPECT_EQ(CountRows(host), before) << "Cancel writes nothing";
            continue;
        }
        EXPECT_EQ(NoteOf(*rID).FROM, 0);
        // As the question says: linked to nothing, its attachment kept with it.
        const std::string note = std::to_string(*rID);
        // The one link expected is the note's link to its own document; the query below proves the
        // target by joining the document table.
        ASSERT_EQ(LinksOf(host, *rID).size(), 1u);
        EXPECT_EQ(Count(host, "SELECT COUNT(*) FROM OBJECT_RELATION2 l JOIN JFILE3 f ON f.REG_ID = l.LINK_REG_ID WHERE "
                              "l.REL_INDEX = 10301 AND f.NAME = 'figures.txt' AND l.REG_ID = " + note),
                  1);
        // The opposite direction: no other record may point at the note either.
        EXPECT_EQ(Count(host, "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + note), 0);
    }
}

TEST_F(MailStore, RecipientsAndTheParentAreLinkedByTheUsersChoices)
{
    s_MailMessage m = Message({
        {QStringLiteral("Bert"), QStringLiteral("bert@example.org"), zq::mail::RecipientFrom},
        {QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientTo},
        {QStringLiteral("Anna B."), QStringLiteral("Anna@Example.com"), zq::mail::RecipientCc},
        {QStringLiteral("Carl"), QStringLiteral("carl@example.net"), zq::mail::RecipientBcc},
        {QStringLiteral("Dora"), QStringLiteral("dora@example.com"), zq::mail::RecipientTo},
    });
    // Carl is also a recipient that gets skipped below, so a link to him can only come from the
    // parent and must carry 10301 instead of 10304.
    m.parent = Carl;
    zq::mail::BuildMatches(m, addresses, files);
    ASSERT_EQ(addresses.size(), 4u) << "Anna's two entries share one match";
    // Skipping adds a flag to an account that was found, while choosing replaces the flags
    // altogether, because there was no account to begin with. The chosen account needs both of its
    // IDs: the row ID as used in FROM and the registration ID as used in links.
    for (s_MailAddressMatch& a : addresses) {
        if (a.text == QStringLiteral("carl@example.net"))
            a.flags |= zq::mail::MatchSkip;  // the user skips a found account
        if (a.text == QStringLiteral("dora@example.com")) {
            // ...and chooses one for an address nobody has.
            a.flags = zq::mail::MatchChosen;
            a.chosenID = AccountID(Bert);
            a.chosenRID = Bert;
        }
    }
    const auto rID = zq::mail::StoreMailMessage(m, addresses, files, English);
    ASSERT_TRUE(rID.has_value());
    EXPECT_EQ(host.Answers().Count(), 0);
    EXPECT_EQ(NoteOf(*rID).FROM, AccountID(Bert));
    // Links follow the recipients, not the matches: Anna's To and Cc entries share one match but
    // give two links. Carl's entry is skipped, and Dora's becomes the link to Bert, who gets none
    // for being the sender. The parent comes last.
    EXPECT_EQ(LinksOf(host, *rID), (std::vector<std::string> {Link(10304, Anna), Link(10304, Anna), Link(10304, Bert),
                                                               Link(10301, Carl)}));
}

TEST_F(MailStore, AttachmentsMarkedToStoreBecomeLinkedDocumentsWithSafeNames)
{
    s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientFrom}});
    const QByteArray report(70000, 'r');
    // The first name has characters not allowed in a file name, the third a letter the column
    // cannot hold; both kinds become an underscore, as in "Report_ Q1_.pdf" and "Angebot
    // _mega.txt".
    m.attachments = {
        {QStringLiteral("Report: Q1*.pdf"), File(QStringLiteral("a.tmp"), report)},
        {QStringLiteral("Skipped.txt"), File(QStringLiteral("b.tmp"), "not stored")},
        {QStringLiteral("Angebot \u03A9mega.txt"), File(QStringLiteral("c.tmp"), "offer")},
        {QStringLiteral("Mail (Quarterly figures).eml"), File(QStringLiteral("d.tmp"), "From: anna@example.com\r\n\r\nbody")},
    };
    zq::mail::BuildMatches(m, addresses, files);
    // Every attachment starts marked to store; the user skips one.
    for (const s_MailFileMatch& f : files)
        EXPECT_EQ(f.flags & zq::mail::MatchSkip, 0) << f.name.toStdString();
    FileMatch(QStringLiteral("Skipped.txt")).flags |= zq::mail::MatchSkip;
    const auto rID = zq::mail::StoreMailMessage(m, addresses, files, English);
    ASSERT_TRUE(rID.has_value()) << host.Answers().LastText().toStdString();

    struct Expected {
        const char* name;
        int attachment;
    };
    // The number is the index into m.attachments. It jumps from 0 to 2 because the attachment at 1
    // is skipped, and the order is that of the links.
    const Expected expected[] = {{"Report_ Q1_.pdf", 0}, {"Angebot _mega.txt", 2}, {"Mail (Quarterly figures).eml", 3}};
    const auto links = LinksOf(host, *rID);
    // Has to stop the test on a mismatch, as the loop uses the same index for both lists.
    ASSERT_EQ(links.size(), std::size(expected));
    auto* documents = host.Table<CDAOTabFile3>(101);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        // Takes the target behind the colon, so "10301:500" would give 500. Building the link
        // again from it then checks that the index in front is 10301.
        const std::int64_t docRID = std::stoll(links[i].substr(links[i].find(':') + 1));
        EXPECT_EQ(links[i], Link(10301, docRID));
        s_File3 row;
        ASSERT_TRUE(documents->GetElement(host.Database(), host.Facade().rID2ID(docRID, false), row));
        const QString path = m.attachments[expected[i].attachment].path;
        EXPECT_EQ(row.NAME, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(row.CRC, QString::number(GetFileCRC32(path)));
        EXPECT_EQ(row.SIZE, QFile(path).size());
        EXPECT_EQ(documents->FindByCRC(host.Database(), path), row.ID) << "content stored";
        // One query checks two columns: OTYPE 1 and language 1021 give 1 * 10000 + 1021 = 11021.
        // The language stays below 10000, so the two cannot run into each other.
        EXPECT_EQ(Count(host, "SELECT OTYPE * 10000 + DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = " + std::to_string(docRID)),
                  10000 + English)
            << "a file in the note's language";
    }
}

TEST_F(MailStore, ARefusedAttachmentRollsTheWholeMessageBack)
{
    struct Case {
        const char* what;
        QString name;
        // A function and not a path, so that the file is written only when its own case runs.
        std::function<QString()> path;  // the failing attachment's file
        std::string option, value;      // an option changed for the case
        QString message;                // part of what the user is told
        // Needed where the failure does not depend on the file: without the ratio the first
        // document is refused already, so the message names first.txt and not the attachment of
        // the case.
        QString blamed;                 // the attachment named, when not this one
    };
    const QString gone = temp.filePath(QStringLiteral("gone.tmp"));
    const QString separator = QStringLiteral("path separator or a control character");
    // The limit itself is already too much: with BINARYDATA_MAXSIZE at 4096 a file of 4096 bytes
    // is refused, so a document has to be smaller than the option says.
    const Case cases[] = {
        {"at the size limit", QStringLiteral("big.bin"), [this] { return File(QStringLiteral("big.tmp"), QByteArray(4096, 'b')); },
         "BINARYDATA_MAXSIZE", "4096", QStringLiteral("File is too large. Maximum size is 4096 bytes"), {}},
        {"over the size limit", QStringLiteral("bigger.bin"), [this] { return File(QStringLiteral("bigger.tmp"), QByteArray(5000, 'b')); },
         "BINARYDATA_MAXSIZE", "4096", QStringLiteral("File is too large"), {}},
        {"vanished", QStringLiteral("gone.pdf"), [&] { return gone; }, "", "", QStringLiteral("File status error"), {}},
        {"never saved", QStringLiteral("unsaved.pdf"), [] { return QString(); }, "", "",
         QStringLiteral("not saved into the temporary folder"), {}},
        {"a folder", QStringLiteral("folder.pdf"), [this] { return temp.path(); }, "", "", QStringLiteral("File status error"), {}},
        {"path separator", QStringLiteral("../../etc/passwd"), [this] { return File(QStringLiteral("p.tmp"), "x"); }, "", "",
         separator, {}},
        {"backslash", QStringLiteral("..\\evil.exe"), [this] { return File(QStringLiteral("q.tmp"), "x"); }, "", "", separator, {}},
        {"control character", QStringLiteral("bell\x07.txt"), [this] { return File(QStringLiteral("r.tmp"), "x"); }, "", "",
         separator, {}},
        {"no compression ratio", QStringLiteral("ratio.txt"), [this] { return File(QStringLiteral("s.tmp"), "x"); },
         "DEFAULT_COMPRESS_RATIO", "", QStringLiteral("DEFAULT_COMPRESS_RATIO"), QStringLiteral("first.txt")},
    };
    // With a recipient and a parent to link, the message has more to undo than its documents.
    s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientTo}});
    m.parent = Bert;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Answers().Clear();
        addresses.clear();
        files.clear();
        if (!c.option.empty())
            SetOption(host, c.option, c.value);
        // A document stored first, then the refused one.
        m.attachments = {{QStringLiteral("first.txt"), File(QStringLiteral("first.tmp"), "stored first")},
                         {c.name, c.path()}};
        zq::mail::BuildMatches(m, addresses, files);
        // Marks both files to store whatever BuildMatches decided, so that the bad one really
        // reaches the store.
        for (s_MailFileMatch& f : files)
            f.flags &= ~zq::mail::MatchSkip;
        // Taken after the option was set and the matches were built, so that a difference can only
        // come from the store itself.
        const Rows before = CountRows(host);

        EXPECT_FALSE(zq::mail::StoreMailMessage(m, addresses, files, English).has_value());
        EXPECT_EQ(CountRows(host), before) << "no note, link, document or registration stays";
        // Exactly one message per refusal; the text checked below is the last one shown, which is
        // only conclusive if there is no other.
        ASSERT_EQ(host.Answers().Count(), 1);
        const QString told = host.Answers().LastText();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Attachment '%1': ").arg(c.blamed.isEmpty() ? c.name : c.blamed))) << told.toStdString();
        EXPECT_TRUE(told.contains(c.message)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("Nothing of this message was stored."))) << told.toStdString();
        EXPECT_TRUE(host.Logged(told));

        // The user skips the attachment and imports the same message again.
        FileMatch(c.name).flags |= zq::mail::MatchSkip;
        const auto rID = zq::mail::StoreMailMessage(m, addresses, files, English);
        // The option is still empty, so skipping the second file does not help: the first one
        // needs the ratio too. Only with both skipped is the note stored, with its links and no
        // document.
        if (c.option == "DEFAULT_COMPRESS_RATIO") {
            EXPECT_FALSE(rID.has_value()) << "no document can be stored without the ratio";
            FileMatch(QStringLiteral("first.txt")).flags |= zq::mail::MatchSkip;
            ASSERT_TRUE(zq::mail::StoreMailMessage(m, addresses, files, English).has_value());
        } else {
            ASSERT_TRUE(rID.has_value()) << host.Answers().LastText().toStdString();
            // 10304 to Anna, 10301 to Bert as the parent and 10301 to the document of first.txt.
            EXPECT_EQ(LinksOf(host, *rID).size(), 3u) << "Anna, the parent and the first document";
        }
        // Counted from before the first attempt, so one note in total also shows that none of the
        // refused attempts left one.
        EXPECT_EQ(Count(host, "SELECT COUNT(*) FROM NOTE") - before.notes, 1);
        // All cases share one database, so a changed option has to be put back or it would decide
        // the cases that follow.
        if (!c.option.empty())
            SetOption(host, c.option, c.option == "BINARYDATA_MAXSIZE" ? "104857600" : "6");
    }
}

TEST_F(MailStore, ContentThatCannotBeTransferredRollsTheWholeMessageBack)
{
    // The database refuses the content of one document, after its row was
    // written: the document must not stay empty, nor the note without it.
    host.Execute("CREATE EXCEPTION MAILTEST_NO_CONTENT 'the content is refused'");
    // Firing on update lets the document's row be inserted and fails only when its content is
    // filled in. The name in the condition lets first.txt through, so there is a finished document
    // to take back as well.
    host.Execute("CREATE TRIGGER MAILTEST_NO_CONTENT FOR JFILE3 BEFORE UPDATE AS BEGIN "
                 "IF (NEW.DATA IS NOT NULL AND NEW.NAME = 'refused.pdf') THEN EXCEPTION MAILTEST_NO_CONTENT; END");
    s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientTo}});
    m.attachments = {{QStringLiteral("first.txt"), File(QStringLiteral("first.tmp"), "stored first")},
                     {QStringLiteral("refused.pdf"), File(QStringLiteral("refused.tmp"), QByteArray(3000, 'x'))}};
    zq::mail::BuildMatches(m, addresses, files);
    for (s_MailFileMatch& f : files)
        f.flags &= ~zq::mail::MatchSkip;
    const Rows before = CountRows(host);
    EXPECT_FALSE(zq::mail::StoreMailMessage(m, addresses, files, English).has_value());
    EXPECT_EQ(CountRows(host), before);
    const QString told = host.Answers().LastText();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Attachment 'refused.pdf': The content of"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("was not stored"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Nothing of this message was stored."))) << told.toStdString();
}

TEST_F(MailStore, AParentThatCannotBeFiledUnderRollsBack)
{
    // Anna's account can be linked, so the missing parent is the only reason for the refusal, and
    // the note must go although it has a recipient.
    s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientTo}});
    m.parent = 123456789;  // no such record
    const Rows before = CountRows(host);
    EXPECT_FALSE(Store(m).has_value());
    EXPECT_EQ(CountRows(host), before);
    EXPECT_EQ(host.Answers().LastText(),
              QStringLiteral("The record the import started from no longer exists.\r\nNothing of this message was stored."));
}

TEST_F(MailStore, PlainColumnsGetReplacementsAndTheBodyKeepsItsCharacters)
{
    struct Case {
        QString given, subject, fileName;
    };
    // Characters the column cannot hold become "?" in a subject and "_" in a file name: six
    // Cyrillic letters give six of them. The emoji takes two UTF-16 units but gets one
    // replacement. Characters such as ":" and "*" are replaced in file names only, and only the
    // subject is cut to 255.
    const Case cases[] = {
        {QStringLiteral("Gr\u00FC\u00DFe \u20AC 5"), QStringLiteral("Gr\u00FC\u00DFe \u20AC 5"), QStringLiteral("Gr\u00FC\u00DFe \u20AC 5")},
        {QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442"), QStringLiteral("??????"), QStringLiteral("______")},
        {QStringLiteral("Smile \U0001F600.png"), QStringLiteral("Smile ?.png"), QStringLiteral("Smile _.png")},
        {QStringLiteral("a:b*c?.txt"), QStringLiteral("a:b*c?.txt"), QStringLiteral("a_b_c_.txt")},
        {QStringLiteral("plain.txt"), QStringLiteral("plain.txt"), QStringLiteral("plain.txt")},
        {QString(300, u's'), QString(255, u's'), QString(300, u's')},  // SUBJECT holds 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(zq::mail::StorableSubject(c.given), c.subject);
        EXPECT_EQ(zq::mail::StorableFileName(c.given), c.fileName);
    }
    // The limit is inclusive: a body of exactly NoteTextCharacters still fits, one more does not.
    EXPECT_FALSE(zq::mail::BodyTooLongForNote(QString(zq::mail::NoteTextCharacters, u'x')));
    EXPECT_TRUE(zq::mail::BodyTooLongForNote(QString(zq::mail::NoteTextCharacters + 1, u'x')));

    s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientFrom}});
    // Five Cyrillic letters and " Q1" make 8 characters, and the dots bring it to 308. After the
    // cut to 255 there are 255 - 8 = 247 dots left, which also shows that a replacement does not
    // change the length.
    m.subject = QStringLiteral("\u041E\u0442\u0447\u0451\u0442 Q1") + QString(300, u'.');
    m.body = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600\r\n");
    const auto rID = Store(m);
    ASSERT_TRUE(rID.has_value()) << host.Answers().LastText().toStdString();
    EXPECT_EQ(NoteOf(*rID).SUBJECT, QStringLiteral("????? Q1") + QString(255 - 8, u'.'));
    // Unlike the subject, the body comes back unchanged, with its Cyrillic letters, emoji and line
    // break.
    EXPECT_EQ(NoteOf(*rID).TEXT, m.body);
}

TEST_F(MailStore, ABodyLongerThanTheNoteIsStoredCutToWhatTheColumnHolds)
{
    struct Case {
        QString body;
        QString stored;
    };
    const qsizetype n = zq::mail::NoteTextCharacters;
    const QString full = QString(n, u'a');
    // The emoji is a surrogate pair, so the last body has n - 1 + 2 = n + 1 units. A cut at n
    // would keep the first half of the pair; the cut has to move back to n - 1 and drop the whole
    // character.
    const Case cases[] = {
        {full, full},
        {full + QStringLiteral("b"), full},
        // A cut never leaves half of a character.
        {QString(n - 1, u'a') + QStringLiteral("\U0001F600"), QString(n - 1, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.size());
        s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientFrom}});
        m.entryID += QString::number(c.body.size());
        m.body = c.body;
        const auto rID = Store(m);
        ASSERT_TRUE(rID.has_value()) << host.Answers().LastText().toStdString();
        EXPECT_EQ(NoteOf(*rID).TEXT, c.stored);
    }
}

// The module test host has no main frame, so its slot 12 answers 0; the
// program's answers the active MDI child's view (the host's own tests prove
// that). Here slot 12 stands in for that answer; slot 30 and the note
// manager are the real ones.
int NoteManagerIsActive() { return NoteManagerView; }

TEST_F(MailStore, TheStoredNoteIsShownInTheActiveView)
{
    // The view must be open before the store runs, as the new note is to be selected in it.
    QWidget* manager = host.OpenView(NoteManagerView);
    ASSERT_NE(manager, nullptr);
    s_DynServices* services = host.Services();
    int (*const hostAnswer)() = services->GetActiveViewID;
    // The inactive round goes first: the selection made by the active round would otherwise still
    // be there when an empty one is expected.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active);
        // The store calls this same table of services, so replacing the entry changes what it sees
        // as the active view.
        services->GetActiveViewID = active ? &NoteManagerIsActive : hostAnswer;
        s_MailMessage m = Message({{QStringLiteral("Anna"), QStringLiteral("anna@example.com"), zq::mail::RecipientTo}});
        m.entryID += active ? QStringLiteral("a") : QStringLiteral("b");
        const auto rID = Store(m);
        // Put back before the assertion, which leaves the test at once on failure and would
        // otherwise leave the replacement in the host's table.
        services->GetActiveViewID = hostAnswer;
        ASSERT_TRUE(rID.has_value());
        s_DynViewState state {};
        ZqIDList selected;
        services->QueryView(NoteManagerView, &state, &selected);
        // 103 is the table NoteOf() reads the notes from.
        EXPECT_EQ(state.table, 103);
        EXPECT_EQ(selected, active ? ZqIDList {*rID} : ZqIDList {}) << "the new note is the manager's current row";
        EXPECT_EQ(host.Answers().Count(), 0);
    }
}

} // namespace
