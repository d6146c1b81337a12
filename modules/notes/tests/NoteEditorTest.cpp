// The note and mail editors in their record windows on the module test host:
// the reminder block and its rules, the owner toggle, the one-transaction
// save (a forced database error changes nothing), and the mail editor's
// sender and addressees or participants.
#include "NotesTestSupport.h"

#include "tests/support/GridCells.h"

#include "catalogue/CDAOTabAUser.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "protocol/DynProtocol.h"
#include "ui/CDateEdit.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFrameView.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CTimeEdit.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Drives the note and mail forms in real record windows and checks what reaches the database. A
// test writes a note, opens its window, works the controls by their numbers, sends the save
// command and then reads the note's row and links back. Message boxes are answered and collected
// by host.Answers(), which is cleared just before a step whose messages are judged. The second
// fixture builds on the first, adding places for two views that notes do not show by default and
// switching the window to them.
enum : int {
    Date = 10411, Time = 11000, Others = 11044, Subject = 11036, Text = 10178, Remind = 11003, RemindGroup = 11011,
    RemindDate = 11022, Reason = 11014, Responsible = 11047, OwnerToggle = 10139, Completed = 11049, Failed = 11050,
    FromButton = 11028, From = 11042, ToButton = 11029, To = 11043,
};
// Registration IDs, as the link controls and relation links hold them. A note's FROM and
// REMIND_RESPONSIBLE hold the account's own ID instead, so tests convert with AccountID before
// they write or compare those columns.
constexpr std::int64_t Carl = 75001, Dora = 75002;
// The link kinds, stored in REL_INDEX of OBJECT_RELATION2. Links are counted by kind, so a link
// saved under the wrong one counts as missing.
constexpr std::int64_t Plain = 10301, Participant = 10303, Addressee = 10304;

std::string Rid(std::int64_t rID) { return PersonAccountRid(rID); }
std::int64_t AccountID(std::int64_t rID) { return PersonAccountID(rID); }

class NoteEditor : public ::testing::Test
{
protected:
    NoteEditor() : host(NotesHost()) {}

    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // the host without asking again whether it started.
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        AddPersonAccount(host, Carl, "Carl Contact");
        AddPersonAccount(host, Dora, "Dora Contact");
    }

    // Opens the note's window and waits for the form with the given object name. The name also
    // tells which editor is expected: kind 1 opens "noteForm", kinds 2 to 5 "mailNoteForm". Null
    // when no window opens or no such form turns up, so callers assert on it first.
    CRecordFormView* Open(const s_Note& note, const char* name)
    {
        QWidget* window = host.OpenRecord(note.REG_ID);
        if (!window)
            return nullptr;
        CRecordFormView* form = nullptr;
        // The form is looked up again at every poll, so one that is created after the window
        // opened is found too.
        zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(QString::fromLatin1(name));
            return form && form->isVisible();
        });
        return form;
    }
    // A control of another class than W comes back as null, which the tests catch by asserting on
    // the pointers before use. The default QWidget serves checks such as visibility, where the
    // class does not matter.
    template <class W = QWidget>
    W* Item(QWidget* form, int id)
    {
        return qobject_cast<W*>(zq::win::dlgItem(form, id));
    }
    // Brings the cache up to date before the read, so the row compared is the one left in the
    // database and not one remembered from before the save.
    s_Note Stored(const s_Note& note)
    {
        UpdateCacheNow(host.Facade());
        return host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), note.ID);
    }
    int Links(std::int64_t note, std::int64_t to, std::int64_t index) { return LinkCount(host, note, to, index); }
    std::int64_t UserAccount() { return CurrentUserAccount(host); }
    static bool Save(CRecordFormView* form) { return form->onCommand(zq::frames::CmdSave); }

    ModuleTestHost host;
};

TEST_F(NoteEditor, ReminderBlockFollowsTheCheckBoxAndItsOutcomesExcludeEachOther)
{
    // In SET0, 2 is the reminder, 4 Completed and 8 Failed. The sum 14 has to be written past the
    // form, because clicking there can never leave both outcomes checked.
    const s_Note note = AddNote(host, {1, "plain", "text", 2 | 4 | 8, CTimestamp(2024, 3, 1), "both"});
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    auto* remind = Item<QCheckBox>(form, Remind);
    auto* completed = Item<QCheckBox>(form, Completed);
    auto* failed = Item<QCheckBox>(form, Failed);
    ASSERT_TRUE(remind && completed && failed);
    // isVisibleTo asks whether the block itself is hidden within the form, whatever the state of
    // the window around it.
    EXPECT_TRUE(Item(form, RemindGroup)->isVisibleTo(form));
    EXPECT_TRUE(completed->isChecked() && failed->isChecked()) << "a note loaded with both shows both";
    // Filling the controls on load must not count as an edit, or the IsDataModified check after
    // the clicks would prove nothing.
    EXPECT_FALSE(form->IsModified());

    completed->click();  // now unchecked: Failed goes all the same
    EXPECT_FALSE(completed->isChecked());
    EXPECT_FALSE(failed->isChecked());
    // Starting from both boxes clear, Failed is checked and Completed then takes over from it. The
    // exclusion is thus seen on a click that checks, after the one above that unchecks.
    failed->click();
    EXPECT_TRUE(failed->isChecked());
    completed->click();
    EXPECT_TRUE(completed->isChecked());
    EXPECT_FALSE(failed->isChecked());
    EXPECT_TRUE(form->IsDataModified());

    // Hiding the block also empties the responsible person, so checking the box again starts from
    // the user's own account.
    remind->click();
    EXPECT_FALSE(Item(form, RemindGroup)->isVisibleTo(form));
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Responsible)->m_rID, 0);
    remind->click();
    EXPECT_TRUE(Item(form, RemindGroup)->isVisibleTo(form));
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Responsible)->m_rID, UserAccount()) << "the user's own account is responsible";
}

TEST_F(NoteEditor, SaveChecksTheTimeAndTheReminderDayAndKeepsTheInputWhenRefused)
{
    const s_Note note = AddNote(host, {1, "plain", "text", 2, CTimestamp(2024, 3, 1), "why"});
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    auto* subject = Item<QLineEdit>(form, Subject);
    auto* time = Item<CTimeEdit>(form, Time);
    auto* remindDate = Item<CExtDateTimeCtrl>(form, RemindDate);
    ASSERT_TRUE(subject && time && remindDate);
    subject->setText(QStringLiteral("changed"));
    // QLineEdit::setText does not emit textEdited, which Qt keeps for typing. Sending it by hand
    // makes the form see the new subject as the user's edit.
    emit subject->textEdited(subject->text());

    // `message` is the box the save must show, null for none, and `stored` tells whether the row
    // may change. The bad time is refused without a box, so a null message alone does not mean
    // success.
    struct Case { const char* what; QString time; CTimestamp remind; const char* message; bool stored; };
    const Case cases[] = {
        {"no time of day", QStringLiteral("25:99"), CTimestamp(2024, 3, 1), nullptr, false},
        {"a reminder the day before", QStringLiteral("10:00"), CTimestamp(2024, 2, 29), "Reminder before date !", false},
        {"the same day, earlier in it", QStringLiteral("10:00"), CTimestamp(2024, 3, 1), nullptr, true},
    };
    // The accepted case has to stay last: once "changed" is in the row, a later refusal could no
    // longer be told by the stored subject still being "plain".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Answers().Clear();
        time->setEditText(c.time);
        remindDate->SetTime(c.remind);
        Save(form);
        EXPECT_EQ(host.Answers().Count(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(host.Answers().LastText(), QString::fromLatin1(c.message));
        }
        const s_Note stored = Stored(note);
        EXPECT_EQ(stored.SUBJECT, c.stored ? QStringLiteral("changed") : QStringLiteral("plain"));
        EXPECT_EQ(subject->text(), QStringLiteral("changed")) << "the input stays";
        EXPECT_EQ(form->IsModified(), !c.stored);
        // The note ends up at 10:00 on 1 March and its reminder at 00:00 of that day, ten hours
        // earlier, yet the save accepts it. The rule compares days and not times: 29 February is
        // refused, 1 March is not.
        if (c.stored) {
            const CTimestamp& d = stored.DATE;
            EXPECT_TRUE(d.year == 2024 && d.month == 3 && d.day == 1 && d.hour == 10 && d.minute == 0);
            const CTimestamp& r = stored.REMIND_DATE;
            EXPECT_TRUE(r.year == 2024 && r.month == 3 && r.day == 1 && r.hour == 0);
        }
    }
}

// Reload (Ctrl+R) with changes typed asks first, beside the form: while the
// question is open the fields show what was typed, uncovered; Cancel keeps
// it, OK shows the note as stored.
TEST_F(NoteEditor, ReloadAsksBesideTheFormAsTyped)
{
    const s_Note note = AddNote(host, {1, "stored subject", "stored text"});
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    auto* subject = Item<QLineEdit>(form, Subject);
    auto* text = Item<QPlainTextEdit>(form, Text);
    ASSERT_TRUE(subject && text);
    QWidget* window = form->window();
    // The user's window at the top of his screen, as large as the program
    // opens it there.
    window->setGeometry(0, 0, 600, 450);
    // Qt reports a focus widget only while its window is active, so without this the wait for each
    // field's focus below would time out.
    ASSERT_TRUE(zq::test::MakeActive(window));
    for (QWidget* field : {static_cast<QWidget*>(subject), static_cast<QWidget*>(text)}) {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(zq::test::WaitFor([&] { return QApplication::focusWidget() == field; }));
        // Ctrl+A selects the stored text, so the first key typed replaces it. Otherwise the typed
        // words would be mixed into the stored ones.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, field == subject ? QStringLiteral("typed subject") : QStringLiteral("typed text"));
    }
    ASSERT_TRUE(form->IsModified());

    // The question is shown (no answer given) and looked at as the user sees it.
    struct Seen {
        QString caption;
        // Both field texts joined with " | ", read while the question is still open.
        QString fields;
        bool covers = true;
    };
    // A widget's rectangle in screen coordinates, the same as the message box's frameGeometry, so
    // that the two can be intersected.
    const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Presses Ctrl+R and returns what was on screen, or nothing when no question came or the
    // window could not be made active. The question is modal and control can stay in its event
    // loop until it closes, so the timer does the looking: it fires inside that loop, records the
    // box and closes it with the given answer.
    const auto ask = [&](int answer) {
        std::optional<Seen> seen;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Only the first visible box is recorded and answered; ticks before it shows, or after
            // it was seen, do nothing.
            if (seen || !box || !box->isVisible())
                return;
            const QRect question = box->frameGeometry();
            seen = Seen {box->windowTitle(), subject->text() + QStringLiteral(" | ") + text->toPlainText(),
                         question.intersects(onScreen(subject)) || question.intersects(onScreen(text))};
            box->done(answer == IDOK ? QMessageBox::Ok : QMessageBox::Cancel);
        });
        look.start();
        zq::MessageAnswerer shown(0);
        // Back in the window after the question before, as the user is.
        if (!zq::test::MakeActive(window))
            return seen;
        text->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(text, Qt::Key_R, Qt::ControlModifier);
        zq::test::HandlePending();
        return seen;
    };

    // Cancel has to be tried first: it leaves the form modified, so the second Ctrl+R asks again,
    // while OK drops the typed texts and leaves nothing to ask about.
    const std::optional<Seen> cancelled = ask(IDCANCEL);
    ASSERT_TRUE(cancelled.has_value()) << "no question";
    EXPECT_EQ(cancelled->caption, QStringLiteral("Record reloading"));
    EXPECT_EQ(cancelled->fields, QStringLiteral("typed subject | typed text"));
    EXPECT_FALSE(cancelled->covers) << "the question covers the typed fields";
    EXPECT_EQ(subject->text(), QStringLiteral("typed subject"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("typed text"));
    EXPECT_TRUE(form->IsModified());

    const std::optional<Seen> confirmed = ask(IDOK);
    ASSERT_TRUE(confirmed.has_value()) << "no question";
    EXPECT_FALSE(confirmed->covers) << "the question covers the typed fields";
    EXPECT_EQ(subject->text(), QStringLiteral("stored subject"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("stored text"));
    EXPECT_FALSE(form->IsModified());
}

// A note without a reminder: "Remind me on" and Save give a reminder on the
// note's own day, as the plain editor offers it (the picker is not empty).
TEST_F(NoteEditor, AReminderSetWithoutChoosingADayIsOnTheNotesDay)
{
    const s_Note note = AddNote(host, {1, "plain", "text", 0, CTimestamp(), ""});
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    host.Answers().Clear();
    // The day picker is left alone, so the day found in the row afterwards is the one the form
    // offered by itself.
    Item<QCheckBox>(form, Remind)->click();
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    const s_Note stored = Stored(note);
    EXPECT_EQ(stored.SET0 & 2, 2);
    const CTimestamp& r = stored.REMIND_DATE;
    EXPECT_TRUE(r.year == note.DATE.year && r.month == note.DATE.month && r.day == note.DATE.day && r.hour == 0)
        << r.year << "-" << r.month << "-" << r.day;
}

TEST_F(NoteEditor, UncheckingTheReminderClearsItAndItsResponsiblePerson)
{
    s_Note note = AddNote(host, {1, "plain", "text", 2 | 4, CTimestamp(2024, 3, 2), "why"});
    // The responsible person goes in with a second Add of the same note, before the window opens,
    // so the form loads with him set.
    note.REMIND_RESPONSIBLE = AccountID(Carl);
    ASSERT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 1021, 1), 0);
    UpdateCacheNow(host.Facade());
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    // The row holds the account's ID and the control its registration ID, so finding Carl here
    // shows that the form translated one into the other. It also makes the 0 after the save a real
    // change.
    EXPECT_EQ(Item<CRecordLinkCtrl>(form, Responsible)->m_rID, Carl);
    Item<QCheckBox>(form, Remind)->click();
    ASSERT_TRUE(Save(form));
    const s_Note stored = Stored(note);
    // The note began with 2 | 4 = 6. Unchecking the reminder must take the outcome bit along, not
    // just the 2.
    EXPECT_EQ(stored.SET0 & (2 | 4 | 8), 0);
    EXPECT_TRUE(stored.REMIND_DATE.IsNull());
    EXPECT_TRUE(stored.REMIND_TEXT.isEmpty());
    EXPECT_EQ(stored.REMIND_RESPONSIBLE, 0);
    EXPECT_FALSE(form->IsModified());
}

TEST_F(NoteEditor, AForcedDatabaseErrorLeavesNoteLinksAndOwnerUnchanged)
{
    const s_Note note = AddNote(host, {1, "plain", "text", 0, CTimestamp(), ""});
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    auto* subject = Item<QLineEdit>(form, Subject);
    subject->setText(QStringLiteral("lost?"));
    emit subject->textEdited(subject->text());
    ZqIDList add {Carl};
    Item<CRelListCtrl>(form, Others)->AddLinks(add);
    // The exception must exist before a trigger can name it. The trigger strikes at the link
    // insert and not at the note's row, so a note written outside the links' transaction would
    // keep the new subject and fail the check below.
    host.Execute("CREATE EXCEPTION E_NOTE_TEST_FORCED 'forced failure'");
    host.Execute("CREATE TRIGGER T_NOTE_TEST_FORCED FOR OBJECT_RELATION2 BEFORE INSERT AS BEGIN "
                 "EXCEPTION E_NOTE_TEST_FORCED; END");
    host.Answers().Clear();
    Save(form);
    EXPECT_EQ(Stored(note).SUBJECT, QStringLiteral("plain")) << "the note row was rolled back";
    EXPECT_EQ(Links(note.REG_ID, Carl, Plain), 0);
    EXPECT_GE(host.Answers().Count(), 1) << "the error is shown";
    EXPECT_TRUE(host.Logged(QStringLiteral("CNoteFormView::Save: ")));
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(subject->text(), QStringLiteral("lost?"));

    // Nothing is entered again: the failed save must have kept both the subject and the added link
    // pending, and the same form now writes them.
    host.Execute("DROP TRIGGER T_NOTE_TEST_FORCED");
    ASSERT_TRUE(Save(form));
    EXPECT_EQ(Stored(note).SUBJECT, QStringLiteral("lost?"));
    EXPECT_EQ(Links(note.REG_ID, Carl, Plain), 1);
}

TEST_F(NoteEditor, OwnerToggleIsRefusedToOthersThanTheOwner)
{
    s_Note note = AddNote(host, {1, "plain", "text", 2, CTimestamp(2024, 3, 2), ""});
    note.REMIND_RESPONSIBLE = AccountID(Carl);
    ASSERT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 1021, 1), 0);
    // Carl is the second user's account; the note belongs to that user and
    // to another database, whose records nobody here may hand on.
    host.Execute("UPDATE AUSER SET ACCOUNT_RID = '" + Rid(Carl) + "' WHERE ID = " + std::to_string(OtherUser));
    host.Execute("UPDATE REGISTRATION SET OWNER = OWNER + 77 WHERE ID = " + std::to_string(note.REG_ID));
    // With the account reference set above, the note's owner and the responsible person's user are
    // now the same user, which is the state the toggle shows as checked.
    SetOwner(host, note.REG_ID, OtherUser, 1);
    CRecordFormView* form = Open(note, "noteForm");
    ASSERT_NE(form, nullptr);
    auto* toggle = Item<QCheckBox>(form, OwnerToggle);
    // The toggle stays enabled although the change is not allowed; the refusal comes only with the
    // click.
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked()) << "the responsible person's user owns the note";
    host.Answers().Clear();
    // The click flips the box before the form can object, so finding it checked afterwards means
    // that the form set it back.
    toggle->click();
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("The record belongs to another database."));
    EXPECT_TRUE(toggle->isChecked()) << "redrawn from the data";
    EXPECT_FALSE(form->IsRegistrationModified());
    EXPECT_EQ(host.Facade().m_tabRegistration.Get(host.Database(), note.REG_ID).OWNERU, OtherUser);
}

TEST_F(NoteEditor, MailSavesItsSenderAndAddresseesAndAMeetingItsParticipants)
{
    // `sender` tells whether the From button and field are shown, `index` under which link kind
    // the To list is saved. Kind 4, the meeting, has participants and no sender; the others have
    // addressees.
    struct Case { int kind; const char* button; bool sender; std::int64_t index; };
    const Case cases[] = {{2, "  &To...", true, Addressee}, {3, "  &To...", true, Addressee},
                          {4, "Par&ticip...", false, Participant}, {5, "  &To...", true, Addressee}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        s_Note note = AddNote(host, {c.kind, "mail", "text", 0, CTimestamp(), ""});
        // Dora is stored as the sender for the meeting too, although its form shows none, so that
        // the save can be seen to reset FROM to 0 there.
        note.FROM = AccountID(Dora);
        ASSERT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 1021, c.kind), 0);
        UpdateCacheNow(host.Facade());
        CRecordFormView* form = Open(note, "mailNoteForm");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Item<QPushButton>(form, ToButton)->text(), QString::fromLatin1(c.button));
        EXPECT_EQ(Item(form, From)->isVisibleTo(form), c.sender);
        EXPECT_EQ(Item(form, FromButton)->isVisibleTo(form), c.sender);
        if (c.sender) {
            EXPECT_EQ(Item<CRecordLinkCtrl>(form, From)->m_rID, Dora);
            Item<CRecordLinkCtrl>(form, From)->SelectRecord(Carl);
        }
        // Different people go into the two lists, Carl into To and Dora into Others. If the form
        // mixed the lists up, the link counts after the save would be 0 instead of 1.
        ZqIDList to {Carl};
        Item<CRelListCtrl>(form, To)->AddLinks(to);
        ZqIDList other {Dora};
        Item<CRelListCtrl>(form, Others)->AddLinks(other);
        ASSERT_TRUE(Save(form));
        EXPECT_FALSE(form->IsModified());
        EXPECT_EQ(Stored(note).FROM, c.sender ? AccountID(Carl) : 0);
        EXPECT_EQ(Links(note.REG_ID, Carl, c.index), 1);
        EXPECT_EQ(Links(note.REG_ID, Dora, Plain), 1);
        if (c.kind == 2) {
            form->window()->resize(800, 600);
            EXPECT_FALSE(zq::test::Screenshot(form->window(), QStringLiteral("notes-mail-window")).isEmpty());
        }
        // Each round opens a note of its own; closing this window keeps its form out of the next
        // round.
        form->window()->close();
    }
}

// The plain editor and the mail text view are placed for no note: the test
// asks for them and places them beside the note editor.
class PlainNoteForms : public NoteEditor
{
protected:
    void SetUp() override
    {
        // The host must be running before a view can be asked for and placed.
        NoteEditor::SetUp();
        for (const int view : {37519, 37520}) {
            // Asks the modules for the view by its number and then places it for note kinds 1 and
            // 2, the ones the tests below use: two views by two kinds, four places.
            host.Broadcast(zq::dyn::IdRequest(DYNMSG_VIEW, view));
            for (const int kind : {1, 2}) {
                const s_DynViewPlace place {NoteTable, kind, view};
                host.Services()->AddViewPlace(&place);
            }
        }
    }
    // Like Open, but for a view that is not the page shown first. Every folder frame that lists
    // viewID is told to show it, and the wait ends once the view is visible and the editor's page
    // is gone. V may be a record form or a plain frame view, and both class and object name must
    // match.
    template <class V>
    V* Page(const s_Note& note, int viewID, const char* name)
    {
        QWidget* window = host.OpenRecord(note.REG_ID);
        if (!window)
            return nullptr;
        for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
            if (folder->viewIDs.contains(viewID))
                folder->ShowPage(viewID, true);
        V* page = nullptr;
        // The editor's page that was shown first is gone once the switch is done.
        zq::test::WaitFor([&] {
            page = window->findChild<V*>(QString::fromLatin1(name));
            return page && page->isVisible() && !window->findChild<QWidget*>(QStringLiteral("noteForm"))
                && !window->findChild<QWidget*>(QStringLiteral("mailNoteForm"));
        });
        return page;
    }
};

TEST_F(PlainNoteForms, PlainEditorRefusesAReminderBothCompletedAndFailed)
{
    const s_Note note = AddNote(host, {1, "plain", "text", 2 | 4 | 8, CTimestamp(2024, 3, 1), "both"});
    auto* form = Page<CRecordFormView>(note, 37519, "plainNoteForm");
    ASSERT_NE(form, nullptr);
    auto* text = Item<QPlainTextEdit>(form, Text);
    // The plain editor numbers its outcome boxes differently from the note editor, so Completed
    // and Failed of the enum are not used here; Text and RemindDate are shared.
    auto* completed = Item<QCheckBox>(form, 11025);
    auto* failed = Item<QCheckBox>(form, 11026);
    auto* remindDate = Item<CExtDateTimeCtrl>(form, RemindDate);
    ASSERT_TRUE(text && completed && failed && remindDate);
    EXPECT_TRUE(completed->isChecked() && failed->isChecked());
    // QPlainTextEdit reports setPlainText through textChanged, so no signal has to be sent by hand
    // as for a subject line.
    text->setPlainText(QStringLiteral("edited"));

    // Both outcomes are checked in both rounds. The first round adds the earlier day, and its
    // message shows that the day is tested before the outcomes.
    struct Case { const char* what; CTimestamp remind; const char* message; };
    const Case cases[] = {
        {"the day before: refused first", CTimestamp(2024, 2, 29), "Reminder before date !"},
        {"both outcomes", CTimestamp(2024, 3, 1), "Reminder cannot be completed and failed together !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Answers().Clear();
        remindDate->SetTime(c.remind);
        Save(form);
        EXPECT_EQ(host.Answers().LastText(), QString::fromLatin1(c.message));
        EXPECT_EQ(Stored(note).TEXT, QStringLiteral("text"));
        EXPECT_TRUE(form->IsModified());
    }
    failed->click();  // unchecking leaves Completed
    EXPECT_TRUE(completed->isChecked());
    // The note editor's page, switched away from but not yet destroyed, also
    // hears the save's change notice and reloads outside its window: its
    // message is the record window's business, not this form's.
    Save(form);
    const s_Note stored = Stored(note);
    EXPECT_EQ(stored.TEXT, QStringLiteral("edited"));
    // The stored bits go from 14 to 6: only Failed, the 8, was taken away.
    EXPECT_EQ(stored.SET0 & (2 | 4 | 8), 2 | 4);
}

TEST_F(PlainNoteForms, MailTextViewSavesDateAndTextAndSaysWhenTheNoteIsGone)
{
    const s_Note note = AddNote(host, {2, "mail", "body", 0, CTimestamp(), ""});
    // The view is looked up as a CFrameView, which the Save helper does not take, so its commands
    // are sent through onCommand directly.
    auto* view = Page<CFrameView>(note, 37520, "mailTextView");
    ASSERT_NE(view, nullptr);
    auto* date = Item<CDateEdit>(view, 10411);
    auto* text = Item<QPlainTextEdit>(view, Text);
    ASSERT_TRUE(date && text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("body"));

    date->setText(QStringLiteral("no date"));
    text->setPlainText(QStringLiteral("not saved"));
    // True here means only that the command was handled, not that anything was written; the stored
    // text has to tell.
    EXPECT_TRUE(view->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(note).TEXT, QStringLiteral("body")) << "an invalid date writes nothing";

    date->SetDate(CTimestamp(2024, 5, 6), 0);
    text->setPlainText(QStringLiteral("saved"));
    // Drops whatever the refused save may have said, so that the count below judges the second
    // save alone.
    host.Answers().Clear();
    EXPECT_TRUE(view->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(note).TEXT, QStringLiteral("saved"));
    EXPECT_EQ(host.Answers().Count(), 0) << "a saved note is shown again, nothing said: "
                                         << host.Answers().LastText().toStdString();
    EXPECT_EQ(Stored(note).DATE.day, 6);

    // The row is deleted behind the view's back, and the cache is then brought up to date so that
    // the refresh cannot find the old note there.
    host.Execute("DELETE FROM NOTE WHERE ID = " + std::to_string(note.ID));
    UpdateCacheNow(host.Facade());
    host.Answers().Clear();
    // Differs from the last stored text "saved", so the final check shows that a refresh without a
    // row leaves the typed text in place.
    text->setPlainText(QStringLiteral("kept"));
    EXPECT_TRUE(view->onCommand(zq::frames::CmdRefresh));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("This record no longer exists !"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("kept"));
}

} // namespace
