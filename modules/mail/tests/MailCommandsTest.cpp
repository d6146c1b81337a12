// The commands on the module test host: the mail folder missing, a version
// not served, the parent by the place a command came from, the unread sync
// over a real Maildir marked in the picker, Cancel in its progress, and the
// private folder of an import removed when the command ends.
#include "MailHostSupport.h"

#include "host/HostContext.h"
#include "modules/mail/MailSession.h"
#include "core/CIniFile.h"
#include "platform/mailclient/FakeMailClient.h"
#include "platform/mailclient/MaildirClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/CRecordFormView.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace zq::mailtest;
using zq::mailclient::FakeMail;
using zq::mailclient::FakeMailStore;
using zq::mailclient::MailItemRef;
using zq::mailclient::ScopedMailClientFactory;
using zq::mailclient::test::GeneratedMessage;
using zq::mailclient::test::TestMaildir;

constexpr int ImportSelection = 35501, ImportLastSent = 35502, Sync = 35505;
constexpr int NoteManager = 37501, RelatedNotes = 37516;
constexpr std::int64_t Anna = 78001;

int RunFunction(zq::test::ModuleTestHost& host, QWidget* target, int function, int place, int view)
{
    return host.Services()->ExecuteFunction(target, function, place, view);
}

// The mail folder kept in the layout file.
QString MailRootInLayout(zq::test::ModuleTestHost& host)
{
    QString root;
    CIniFile(host.GuiIni()).GetString(QString::fromUtf16(zq::mail::MailRootKey), root, QString::fromUtf16(zq::mail::MailSettingsSection));
    return root;
}

// Marks every row of the picker and presses OK.
void AcceptAllInPicker()
{
    zq::test::whenModal([](QDialog* dialog) {
        auto* view = dialog->findChild<QTableView*>(QStringLiteral("messages"));
        ASSERT_NE(view, nullptr);
        view->selectAll();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

class MailCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        m_maildir.makeFolder(QString());
        UseMailFolder(host, m_maildir.settings());
    }

    void UseFake()
    {
        store = std::make_shared<FakeMailStore>();
        fake = std::make_unique<ScopedMailClientFactory>(store->factory());
    }

    zq::test::ModuleTestHost host {MailHost()};
    TestMaildir m_maildir;
    std::shared_ptr<FakeMailStore> store;
    std::unique_ptr<ScopedMailClientFactory> fake;
};

TEST_F(MailCommands, AMissingMailFolderOrAnotherVersionEndsTheCommand)
{
    TestMaildir other;
    const QString missing = other.root() + QStringLiteral("/gone");
    UseMailFolder(host, {missing, QStringLiteral("Sent")});
    // The last sent message is read at once: without a folder there is none.
    EXPECT_EQ(RunFunction(host, nullptr, ImportLastSent, DYNPLACE_MENU, 0), 1);
    EXPECT_EQ(host.Answers().LastText(),
              QStringLiteral("Mail folder '%1' not found. Choose it in the picker of \"Import selection\".").arg(missing));
    EXPECT_EQ(host.Services()->GetViewWindow(NoteManager), nullptr) << "stopped before the parent is decided";

    UseFake();
    for (const char* version : {"9.0", "12.0", "1", ""}) {
        SCOPED_TRACE(version);
        store->version = QString::fromLatin1(version);
        host.Answers().Clear();
        RunFunction(host, nullptr, ImportSelection, DYNPLACE_MENU, 0);
        EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Unsupported mail folder version: ") + store->version);
    }
    EXPECT_FALSE(store->calls.contains(QStringLiteral("logon")));
}

// A new user has no mail folder: the commands that open the picker open it
// all the same, and the folder chosen there is read and kept.
TEST_F(MailCommands, AMissingMailFolderIsChosenInThePicker)
{
    m_maildir.add(QString(), GeneratedMessage(1), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000001);
    TestMaildir other;
    const QString missing = other.root() + QStringLiteral("/Maildir");
    for (const int command : {ImportSelection, Sync}) {
        SCOPED_TRACE(command);
        UseMailFolder(host, {missing, QStringLiteral("Sent")});
        QString shown;
        zq::test::whenModal([&](QDialog* dialog) {
            shown = dialog->findChild<QLabel*>(QStringLiteral("status"))->text();
            auto* root = dialog->findChild<QLineEdit*>(QStringLiteral("mailRoot"));
            zq::test::typeInto(root, m_maildir.root());
            QTest::keyClick(root, Qt::Key_Return);
            dialog->findChild<QTableView*>(QStringLiteral("messages"))->selectAll();
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        host.ClearLog();
        RunFunction(host, nullptr, command, DYNPLACE_MENU, 0);
        EXPECT_EQ(shown, QStringLiteral("Mail folder '%1' not found").arg(missing)) << "the picker opened on the missing folder";
        EXPECT_EQ(MailRootInLayout(host), m_maildir.root()) << "the folder chosen is kept";
        if (command == ImportSelection) {
            EXPECT_TRUE(host.Logged(QStringLiteral("1 message(s) read")));
            ASSERT_EQ(ImportDialogs().size(), 1u);
            Press(ImportDialogs().front(), 2);
            EXPECT_TRUE(zq::test::WaitFor([] { return ImportDialogs().empty(); }));
        }
    }
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();

    // Cancel keeps the setting as it was.
    UseMailFolder(host, {missing, QStringLiteral("Sent")});
    zq::test::whenModal([](QDialog* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); });
    RunFunction(host, nullptr, ImportSelection, DYNPLACE_MENU, 0);
    EXPECT_EQ(MailRootInLayout(host), missing);
}

// A folder that goes while the user marks its messages is named, not read.
TEST_F(MailCommands, AMailFolderThatVanishesWhileChosenIsReported)
{
    TestMaildir going;
    going.add(QString(), GeneratedMessage(1), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000001);
    UseMailFolder(host, going.settings());
    zq::test::whenModal([&](QDialog* dialog) {
        dialog->findChild<QTableView*>(QStringLiteral("messages"))->selectAll();
        ASSERT_TRUE(QDir(going.root()).removeRecursively());
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    host.ClearLog();
    RunFunction(host, nullptr, ImportSelection, DYNPLACE_MENU, 0);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Mail folder '%1' not found").arg(going.root()));
    EXPECT_TRUE(ImportDialogs().empty());
    EXPECT_EQ(MailTempFolders(host), QStringList()) << "nothing read, nothing left";
}

TEST_F(MailCommands, TheParentIsTheRecordOfTheWindowTheMenuBelongsTo)
{
    UseAccountForm(host);
    AddAccount(host, Anna, "Anna Account", "CONTACT_MAIL", "anna@example.com");

    UseFake();
    store->selection = {store->add(FakeMail::Note(QStringLiteral("Hello")))};

    // The related-notes menu in the account's window.
    QWidget* window = host.OpenRecord(Anna);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Services()->GetActiveRecordID() == Anna; }));
    host.ClearLog();
    RunFunction(host, window, ImportSelection, DYNPLACE_POPUP, RelatedNotes);
    EXPECT_TRUE(host.Logged(QStringLiteral("read for parent %1").arg(Anna)));
    EXPECT_EQ(host.Services()->GetViewWindow(NoteManager), nullptr) << "a context menu opens nothing";
    window->close();

    // The note manager's menu: a view of the main window, no record.
    QWidget* manager = host.OpenView(NoteManager);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Services()->GetActiveRecordID() == 0; }));
    host.ClearLog();
    RunFunction(host, manager, ImportLastSent, DYNPLACE_POPUP, NoteManager);
    EXPECT_FALSE(host.Logged(QStringLiteral("read for parent"))) << "no last sent message";
    store->lastSent = store->selection.front();
    RunFunction(host, manager, ImportLastSent, DYNPLACE_POPUP, NoteManager);
    EXPECT_TRUE(host.Logged(QStringLiteral("read for parent 0")));
    manager->close();
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Services()->GetViewWindow(NoteManager) == nullptr; }));

    // The main menu opens the note manager first.
    host.ClearLog();
    RunFunction(host, nullptr, ImportSelection, DYNPLACE_MENU, 0);
    EXPECT_NE(host.Services()->GetViewWindow(NoteManager), nullptr);
    EXPECT_TRUE(host.Logged(QStringLiteral("read for parent 0")));
    EXPECT_TRUE(store->calls.contains(QStringLiteral("logoff")));
}

TEST_F(MailCommands, SyncMarksUnreadWhatNoNoteHolds)
{
    // First and second read in cur/, third new; the second was imported.
    const QDateTime base(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    const MailItemRef first = m_maildir.add(QString(), GeneratedMessage(1, base), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000001);
    const MailItemRef second = m_maildir.add(QString(), GeneratedMessage(2, base), TestMaildir::Place::Cur, QStringLiteral("FS"), 1700000002);
    const MailItemRef third = m_maildir.add(QString(), GeneratedMessage(3, base), TestMaildir::Place::New, QString(), 1700000003);
    AddNoteRow(host, 97002, QStringLiteral("generated-2@example.com"));
    // An imported message whose note was deleted counts as not imported.
    AddNoteRow(host, 97001, QStringLiteral("generated-1@example.com"));
    host.Execute("DELETE FROM NOTE WHERE ID = 97001");

    AcceptAllInPicker();
    EXPECT_EQ(RunFunction(host, nullptr, Sync, DYNPLACE_MENU, 0), 1);
    zq::mailclient::MaildirClient client(m_maildir.settings());
    client.logon();
    EXPECT_TRUE(client.isUnread(first));
    EXPECT_FALSE(client.isUnread(second)) << "imported: left as it was";
    EXPECT_TRUE(client.isUnread(third));
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

TEST_F(MailCommands, SyncReportsABadMessageAndCancelStopsBeforeTheNext)
{
    const MailItemRef good = m_maildir.add(QString(), GeneratedMessage(1), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000003);
    const MailItemRef bad = m_maildir.add(QString(), QByteArray(), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000002);
    const MailItemRef last = m_maildir.add(QString(), GeneratedMessage(3), TestMaildir::Place::Cur, QStringLiteral("S"), 1700000001);

    // The question after the bad message is answered Cancel: the loop ends.
    host.Answers().SetAnswer(IDCANCEL);
    AcceptAllInPicker();
    RunFunction(host, nullptr, Sync, DYNPLACE_MENU, 0);
    zq::mailclient::MaildirClient client(m_maildir.settings());
    client.logon();
    EXPECT_TRUE(client.isUnread(good));
    EXPECT_FALSE(client.isUnread(last)) << "never reached";
    EXPECT_TRUE(host.Logged(QStringLiteral("ERROR: Message '%1' in folder 'Inbox' cannot be read: the file is empty\r\n"
                                           "Continue with next message ?").arg(bad.key)));

    // Cancel pressed once the first message is handled (marked unread on the
    // disk) stops before the second. The press waits for that mark, not for
    // the progress text: the text shows while the message is still read, and
    // a press then would stop in the middle of the first.
    client.setUnread(good, false);
    host.Answers().SetAnswer(IDOK);
    AcceptAllInPicker();
    bool pressed = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget* progress = ProgressDialog();
        if (!progress || !client.isUnread(good))
            return;
        qobject_cast<QPushButton*>(zq::win::dlgItem(progress, 2))->click();
        pressed = true;
        press.stop();
    });
    press.start(0);
    host.ClearLog();
    RunFunction(host, nullptr, Sync, DYNPLACE_MENU, 0);
    press.stop();
    EXPECT_TRUE(pressed) << "the window was not served after the first message";
    EXPECT_TRUE(client.isUnread(good));
    EXPECT_FALSE(client.isUnread(last));
    EXPECT_FALSE(host.Logged(QStringLiteral("ERROR: Message"))) << "the second message was never read";
}

TEST_F(MailCommands, AnImportLeavesNoFilesBehind)
{
    UseFake();
    FakeMail mail = FakeMail::Note(QStringLiteral("With attachment"));
    mail.message.attachments.push_back({QStringLiteral("offer.pdf"), QStringLiteral("application/pdf")});
    mail.attachmentContents.push_back("%PDF offer");
    store->selection = {store->add(mail)};
    host.ClearLog();
    RunFunction(host, nullptr, ImportSelection, DYNPLACE_MENU, 0);
    EXPECT_TRUE(host.Logged(QStringLiteral("1 message(s) read")));
    // The dialog holds the files while it shows the message.
    ASSERT_EQ(ImportDialogs().size(), 1u);
    EXPECT_EQ(MailTempFolders(host).size(), 1);
    Press(ImportDialogs().front(), 2);
    EXPECT_TRUE(zq::test::WaitFor([&] { return MailTempFolders(host).isEmpty(); }));
    EXPECT_TRUE(ImportDialogs().empty());

    // Nothing read leaves nothing either.
    store->selection = {};
    store->lastSent = std::nullopt;
    RunFunction(host, nullptr, ImportLastSent, DYNPLACE_MENU, 0);
    EXPECT_EQ(MailTempFolders(host), QStringList());
}

} // namespace
