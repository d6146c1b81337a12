// The first-generation import on the module test host: its three exports
// found in the loaded library, the per-message dialog driven through its
// controls (OK, Continue, Cancel), the store (links, the message file, the
// update that keeps what the user wrote, the roll-back of a message that
// cannot be stored), the list dialog with the picker's selection and with
// dropped .eml files, and the Shift-drag of the imported notes.
#include "MailHostSupport.h"

#include "modules/mail/FirstGenStore.h"
#include "modules/mail/MailExports.h"

#include "platform/dynload/ModuleExports.h"
#include "platform/mailclient/FakeMailClient.h"
#include "platform/mailclient/tests/MailTestSupport.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include "ui/grid/DragRecords.h"

#include "facade/CDynDatabase.h"

#include "core/ExtArrays.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace zq::mailtest;
using zq::mailclient::FakeMail;
using zq::mailclient::FakeMailStore;
using zq::mailclient::MailItemRef;
using zq::mailclient::ScopedMailClientFactory;

// Bob is a registration ID: the links are checked by comparing LINK_REG_ID with it directly. The
// note's FROM column holds an account ID instead, so the tests convert with AccountID(Bob) there.
// The two kinds must not be mixed.
constexpr std::int64_t Bob = 79001;
constexpr int NoteManager = 37501;
// These are control IDs looked up with dlgItem. IdCancel serves both the per-message dialog and
// the list dialog, so the widget passed to Click decides which of them is meant.
constexpr int IdOk = 1, IdCancel = 2, IdContinue = 10030;

template <class Fn>
Fn* FirstGenExport(const char* name)
{
    std::string error;
    Fn* fn = zq::dynload::FindFunction<Fn>(zq::mail::MailLibrary, name, &error);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. The test is marked as failed with the loader's error text, and the null
    // pointer goes back to the caller.
    EXPECT_NE(fn, nullptr) << name << ": " << error;
    return fn;
}

s_DynFunctionParam Param(int mode, int place)
{
    // The braces value-initialise the structure, so the fields not set here, result among them,
    // hold no leftover stack bytes when the export reads them.
    s_DynFunctionParam p {};
    p.mode = mode;
    p.place = place;
    return p;
}

void Click(QWidget* dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(zq::win::dlgItem(dialog, id));
    // A failed assertion leaves Click but not its caller. Note also that QAbstractButton::click()
    // does nothing on a disabled button, so pressing OK has an effect only while the dialog allows
    // it.
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Searches by object name and does not ask for visibility, so a list dialog that was hidden with
// Cancel is still found. It works because the dialog has no parent and is therefore a top-level
// widget.
QWidget* ListDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"CEMailListDlg")
            return w;
    }
    return nullptr;
}

QStringList Statuses()
{
    QStringList statuses;
    // The number 10010 is the tree in the list dialog here, but the per-message dialog has a tree
    // of its own under the same ID, holding the addresses. Column 1 is the status in this one and
    // the mail address in the other.
    if (auto* list = qobject_cast<QTreeWidget*>(zq::win::dlgItem(ListDialog(), 10010))) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            statuses.append(list->topLevelItem(i)->text(1));
    }
    return statuses;
}

// Presses the buttons on the per-message dialogs, one for each in turn, as
// they come up (other modal windows, such as the progress, are left alone);
// `check` looks at each dialog first. A dialog still open when the buttons
// are used up, or after the time limit, is cancelled so that no test hangs.
class DialogPresser : public QObject
{
public:
    // Create the presser before starting an import and keep it alive until the import returns. The
    // import call blocks in the modal dialog's own event loop, and it is that loop which delivers
    // the timer ticks that press the buttons. The time limit counts from construction.
    DialogPresser(std::vector<int> buttons, std::function<void(QDialog*, std::size_t)> check = {})
        : m_buttons(std::move(buttons)), m_check(std::move(check))
    {
        m_deadline.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }
    std::size_t Pressed() const { return m_next; }

private:
    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            // The comparison with m_last keeps a dialog from being pressed twice if it is still
            // visible at the next tick, 10 ms later.
            if (!dialog || !dialog->isVisible() || dialog->objectName() != u"CEMailDlg" || dialog == m_last)
                continue;
            // Remembered before the check and the click run, since either may process events and
            // so enter Poll again for the same dialog.
            m_last = dialog;
            // Tested when a dialog not yet handled comes up. With buttons {IdOk, IdContinue,
            // IdCancel}, a fourth dialog finds m_next at 3, equal to the size, and is cancelled.
            // ADD_FAILURE does not leave the function, so the click after it still happens and the
            // blocked import can go on.
            if (m_next >= m_buttons.size() || m_deadline.hasExpired(60000)) {
                ADD_FAILURE() << "an unexpected per-message dialog";
                Click(dialog, IdCancel);
                return;
            }
            // Advanced before the check and the click, so that a dialog coming up from inside
            // either of them gets the next button and not this one again.
            const std::size_t index = m_next++;
            if (m_check)
                m_check(dialog, index);
            Click(dialog, m_buttons[index]);
            // One dialog per tick. The click may have destroyed widgets, and the loop runs over a
            // copied list of plain pointers, so going on could touch a deleted one. The next tick
            // fetches a new list.
            return;
        }
    }

    std::vector<int> m_buttons;
    std::function<void(QDialog*, std::size_t)> m_check;
    std::size_t m_next = 0;
    // A QPointer becomes null when the dialog is destroyed. With a plain pointer, a new dialog
    // allocated at the same address would be taken for the old one and left unpressed.
    QPointer<QDialog> m_last;
    QTimer m_timer;
    QElapsedTimer m_deadline;
};

class MailFirstGen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When this fails, Google Test skips the test body but still runs TearDown.
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The option names the same column that AddAccount fills on the next line. The two must
        // agree for Bob's address to be resolved.
        SetOption(host, "EMAIL_COLUMNS", "CONTACT_MAIL");
        AddAccount(host, Bob, "Bob Account", "CONTACT_MAIL", "b@example.com");
        // The store is shared between the test and the factory, so a test can change messages or
        // the last sent item while an import is running.
        store = std::make_shared<FakeMailStore>();
        fake = std::make_unique<ScopedMailClientFactory>(store->factory());
    }

    void TearDown() override
    {
        // Takes out the runner a test may have set. The one in the drag test captures local
        // variables by reference, and these are gone once the test body has ended.
        zq::grid::SetDragRunner({});
        QString temp;
        host.Services()->GetOptionString(&temp, u"temppath");
        // Runs after all tests of the fixture, including those that cancel or fail to store, so
        // each way out of the import has to remove its temporary files. QDir::Hidden is needed
        // because entryList leaves hidden entries out by default.
        EXPECT_EQ(QDir(temp).entryList({QStringLiteral("zqmail-*")}, QDir::AllEntries | QDir::Hidden), QStringList())
            << "no message file stays behind";
    }

    // Returns when the import is over, with its dialogs answered by a DialogPresser the test has
    // created beforehand. Without one, a dialog would wait for a user.
    void LastSent(int place = DYNPLACE_MENU)
    {
        s_DynFunctionParam p = Param(DYNMODE_RUN, place);
        if (auto* fn = FirstGenExport<FirstGenCommandFn>(zq::mail::ImportMailLastSentExport))
            fn(&p);
    }

    void ImportSelection()
    {
        s_DynFunctionParam p = Param(DYNMODE_RUN, DYNPLACE_MENU);
        if (auto* fn = FirstGenExport<FirstGenCommandFn>(zq::mail::ImportMailExport))
            fn(&p);
    }

    std::int64_t Number(const std::string& sql) { return host.Database().SQL(QString::fromStdString(sql), true); }
    QString Text(const std::string& sql) { return host.Database().SQL2String(QString::fromStdString(sql), true); }

    // The entry ID goes into the statement as a quoted literal without escaping, so it must not
    // contain an apostrophe. The IDs made up by these tests do not.
    std::int64_t NoteCount(const QString& entryID)
    {
        return Number("SELECT COUNT(*) FROM NOTE WHERE PR_ENTRYID = '" + entryID.toStdString() + "'");
    }

    // Members are destroyed in reverse order: the factory goes first, then this reference to the
    // store, and the host last. Keep the host on top so that it outlives the other two.
    zq::test::ModuleTestHost host {MailHost()};
    std::shared_ptr<FakeMailStore> store;
    std::unique_ptr<ScopedMailClientFactory> fake;
};

TEST_F(MailFirstGen, TheExportsAnswerQueriesAndKeepOneListDialog)
{
    // Both command exports must answer DYNMODE_QUERY by setting result to 1, without reading mail
    // and without creating the list dialog.
    for (const char* name : {zq::mail::ImportMailExport, zq::mail::ImportMailLastSentExport}) {
        SCOPED_TRACE(name);
        auto* fn = FirstGenExport<FirstGenCommandFn>(name);
        ASSERT_NE(fn, nullptr);
        s_DynFunctionParam p = Param(DYNMODE_QUERY, DYNPLACE_MENU);
        fn(&p);
        EXPECT_EQ(p.result, 1);
    }
    EXPECT_TRUE(store->calls.isEmpty()) << "a query touches no mail folder";
    EXPECT_EQ(ListDialog(), nullptr);

    auto* show = FirstGenExport<DragDropImportFn>(zq::mail::DragDropImportExport);
    ASSERT_NE(show, nullptr);
    show();
    QWidget* list = ListDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("E-Mail import"));
    // Having no parent is what makes the dialog a top-level widget, which ListDialog() depends on.
    EXPECT_EQ(list->parentWidget(), nullptr);
    // The dialog is hidden and not deleted, so the pointer stays valid and can be compared after
    // the second call: the export must show the same object again.
    Click(list, IdCancel);
    EXPECT_FALSE(list->isVisible()) << "Cancel only hides it";
    show();
    EXPECT_EQ(ListDialog(), list);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(MailFirstGen, LastSentOkStoresTheNoteWithItsLinksAndTheMessage)
{
    FakeMail mail = FakeMail::Note(QStringLiteral("Offer"));
    store->lastSent = store->add(mail);
    DialogPresser presser({IdOk}, [](QDialog* dialog, std::size_t) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(zq::win::dlgItem(dialog, 10040))->text(), QStringLiteral("Offer"));
        EXPECT_FALSE(qobject_cast<QLineEdit*>(zq::win::dlgItem(dialog, 10001))->text().isEmpty());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(zq::win::dlgItem(dialog, 10070))->isChecked()) << "sent";
        auto* addresses = qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, 10010));
        ASSERT_EQ(addresses->topLevelItemCount(), 2);
        EXPECT_EQ(addresses->topLevelItem(0)->text(1), QStringLiteral("b@example.com"));
        EXPECT_TRUE(addresses->topLevelItem(0)->text(2).contains(QStringLiteral("Bob Account")));
        EXPECT_EQ(addresses->topLevelItem(1)->text(1), QStringLiteral("a@example.com")) << "the sender comes last";
        EXPECT_TRUE(addresses->topLevelItem(1)->text(2).isEmpty());
        EXPECT_TRUE(zq::win::dlgItem(dialog, IdOk)->isEnabled());
        zq::test::Screenshot(dialog, QStringLiteral("mail-firstgen-dialog"));
    });
    LastSent();
    // The text counts whether it went to the log or to the host's message answers.
    EXPECT_TRUE(host.Logged(QStringLiteral("1 resolved addresses\r\n1 unresolved addresses !"))
                || host.Answers().LastText() == QStringLiteral("1 resolved addresses\r\n1 unresolved addresses !"));

    const std::string entry = "'fake-1@fake'";
    ASSERT_EQ(NoteCount(QStringLiteral("fake-1@fake")), 1);
    const std::int64_t noteRID = Number("SELECT REG_ID FROM NOTE WHERE PR_ENTRYID = " + entry);
    EXPECT_EQ(Text("SELECT TEXT FROM NOTE WHERE PR_ENTRYID = " + entry), QStringLiteral("Anna Sender\r\nOffer body"));
    EXPECT_EQ(Number("SELECT SET0 FROM NOTE WHERE PR_ENTRYID = " + entry), 0) << "a sent message";
    EXPECT_EQ(Number("SELECT OTYPE FROM REGISTRATION WHERE ID = " + std::to_string(noteRID)), 2) << "a mail";
    const std::string links = "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + std::to_string(noteRID);
    // In OBJECT_RELATION2 the index 10304 marks a link from the note to an account, and 10301 a
    // link from the note to the stored message file.
    EXPECT_EQ(Number(links + " AND REL_INDEX = 10304 AND LINK_REG_ID = " + std::to_string(Bob)), 1);
    EXPECT_EQ(Number(links + " AND REL_INDEX = 10304"), 1) << "only resolved addresses are linked";
    EXPECT_EQ(Number(links + " AND REL_INDEX = 10301 AND LINK_REG_ID IN (SELECT REG_ID FROM JFILE3 WHERE NAME = 'Anna Sender.eml')"), 1);
    // The size recorded is that of the whole message as the store delivers it, not of some packed
    // form.
    EXPECT_EQ(Number("SELECT \"SIZE\" FROM JFILE3 WHERE NAME = 'Anna Sender.eml'"), mail.wholeMessage.size());
    EXPECT_NE(host.Services()->GetViewWindow(NoteManager), nullptr) << "the main menu opened the note manager";
    EXPECT_TRUE(store->calls.contains(QStringLiteral("logoff")));
}

TEST_F(MailFirstGen, LastSentContinueReadsTheNewestAgainAndCancelStoresNothing)
{
    const MailItemRef first = store->add(FakeMail::Note(QStringLiteral("First")));
    const MailItemRef second = store->add(FakeMail::Note(QStringLiteral("Second")));
    store->lastSent = first;
    QStringList subjects;
    // The check runs before the button is pressed. At the first dialog it notes "First" and makes
    // the second message the newest, so Continue fetches "Second". Cancel then ends the import,
    // which leaves two lastSent calls and no note.
    DialogPresser presser({IdContinue, IdCancel}, [&](QDialog* dialog, std::size_t) {
        subjects.append(qobject_cast<QLineEdit*>(zq::win::dlgItem(dialog, 10040))->text());
        // A newer message arrives in the sent folder meanwhile.
        store->lastSent = second;
    });
    LastSent();
    EXPECT_EQ(subjects, QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(store->calls.filter(QStringLiteral("lastSent")).size(), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM NOTE WHERE PR_ENTRYID LIKE 'fake-%'"), 0);

    // An empty sent folder reads nothing.
    store->lastSent.reset();
    // Clears the earlier lines, so that the log check below can only be met by the second run.
    host.ClearLog();
    LastSent();
    EXPECT_TRUE(host.Logged(QStringLiteral("Nothing selected")) || host.Answers().LastText() == QStringLiteral("Nothing selected"));
}

TEST_F(MailFirstGen, LastSentMarksAReceivedMessageAndReportsARefusedClass)
{
    store->lastSent = store->add(FakeMail::Note(QStringLiteral("Answer")));
    DialogPresser presser({IdOk}, [](QDialog* dialog, std::size_t) {
        // Control 10071 is the choice for a received message, and it is stored as SET0 = 1. The
        // preset choice, 10070, gives 0.
        qobject_cast<QRadioButton*>(zq::win::dlgItem(dialog, 10071))->setChecked(true);
    });
    LastSent();
    EXPECT_EQ(Number("SELECT SET0 FROM NOTE WHERE PR_ENTRYID = 'fake-1@fake'"), 1);

    // The presser is still alive but has used its one button. If a dialog came up for the report,
    // it would be cancelled and counted as a failure, so this also checks that a refused class
    // shows none.
    FakeMail report = FakeMail::Note(QStringLiteral("Report"));
    report.message.messageClass = QString::fromLatin1(zq::mailclient::ClassReport);
    store->lastSent = store->add(report);
    host.ClearLog();
    LastSent();
    EXPECT_TRUE(host.Logged(QStringLiteral("ERROR: Custom item is not supported")));
}

TEST_F(MailFirstGen, DeleteAndRetryDecideWhichAccountsAreLinked)
{
    constexpr std::int64_t Anna = 79011;
    store->selection = {store->add(FakeMail::Note(QStringLiteral("Offer")))};
    // Each starting value is the opposite of what is expected, or impossible, so the test also
    // fails if the dialog never appears and the check does not run.
    bool okAfterDelete = true, okAfterRetry = false;
    int rowsAfterDelete = -1;
    DialogPresser presser({IdOk}, [&](QDialog* dialog, std::size_t) {
        auto* addresses = qobject_cast<QTreeWidget*>(zq::win::dlgItem(dialog, 10010));
        addresses->setCurrentItem(addresses->topLevelItem(0));  // Bob, the one resolved
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // Sent straight to the dialog, so the result does not depend on which control has the
        // focus in a test run.
        QApplication::sendEvent(dialog, &del);
        rowsAfterDelete = addresses->topLevelItemCount();
        okAfterDelete = zq::win::dlgItem(dialog, IdOk)->isEnabled();
        // The sender's account is entered meanwhile; Retry resolves again.
        AddAccount(host, Anna, "Anna Account", "CONTACT_MAIL", "a@example.com");
        Click(dialog, 4);
        okAfterRetry = zq::win::dlgItem(dialog, IdOk)->isEnabled();
    });
    ImportSelection();
    EXPECT_EQ(rowsAfterDelete, 1);
    EXPECT_FALSE(okAfterDelete) << "no address resolved: only Continue or Cancel";
    EXPECT_TRUE(okAfterRetry);
    EXPECT_EQ(Statuses(), QStringList {QStringLiteral("Inserted")});
    const std::string note = "(SELECT REG_ID FROM NOTE WHERE PR_ENTRYID = 'fake-1@fake')";
    EXPECT_EQ(Number("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304 AND REG_ID = " + note + " AND LINK_REG_ID = "
                     + std::to_string(Anna)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304 AND LINK_REG_ID = " + std::to_string(Bob)), 0)
        << "the deleted recipient is not linked";
}

TEST_F(MailFirstGen, ListShowsEachSelectedMessageUntilCancel)
{
    struct Case {
        const char* name;
        std::vector<int> buttons;
        QStringList statuses;
        int notes;
    };
    // Four messages are selected in each case. In the first, OK stores message 0, Continue passes
    // over message 1 and Cancel stops at message 2. Message 3 is not shown and gets no row, hence
    // three statuses and one note.
    const std::vector<Case> cases {
        {"ok, continue, cancel", {IdOk, IdContinue, IdCancel},
         {QStringLiteral("Inserted"), QStringLiteral("Canceled"), QStringLiteral("Canceled")}, 1},
        {"cancel first", {IdCancel}, {QStringLiteral("Canceled")}, 0},
        {"all ok", {IdOk, IdOk, IdOk, IdOk},
         {QStringLiteral("Inserted"), QStringLiteral("Inserted"), QStringLiteral("Inserted"), QStringLiteral("Inserted")}, 4},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->selection.clear();
        for (int i = 0; i < 4; ++i) {
            FakeMail mail = FakeMail::Note(QStringLiteral("Case %1 message %2").arg(round).arg(i));
            // The round is part of the entry ID, because a message whose ID is already stored
            // would be treated as an update. It also lets the count below pick out the notes of
            // this round.
            mail.message.entryId = QStringLiteral("list-%1-%2").arg(round).arg(i);
            store->selection.push_back(store->add(mail));
        }
        DialogPresser presser(c.buttons);
        ImportSelection();
        EXPECT_EQ(Statuses(), c.statuses);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM NOTE WHERE PR_ENTRYID LIKE 'list-" + std::to_string(round) + "-%'"), c.notes);
        ++round;
    }
}

TEST_F(MailFirstGen, AnUpdateKeepsSubjectReminderAndSender)
{
    FakeMail mail = FakeMail::Note(QStringLiteral("Offer"));
    const MailItemRef item = store->add(mail);
    store->selection = {item};
    {
        DialogPresser presser({IdOk});
        ImportSelection();
    }
    ASSERT_EQ(Statuses(), QStringList {QStringLiteral("Inserted")});
    const std::int64_t id = Number("SELECT ID FROM NOTE WHERE PR_ENTRYID = 'fake-1@fake'");
    // Plays the user's later edits. SET0 = 2 differs from both values the dialog's choices write,
    // 0 and 1, so an import that overwrote it would be noticed.
    host.Execute("UPDATE NOTE SET SUBJECT = 'Kept subject', REMIND_DATE = '2030-01-02 09:00:00', "
                 "SET0 = 2, \"FROM\" = " + std::to_string(AccountID(Bob)) + " WHERE ID = " + std::to_string(id));

    struct Case {
        int answer;
        const char* body;
        QString status;
        QString text;
    };
    // The answer goes to the question about the message already being in the database. Cancel must
    // leave the first text in place. OK replaces the text alone, and both cases check that
    // subject, reminder, SET0 and sender stay as the user set them.
    const std::vector<Case> cases {
        {IDCANCEL, "Ignored body", QStringLiteral("Canceled"), QStringLiteral("Anna Sender\r\nOffer body")},
        {IDOK, "Changed body", QStringLiteral("Updated"), QStringLiteral("Anna Sender\r\nChanged body")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        store->mail(item).message.body = QString::fromLatin1(c.body);
        host.Answers().SetAnswer(c.answer);
        // Drops the messages of the previous case, so that `asked` is decided by this import's own
        // question.
        host.Answers().Clear();
        DialogPresser presser({IdOk});
        ImportSelection();
        EXPECT_EQ(Statuses(), QStringList {c.status});
        bool asked = false;
        for (const auto& m : host.Answers().Messages())
            asked = asked || m.text.startsWith(QStringLiteral("This message is already in the DB under name '"));
        EXPECT_TRUE(asked);
        EXPECT_EQ(NoteCount(QStringLiteral("fake-1@fake")), 1) << "never a second row";
        const std::string row = " FROM NOTE WHERE ID = " + std::to_string(id);
        EXPECT_EQ(Text("SELECT TEXT" + row), c.text);
        EXPECT_EQ(Text("SELECT SUBJECT" + row), QStringLiteral("Kept subject"));
        EXPECT_EQ(Text("SELECT CAST(REMIND_DATE AS VARCHAR(24))" + row), QStringLiteral("2030-01-02 09:00:00.0000"));
        EXPECT_EQ(Number("SELECT SET0" + row), 2);
        EXPECT_EQ(Number("SELECT \"FROM\"" + row), AccountID(Bob));
        // Not limited to this note: across the whole table Bob must have one link, also after the
        // second import.
        EXPECT_EQ(Number("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304 AND LINK_REG_ID = " + std::to_string(Bob)), 1)
            << "a link is written once";
    }
    host.Answers().SetAnswer(IDOK);
}

TEST_F(MailFirstGen, AMessageThatCannotBeStoredLeavesNothing)
{
    // With the limit at 10 the message file is refused as too large. OK is still pressed, so the
    // failure comes while storing, and it must take the note and its links back with it.
    SetOption(host, "BINARYDATA_MAXSIZE", "10");
    store->selection = {store->add(FakeMail::Note(QStringLiteral("Too large")))};
    DialogPresser presser({IdOk});
    ImportSelection();
    EXPECT_EQ(Statuses(), QStringList {QStringLiteral("Canceled")});
    EXPECT_EQ(NoteCount(QStringLiteral("fake-1@fake")), 0) << "the note went with the message file";
    EXPECT_EQ(Number("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REL_INDEX = 10304"), 0);
    EXPECT_TRUE(host.Logged(QStringLiteral("CEMailListDlg::InsertMessageToDB: ")));
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("File is too large"))) << host.Answers().LastText().toStdString();
}

TEST_F(MailFirstGen, DroppedEmlFilesAreImportedAndTheNotesDragWithShift)
{
    // OK is enabled only when an address is resolved, and this account is there to provide one for
    // the generated messages.
    AddAccount(host, Bob + 1, "Bob Brown", "CONTACT_MAIL", "bob@example.org");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<QUrl> urls;
    for (const char* name : {"one.eml", "two.EML", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The number is taken before the append, so the files get messages 1, 2 and 3. The text
        // file also holds a proper message, so it is its name and not its content that keeps it
        // out of the import.
        file.write(zq::mailclient::test::GeneratedMessage(int(urls.size()) + 1));
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    FirstGenExport<DragDropImportFn>(zq::mail::DragDropImportExport)();
    QWidget* list = ListDialog();
    ASSERT_NE(list, nullptr);
    QWidget* viewport = qobject_cast<QTreeWidget*>(zq::win::dlgItem(list, 10010))->viewport();

    struct Offer {
        QList<QUrl> urls;
        bool accepted;
    };
    // Three offers: a text file alone is refused, a web address is refused although it ends in
    // .eml, and a mixed list is accepted because it contains files that can be imported.
    for (const Offer& offer : {Offer {{urls[2]}, false}, Offer {{QUrl(QStringLiteral("https://example.com/a.eml"))}, false},
                               Offer {urls, true}}) {
        QMimeData data;
        data.setUrls(offer.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent to the viewport, since in a Qt scroll area such as the tree it is the viewport that
        // receives drag and mouse events.
        QApplication::sendEvent(viewport, &enter);
        EXPECT_EQ(enter.isAccepted(), offer.accepted);
    }

    QMimeData data;
    data.setUrls(urls);
    DialogPresser presser({IdOk, IdOk});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop may be answered before the import has finished, so the test waits up to 20 seconds
    // for both rows. Three files were dropped, but two statuses are expected, as notes.txt is left
    // out.
    ASSERT_TRUE(zq::test::WaitFor([] { return Statuses() == QStringList({QStringLiteral("Inserted"), QStringLiteral("Inserted")}); }, 20000))
        << Statuses().join(u',').toStdString();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM NOTE WHERE PR_ENTRYID LIKE '%generated-%'"), 2);

    // Shift over the list drags both notes; a plain move drags nothing.
    std::vector<QString> dragged;
    int drags = 0;
    // Stands in for the real drag, which would wait for the mouse to be released. It counts the
    // drags and keeps the record IDs from the data offered.
    zq::grid::SetDragRunner([&](QMimeData* mime, int) {
        ++drags;
        dragged = zq::grid::ParseRidBlock(mime->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid())));
        return zq::grid::DROPEFFECT_COPY;
    });
    // The move without a key comes first and must not start a drag, so the total of one belongs to
    // the move with Shift.
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, modifier);
        QApplication::sendEvent(viewport, &move);
    }
    EXPECT_EQ(drags, 1);
    CExtIDArray rIDs;
    // The comparison below is by position: ordering by ID has to give the notes in the order in
    // which the list offers them.
    ASSERT_TRUE(host.Database().SQL(rIDs, QStringLiteral("SELECT REG_ID FROM NOTE WHERE PR_ENTRYID LIKE '%generated-%' ORDER BY ID"), true));
    ASSERT_EQ(rIDs.size(), 2u);
    EXPECT_EQ(dragged, (std::vector<QString> {host.Facade().rID2RID(rIDs[0], true), host.Facade().rID2RID(rIDs[1], true)}));
}

// A plain TEST without the fixture, as the function turns one string into another and needs
// neither host nor database.
TEST(MailFirstGenName, TheMessageFileIsNamedAfterTheSenderAsTheNameColumnCanHoldIt)
{
    struct Case {
        QString sender, name;
    };
    // Outer spaces and trailing dots are dropped, an empty sender becomes "Mail", and a character
    // that cannot be kept turns into one underscore: "a/b:c" gives "a_b_c", and four Cyrillic
    // letters give four underscores.
    const Case cases[] = {
        {QStringLiteral("Anna Sender"), QStringLiteral("Anna Sender.eml")},
        {QStringLiteral("  Dots... "), QStringLiteral("Dots.eml")},
        {QString(), QStringLiteral("Mail.eml")},
        {QStringLiteral("a/b:c"), QStringLiteral("a_b_c.eml")},
        {QStringLiteral("\u041F\u0451\u0442\u0440"), QStringLiteral("____.eml")},  // not in the column's code page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender.toStdString());
        EXPECT_EQ(zq::mail::FirstGenMessageFileName(c.sender), c.name);
    }
}

} // namespace
