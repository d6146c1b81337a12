// The task form in its record window on the module test host: zqTodo and
// zqAdmin on a scratch database, tasks stored by the task table object,
// accounts and a second user by SQL, controls found by their IDs.
#include "TaskTestSupport.h"

#include "core/AppMessageBox.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CTimeEdit.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordLinkCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace zq::tasks::test;

namespace {

// IDs are unique within one form but not across them: 1756 is a duration box on the task form and
// on the simple form, and 10053 is the start date here and the due date of the recurrence editor.
// Look a control up in the form it belongs to.
constexpr int StartLabel = 10131, StartDate = 10053, StartTime = 1755, DurationRadio = 10123, Duration = 1756,
              EndRadio = 10124, EndDate = 10054, EndTime = 1757, Status = 1013, Subject = 10119,
              Responsible = 11042, ResponsibleOwner = 10139, Supervisor = 11043, Parent = 11045, ParentLabel = 10126;
constexpr int RecurrenceView = 37013;
// The first two are registration IDs, the numbers that link controls carry in m_rID. PaulasUser is
// an AUSER ID, the kind of number stored in OWNERU.
constexpr std::int64_t Paula = 73001, Quentin = 73002, PaulasUser = 73050;

// Builds the text form of a record ID, so 73001 becomes "973001". SetUp writes it both to
// REGISTRATION.REG_ID and to AUSER.ACCOUNT_RID, and the two must match for Paula to be found as
// the person behind her user.
std::string Rid(std::int64_t rID) { return "9" + std::to_string(rID); }

class TaskForm : public TaskHost
{
protected:
    // The base set-up goes first because everything below works through Host() and Facade(). The
    // rows are written anew for each test, as the fixture is built once per test.
    void SetUp() override
    {
        TaskHost::SetUp();
        // Two persons; Paula has a user of her own, Quentin none.
        for (const auto& [rID, name] : {std::pair {Paula, "Paula Person"}, std::pair {Quentin, "Quentin Quill"}}) {
            // INSERT ... SELECT takes DB_ID from the ABASE row 1010 and would insert nothing if
            // that row were absent. The owner is the lowest user ID present at this point, before
            // Paula's user is added, so neither person starts out owned by PaulasUser.
            Host().Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, "
                           "OWNERU, OWNERG, UMASK, \"TYPE\") SELECT " + std::to_string(rID) + ", '" + Rid(rID)
                           + "', 'ACCOUNT', 1021, DB_ID, 2, 104, (SELECT MIN(ID) FROM AUSER), 0, 1, 0 FROM ABASE "
                             "WHERE ID = 1010");
            // The account row has an ID of its own, 500000 above the registration ID: Paula's is
            // 573001. AccountID() repeats this sum, so change both together.
            Host().Execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(rID + 500000) + ", "
                           + std::to_string(rID) + ", '" + name + "')");
        }
        // ACCOUNT_RID ties the user to Paula's account. No such row names Quentin, which is what
        // makes the owner check box refuse him later.
        Host().Execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK, ACCOUNT_RID) SELECT "
                       + std::to_string(PaulasUser) + ", 0, 'PAULA', 'second user', 0, DB_ID, 1, '" + Rid(Paula)
                       + "' FROM ABASE WHERE ID = 1010");
        // The rows written beside the program reach its caches.
        UpdateCacheNow(Facade());
    }

    // A task of the kind stored through the table object.
    s_Task Store(int kind, CTimestamp date, int duration = 30, std::int64_t responsible = 0)
    {
        // The returned copy carries the ID and REG_ID that the tests use afterwards, so it is
        // returned after Add has had its address. The responsible argument is an account ID, not a
        // registration ID; 0 means none.
        s_Task t;
        t.SUBJECT = QStringLiteral("Call back");
        t.DATE = date;
        t.DURATION = duration;
        t.REMIND = 15;
        t.PRIORITY = 1;
        t.RESPONSIBLE = responsible;
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in
        // a function that returns a task.
        EXPECT_EQ(Tasks()->Add(Db(), &t, 1021, kind), 0);
        return t;
    }
    // Opens the record's window and returns the form with the given Qt object name. The result is
    // null when no window opens or no child has that name, so callers assert on it before using
    // it.
    CRecordFormView* Open(std::int64_t rID, const QString& name = QStringLiteral("taskForm"))
    {
        QWidget* window = Host().OpenRecord(rID);
        if (!window)
            return nullptr;
        // The recurrence editor is the second page of the recurrent task's upper pane.
        if (name == QStringLiteral("recurrenceForm"))
            for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
                if (folder->viewIDs.contains(RecurrenceView))
                    folder->ShowPage(RecurrenceView, true);
        // The lambda assigns this pointer by reference on every poll, so it still holds the last
        // child found when the wait ends.
        CRecordFormView* form = nullptr;
        zq::test::WaitFor([&] {
            form = window->findChild<CRecordFormView*>(name);
            return form && form->isVisible();
        });
        return form;
    }
    // Finds a control by its ID below the given form and casts it to the wanted class. The cast
    // gives null for a control of another class, so the template argument has to agree with what
    // the form really builds.
    template <class W = QWidget>
    W* Item(QWidget* form, int id)
    {
        return qobject_cast<W*>(zq::win::dlgItem(form, id));
    }
    // RESPONSIBLE and SUPERVISOR hold account IDs while the link controls show registration IDs.
    // Quentin is 73002 in m_rID and 573002 in the task row.
    std::int64_t AccountID(std::int64_t rID) { return rID + 500000; }
};

TEST_F(TaskForm, RecurrentTaskShowsDueDateAndAnOverrideItsParent)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 2, CTimestamp(2026, 3, 10, 9, 0), CTimestamp(2026, 4, 10));
    const s_Task plain = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0));
    const s_Task overriding = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 12, 9, 0));
    // Makes the third task stand in for the rule's occurrence of 12 March, which is a valid one:
    // every 2 days from the 10th gives 10, 12, 14. REG_ID names the rule's record, and that is the
    // parent the overriding task must show.
    Host().Execute("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (73900, "
                   + std::to_string(rule.REG_ID) + ", '2026-03-12 09:00:00', " + std::to_string(rule.ID) + ", "
                   + std::to_string(overriding.ID) + ")");
    // The end flag covers the end date and its radio button, the parent flag the parent label and
    // link. A rule has neither, a plain task has the end, and an overriding task has both.
    struct Case { std::int64_t rID; const char* label; bool end; bool parent; };
    const Case cases[] = {
        {rule.REG_ID, "Due date", false, false},
        {plain.REG_ID, "Start date", true, false},
        {overriding.REG_ID, "Start date", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CRecordFormView* form = Open(c.rID);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Item<QLabel>(form, StartLabel)->text(), QString::fromLatin1(c.label));
        // isVisibleTo asks whether the control is hidden relative to the form, so the answer does
        // not depend on whether the window itself is on screen.
        EXPECT_EQ(Item(form, EndDate)->isVisibleTo(form), c.end);
        EXPECT_EQ(Item(form, EndRadio)->isVisibleTo(form), c.end);
        EXPECT_EQ(Item(form, ParentLabel)->isVisibleTo(form), c.parent);
        auto* parent = Item<CRecordLinkCtrl>(form, Parent);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->isVisibleTo(form), c.parent);
        // A link without a record holds 0, so the empty case is checked as well as the hidden one.
        EXPECT_EQ(parent->m_rID, c.parent ? rule.REG_ID : 0);
        // Filling the controls from the row must not count as an edit; otherwise merely opening a
        // task would leave unsaved changes.
        EXPECT_FALSE(form->IsModified());
        form->window()->close();
    }
}

// Follows one task through the two ways of giving its length, by end time and by duration, with
// refused entries between them. The steps build on each other: the refusals rely on the 120
// minutes saved first, and the last save relies on the radio button left by the second refusal.
TEST_F(TaskForm, EndDateStoresTheDurationAndReloadsItAsText)
{
    const s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0));
    CRecordFormView* form = Open(task.REG_ID);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Item<CExtCombo>(form, Duration)->currentText(), QStringLiteral("30 minutes"));
    // Choosing the end swaps which input is open: the end date becomes enabled and the duration
    // box disabled, so just one of them can define the length.
    Item<QRadioButton>(form, EndRadio)->click();
    EXPECT_TRUE(Item(form, EndDate)->isEnabled());
    EXPECT_FALSE(Item(form, Duration)->isEnabled());
    // The first argument is in minutes after midnight: 11 * 60 is 11:00. With the start at 09:00
    // the save must store 120 minutes, shown afterwards as "2 hours".
    Item<CTimeEdit>(form, EndTime)->SetTime(11 * 60, 10);
    ASSERT_TRUE(form->IsModified());
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    const s_Task stored = Stored(task.ID);
    EXPECT_EQ(stored.DURATION, 120);
    // Bit 0 of SET0 records that the length was given by its end. It is set here and must be
    // cleared again once the task is saved by duration.
    EXPECT_EQ(stored.SET0 & 1, 1);
    EXPECT_EQ(stored.REMIND, 15) << "the hidden reminder is not stored";
    EXPECT_EQ(Item<CExtCombo>(form, Duration)->currentText(), QStringLiteral("2 hours"));
    EXPECT_FALSE(form->IsModified());

    // Refusals leave the row as it was.
    struct Refusal { const char* name; std::function<void()> edit; QString message; };
    // Each edit breaks one rule. 08:00 lies before the 09:00 start; "soon" cannot be read as a
    // duration, and needs the duration radio first because the box is disabled while the end is in
    // charge.
    const Refusal refusals[] = {
        {"end before start", [&] { Item<CTimeEdit>(form, EndTime)->SetTime(8 * 60, 10); },
         QStringLiteral("End date before start date")},
        {"unreadable duration", [&] {
             Item<QRadioButton>(form, DurationRadio)->click();
             Item<CExtCombo>(form, Duration)->setEditText(QStringLiteral("soon"));
         }, QStringLiteral("Duration format error")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Reloads the stored row so that the second case does not start from the first one's
        // rejected end time.
        ASSERT_TRUE(form->onCommand(zq::frames::CmdRefresh));
        r.edit();
        // Cleared after the edit and right before the save, so the text compared below can come
        // from nothing but the save.
        Host().Answers().Clear();
        EXPECT_FALSE(form->onCommand(zq::frames::CmdSave));
        EXPECT_EQ(Host().Answers().LastText(), r.message);
        EXPECT_EQ(Stored(task.ID).DURATION, 120);
        // A refused save must leave the form marked as changed, or the user's entry could be lost
        // without a question.
        EXPECT_TRUE(form->IsModified());
    }
    // "2h" through the duration box.
    Item<CExtCombo>(form, Duration)->setEditText(QStringLiteral("2h"));
    // No refresh has run since the second refusal, so the duration radio is still chosen. That is
    // why the save below clears bit 0 of SET0.
    Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Call back at two"));
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(task.ID).SET0 & 1, 0);
    EXPECT_EQ(Stored(task.ID).SUBJECT, QStringLiteral("Call back at two"));
}

// A rule's due date may move, but just onto a day the rule produces. Every 2 days from 10 March
// gives 10, 12 and 14 March, so the 11th is refused and the 12th accepted.
TEST_F(TaskForm, DueDateOfARecurrentTaskMustBeAnOccurrence)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 2, CTimestamp(2026, 3, 10, 9, 0), CTimestamp(2026, 4, 10));
    CRecordFormView* form = Open(rule.REG_ID);
    ASSERT_NE(form, nullptr);
    Item<CExtDateTimeCtrl>(form, StartDate)->SetTime(CTimestamp(2026, 3, 11));
    // The date was set by code, not typed. Marking the form changed here makes the save run its
    // checks without relying on what the setter reports.
    form->SetModified(1, true, false);
    EXPECT_FALSE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("'Due date' is not a valid recurrent date"));
    // The stored day is still the 10th, so the check came before any lasting write.
    EXPECT_EQ(Stored(rule.ID).DATE.day, 10);
    Item<CExtDateTimeCtrl>(form, StartDate)->SetTime(CTimestamp(2026, 3, 12));
    // The form needs no second mark: the refused save left it modified.
    EXPECT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(rule.ID).DATE.day, 12);
    // The date put in the control has no time of day, yet 9 o'clock is stored. The save has to
    // join the new day with the time the task already had.
    EXPECT_EQ(Stored(rule.ID).DATE.hour, 9);
}

// Covers a responsible person without a user and one with a user. The tick changes OWNERU in the
// form's registration at once, while the database changes at the save.
TEST_F(TaskForm, OwnerCheckBoxHandsTheRecordToTheResponsiblesUser)
{
    const s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0), 30, AccountID(Quentin));
    CRecordFormView* form = Open(task.REG_ID);
    ASSERT_NE(form, nullptr);
    // Kept from the loaded registration, to prove later that unticking restores exactly this
    // owner.
    const std::int64_t owner = form->Registration().OWNERU;
    auto* box = Item<QCheckBox>(form, ResponsibleOwner);
    auto* responsible = Item<CRecordLinkCtrl>(form, Responsible);
    // The row was stored with account 573002; the control must have translated it to the
    // registration ID 73002.
    ASSERT_EQ(responsible->m_rID, Quentin);
    ASSERT_TRUE(box->isEnabled());
    box->click();
    EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("Account 'Quentin Quill' has no user assigned to"));
    // The refusal has to undo the whole click: same owner, box unticked, form unchanged.
    EXPECT_EQ(form->Registration().OWNERU, owner);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(form->IsModified());

    // Paula has a user: the tick hands the record over, the untick gives it back.
    responsible->SelectRecord(Paula);
    // Data and registration have separate change flags. Picking another responsible touches the
    // task row, and ticking the owner box touches the registration row.
    EXPECT_TRUE(form->IsDataModified());
    box->click();
    EXPECT_EQ(form->Registration().OWNERU, PaulasUser);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form->IsRegistrationModified());
    box->click();
    EXPECT_EQ(form->Registration().OWNERU, owner);
    // A third click ticks the box again, so the save below has both a new responsible and a new
    // owner to write.
    box->click();
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    // Read by SQL, so the check sees the database and not the form's own copy of the registration.
    EXPECT_EQ(Count(QStringLiteral("SELECT OWNERU FROM REGISTRATION WHERE ID = %1").arg(task.REG_ID)), PaulasUser);
    EXPECT_EQ(Stored(task.ID).RESPONSIBLE, AccountID(Paula));
}

TEST_F(TaskForm, LinkKeysFollowTheirFlags)
{
    s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0), 30, AccountID(Quentin));
    task.SUPERVISOR = AccountID(Paula);
    // The struct goes through Add a second time with the supervisor filled in, since Store takes
    // no supervisor.
    ASSERT_EQ(Tasks()->Add(Db(), &task, 1021, 0), 0);
    CRecordFormView* form = Open(task.REG_ID);
    ASSERT_NE(form, nullptr);
    auto* responsible = Item<CRecordLinkCtrl>(form, Responsible);
    auto* supervisor = Item<CRecordLinkCtrl>(form, Supervisor);
    // Both links hold a person, and the same key is sent to each. The responsible ignores Delete
    // and leaves the form unmodified; the supervisor drops to 0 and marks it modified.
    QTest::keyClick(responsible, Qt::Key_Delete);
    EXPECT_EQ(responsible->m_rID, Quentin);
    EXPECT_FALSE(form->IsModified());
    QTest::keyClick(supervisor, Qt::Key_Delete);
    EXPECT_EQ(supervisor->m_rID, 0);
    EXPECT_TRUE(form->IsModified());
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(task.ID).SUPERVISOR, 0);
    EXPECT_EQ(Stored(task.ID).RESPONSIBLE, AccountID(Quentin));
}

// A save writes two rows, the task and its registration. The second write is made to fail, and the
// first must then be undone while the form keeps what the user typed.
TEST_F(TaskForm, FailedSaveWritesNothingAndKeepsTheEdits)
{
    const s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0), 30, AccountID(Paula));
    CRecordFormView* form = Open(task.REG_ID);
    ASSERT_NE(form, nullptr);
    Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Changed"));
    form->SetModified(1, true, false);
    // Paula has a user, so the tick changes the registration. Without it the save would send no
    // such owner and the trigger below would not fire.
    Item<QCheckBox>(form, ResponsibleOwner)->click();
    ASSERT_TRUE(form->IsRegistrationModified());
    // The registration write fails after the task row was written.
    Host().Execute("CREATE EXCEPTION TASKFORM_BROKEN 'registration refused'");
    // The trigger refuses just the update that hands a record to Paula's user, so other
    // registration updates still pass.
    Host().Execute("CREATE TRIGGER TASKFORM_BROKEN FOR REGISTRATION BEFORE UPDATE AS BEGIN "
                   "IF (NEW.OWNERU = " + std::to_string(PaulasUser) + ") THEN EXCEPTION TASKFORM_BROKEN; END");
    EXPECT_FALSE(form->onCommand(zq::frames::CmdSave));
    // The old subject shows that the task row did not keep its new value when the registration was
    // refused.
    EXPECT_EQ(Stored(task.ID).SUBJECT, QStringLiteral("Call back"));
    EXPECT_NE(Count(QStringLiteral("SELECT OWNERU FROM REGISTRATION WHERE ID = %1").arg(task.REG_ID)), PaulasUser);
    // Both the flag and the text survive, so the user can save again once the cause is gone.
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Item<QLineEdit>(form, Subject)->text(), QStringLiteral("Changed"));
    EXPECT_TRUE(Host().Logged(QStringLiteral("CTaskTaskView::Save: ")));
}

// Another user's change reaches the form at the refresh's notice, as every
// record form shows it; edits not saved yet stay.
TEST_F(TaskForm, AnotherUsersChangeShowsInACleanFormAndLeavesUnsavedEditsAlone)
{
    const s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0));
    CRecordFormView* form = Open(task.REG_ID);
    ASSERT_NE(form, nullptr);
    auto* subject = Item<QLineEdit>(form, Subject);
    ASSERT_NE(subject, nullptr);
    // Plain SQL goes past the program, as a change from another machine would. The form can learn
    // of it through the cache update that follows.
    Host().Execute("UPDATE TASK SET SUBJECT = 'Changed elsewhere' WHERE ID = " + std::to_string(task.ID));
    UpdateCacheNow(Facade());
    // Polled rather than checked at once, because the form may take up the change after
    // UpdateCacheNow has returned.
    EXPECT_TRUE(zq::test::WaitFor([&] { return subject->text() == QStringLiteral("Changed elsewhere"); }));
    EXPECT_FALSE(form->IsModified());

    // A later task's clean form changed in the same write hears of it after
    // this one (notices go out in the order of their rIDs).
    const s_Task later = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 11, 9, 0));
    CRecordFormView* laterForm = Open(later.REG_ID);
    ASSERT_NE(laterForm, nullptr);
    // Real key strokes are used here instead of setText, to show that typing by itself marks the
    // form changed. Selecting all first makes the new text replace the old one.
    subject->setFocus();
    subject->selectAll();
    QTest::keyClicks(subject, QStringLiteral("Typed here"));
    ASSERT_EQ(subject->text(), QStringLiteral("Typed here"));
    ASSERT_TRUE(form->IsModified()) << "typing in the subject marks the form changed";
    // One statement changes both rows, so a single cache update carries both notices.
    Host().Execute("UPDATE TASK SET SUBJECT = 'Changed again' WHERE ID IN (" + std::to_string(task.ID) + ", "
                   + std::to_string(later.ID) + ")");
    UpdateCacheNow(Facade());
    // Nothing visible happens in a form that keeps its edits, so an immediate check would prove
    // little. Once the later form shows the new subject, the notice for the first one has already
    // gone out.
    EXPECT_TRUE(zq::test::WaitFor(
        [&] { return Item<QLineEdit>(laterForm, Subject)->text() == QStringLiteral("Changed again"); }));
    EXPECT_EQ(subject->text(), QStringLiteral("Typed here"));
    EXPECT_TRUE(form->IsModified());
}

TEST_F(TaskForm, DateChangedNoticeUpdatesOnlyTheStartAndStatus)
{
    const s_Task rule = StoreRule(TASK_REC_DAILY, 1, CTimestamp(2026, 3, 10, 9, 0), CTimestamp(2026, 4, 10));
    CRecordFormView* form = Open(rule.REG_ID);
    ASSERT_NE(form, nullptr);
    // Three columns change behind the form's back, but no cache update follows. The message below
    // is what tells the form about them.
    Host().Execute("UPDATE TASK SET \"DATE\" = '2026-03-15 09:00:00', \"TYPE\" = 1, SUBJECT = 'Elsewhere' WHERE ID = "
                   + std::to_string(rule.ID));
    // The checks follow without a wait, so the form must have read the new date and status by the
    // time sendMsg returns.
    zq::win::sendMsg(form, zq::win::WM_TASK_DATECHANGED, 0, 0);
    EXPECT_EQ(Item<CExtDateTimeCtrl>(form, StartDate)->GetTimestamp().day, 15);
    EXPECT_EQ(Item<CExtCombo>(form, Status)->GetSelKey(), 1);
    // The row now says 'Elsewhere', yet the box keeps "Rule". Reloading everything on this notice
    // would overwrite a subject the user is editing.
    EXPECT_EQ(Item<QLineEdit>(form, Subject)->text(), QStringLiteral("Rule"));
}

// ---------------------------------------------------------------- the simple task form

constexpr int SimpleBell = 10084, SimpleRemind = 1723, SimpleDuration = 1756, SimpleSubject = 1178;

// The bell decides whether there is a reminder at all: unticked means REMIND 0 and an empty,
// disabled box. The first record goes from 15 minutes to none, the second from none to 5.
TEST_F(TaskForm, SimpleFormBellReminderDurationAndSubject)
{
    s_Task withBell = Store(TASK_KIND_SIMPLE, CTimestamp(2026, 3, 10, 9, 0));
    s_Task silent = Store(TASK_KIND_SIMPLE, CTimestamp(2026, 3, 10, 9, 0));
    // Store gives every task a 15 minute reminder, so the silent one is changed and passed to Add
    // again.
    silent.REMIND = 0;
    ASSERT_EQ(Tasks()->Add(Db(), &silent, 1021, 0), 0);

    CRecordFormView* form = Open(withBell.REG_ID, QStringLiteral("simpleTaskForm"));
    ASSERT_NE(form, nullptr);
    auto* bell = Item<QCheckBox>(form, SimpleBell);
    auto* remind = Item<CExtCombo>(form, SimpleRemind);
    EXPECT_TRUE(bell->isChecked());
    EXPECT_EQ(remind->currentText(), QStringLiteral("15 minutes"));
    bell->click();
    EXPECT_TRUE(remind->currentText().isEmpty());
    EXPECT_FALSE(remind->isEnabled());
    Item<CExtCombo>(form, SimpleDuration)->setEditText(QStringLiteral("2h"));
    // The subject column holds 255 characters: the box takes no more.
    Item<QPlainTextEdit>(form, SimpleSubject)->setPlainText(QString(300, QLatin1Char('s')));
    // 300 characters go in and 255 stay, so the text is cut in the box where the user sees it and
    // the save has nothing left to shorten.
    EXPECT_EQ(Item<QPlainTextEdit>(form, SimpleSubject)->toPlainText().size(), 255);
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(withBell.ID).REMIND, 0);
    EXPECT_EQ(Stored(withBell.ID).DURATION, 120);
    EXPECT_EQ(Stored(withBell.ID).SUBJECT.size(), 255);
    form->window()->close();

    form = Open(silent.REG_ID, QStringLiteral("simpleTaskForm"));
    ASSERT_NE(form, nullptr);
    // The first window has been closed, so the controls are looked up again in the new form; the
    // old pointers belong to the earlier one.
    bell = Item<QCheckBox>(form, SimpleBell);
    remind = Item<CExtCombo>(form, SimpleRemind);
    EXPECT_FALSE(bell->isChecked());
    bell->click();
    // There was no earlier reminder to return to, so ticking the bell offers 5 minutes.
    EXPECT_EQ(remind->currentText(), QStringLiteral("5 minutes"));
    // An unreadable reminder is refused, not stored as -1.
    remind->setEditText(QStringLiteral("later"));
    EXPECT_FALSE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Host().Answers().LastText(), QStringLiteral("Duration format error"));
    // The refusal leaves the stored 0 in place. Correcting the text in the same form is then
    // enough for the save to succeed.
    EXPECT_EQ(Stored(silent.ID).REMIND, 0);
    remind->setEditText(QStringLiteral("5 minutes"));
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Stored(silent.ID).REMIND, 5);
}

TEST_F(TaskForm, SimpleFormWritesAPermissionsChange)
{
    const s_Task task = Store(TASK_KIND_SIMPLE, CTimestamp(2026, 3, 10, 9, 0));
    CRecordFormView* form = Open(task.REG_ID, QStringLiteral("simpleTaskForm"));
    ASSERT_NE(form, nullptr);
    // Held by reference so that the assignments below replace the service itself and not a copy.
    auto& slot = Host().Services()->SelectPermissions;
    const auto saved = slot;
    // Stands in for the permissions choice: it changes the mask in the row it is given and returns
    // 1 to report that the choice was accepted.
    slot = [](s_Registration* row) -> int {
        row->UMASK = 7;
        return 1;
    };
    form->onCommand(zq::frames::CmdChangeOwner);
    // Put back before the first ASSERT. A failing ASSERT leaves the test at once, and the
    // replacement would otherwise stay in place.
    slot = saved;
    ASSERT_TRUE(form->IsRegistrationModified());
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Count(QStringLiteral("SELECT UMASK FROM REGISTRATION WHERE ID = %1").arg(task.REG_ID)), 7);
}

// ---------------------------------------------------------------- the recurrence editor

constexpr int RecDaily = 1748, RecWeekly = 1749, RecDailyEvery = 10016, RecWeeklyEvery = 10024, RecMonthDay = 10026,
              RecMonthlyEvery = 10025, RecUntil = 10086, RecDue = 10053, RecWednesday = 10019;

TEST_F(TaskForm, RecurrenceEditorRefusesBrokenRules)
{
    // 10 March 2026 is a Tuesday.
    const CTimestamp tuesday(2026, 3, 10, 9, 30), end(2026, 5, 1);
    // weekDays is a bit mask with Monday as bit 0, so 1 is Monday and 2 is Tuesday. A null edit
    // means that the stored rule is already the broken one.
    struct Case {
        const char* name;
        int type;
        CTimestamp start;
        int weekDays;
        std::function<void(QWidget*)> edit;
        QString message;
    };
    // Each case breaks one rule and keeps the rest in order. The case without a number of weeks
    // has mask 2, which fits the Tuesday start, so the weekday check cannot be what refuses it.
    // Day 0 must give "Wrong entry", not the message about the start day, so the range is checked
    // before the match.
    const Case cases[] = {
        {"weekly on a Tuesday with only Mon", TASK_REC_WEEKLY, tuesday, 1, nullptr,
         QStringLiteral("Start date is not one of the selected days of week")},
        {"monthly day 31 from the 30th", TASK_REC_MONTHLY, CTimestamp(2026, 3, 30, 9, 0), 0,
         [this](QWidget* f) { Item<QLineEdit>(f, RecMonthDay)->setText(QStringLiteral("31")); },
         QStringLiteral("Start date is not the 31 day of month")},
        {"until equal to start", TASK_REC_DAILY, tuesday, 0,
         [this](QWidget* f) { Item<CExtDateTimeCtrl>(f, RecUntil)->SetTime(CTimestamp(2026, 3, 10)); },
         QStringLiteral("Until date must be greater than start date")},
        {"no rule type", TASK_REC_NONE, tuesday, 0, nullptr,
         QStringLiteral("'Due date' is not a valid recurrence date")},
        {"every 0 days", TASK_REC_DAILY, tuesday, 0,
         [this](QWidget* f) { Item<QLineEdit>(f, RecDailyEvery)->setText(QStringLiteral("0")); },
         QStringLiteral("Wrong entry")},
        {"no number of weeks", TASK_REC_WEEKLY, tuesday, 2,
         [this](QWidget* f) { Item<QLineEdit>(f, RecWeeklyEvery)->clear(); }, QStringLiteral("Wrong entry")},
        {"monthly day 0", TASK_REC_MONTHLY, tuesday, 0,
         [this](QWidget* f) { Item<QLineEdit>(f, RecMonthDay)->setText(QStringLiteral("0")); },
         QStringLiteral("Wrong entry")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The task is filled by hand because the cases need weekday masks and month days that
        // StoreRule takes no argument for.
        s_Task t;
        t.SUBJECT = QStringLiteral("Rule");
        t.REC_TYPE = c.type;
        t.REC_EVERY = 1;
        t.REC_WEEK_DAYS = c.weekDays;
        // Follows the start, so the monthly case from 30 March is consistent until its edit types
        // 31.
        t.REC_MONTH_DAY = c.start.day;
        t.REC_START = c.start;
        t.REC_END = end;
        t.DATE = c.start;
        // The table object accepts even the rules the editor refuses, so the checks under test lie
        // in the form and not in the store.
        ASSERT_EQ(Tasks()->Add(Db(), &t, 1021, TASK_KIND_RECURRENT), 0);
        CRecordFormView* form = Open(t.REG_ID, QStringLiteral("recurrenceForm"));
        ASSERT_NE(form, nullptr);
        // An empty std::function throws when called, so cases without an edit must be skipped.
        if (c.edit)
            c.edit(form);
        // Cases without an edit have changed nothing, so the form is marked by hand to make the
        // save check the rule.
        form->SetModified(1, true, false);
        Host().Answers().Clear();
        EXPECT_FALSE(form->onCommand(zq::frames::CmdSave));
        EXPECT_EQ(Host().Answers().LastText(), c.message);
        // Type, interval and end are compared with the values stored at the start, so a partly
        // written rule would be noticed.
        const s_Task stored = Stored(t.ID);
        EXPECT_EQ(stored.REC_TYPE, c.type);
        EXPECT_EQ(stored.REC_EVERY, 1);
        EXPECT_EQ(Show(stored.REC_END), Show(end));
        form->window()->close();
    }
}

TEST_F(TaskForm, RecurrenceEditorWeeklyClickAndSave)
{
    // 11 March 2026 is a Wednesday.
    const s_Task rule = StoreRule(TASK_REC_DAILY, 3, CTimestamp(2026, 3, 11, 9, 30), CTimestamp(2026, 5, 1));
    CRecordFormView* form = Open(rule.REG_ID, QStringLiteral("recurrenceForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Item<QLineEdit>(form, RecDailyEvery)->text(), QStringLiteral("3"));
    // Switching to weekly prepares a rule that fits the start: the start's own weekday is ticked
    // and the interval begins at 1 instead of taking over the 3 days.
    Item<QRadioButton>(form, RecWeekly)->click();
    EXPECT_TRUE(Item<QCheckBox>(form, RecWednesday)->isChecked());
    EXPECT_EQ(Item<QLineEdit>(form, RecWeeklyEvery)->text(), QStringLiteral("1"));
    EXPECT_FALSE(Item(form, RecDailyEvery)->isVisibleTo(form));
    EXPECT_TRUE(form->IsModified());
    // The next Wednesday as the due day.
    Item<CExtDateTimeCtrl>(form, RecDue)->SetTime(CTimestamp(2026, 3, 18));
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    const s_Task stored = Stored(rule.ID);
    EXPECT_EQ(stored.REC_TYPE, TASK_REC_WEEKLY);
    EXPECT_EQ(stored.REC_EVERY, 1);
    // Monday is bit 0, so Wednesday is bit 2 and the stored mask is 4.
    EXPECT_EQ(stored.REC_WEEK_DAYS, 1 << 2);
    EXPECT_EQ(Show(stored.DATE), "18.03.2026 09:30:00") << "due at the rule's time of day";
    // Moving the due day to the 18th leaves the rule's start on the 11th; the two dates are stored
    // separately.
    EXPECT_EQ(Show(stored.REC_START), "11.03.2026 09:30:00");
    // Daily again: the numbers typed before are not kept.
    Item<QRadioButton>(form, RecDaily)->click();
    EXPECT_EQ(Item<QLineEdit>(form, RecDailyEvery)->text(), QStringLiteral("1"));
}

// The time of day is the rule's: set on the task form it moves the rule's
// start with it, and the recurrence editor's save keeps it on the due date.
TEST_F(TaskForm, ARecurrentTasksTimeOfDayStaysWithItsRule)
{
    // Mondays from 7 December 2026, at 09:00.
    s_Task rule = StoreRule(TASK_REC_WEEKLY, 1, CTimestamp(2026, 12, 7, 9, 0), CTimestamp(2027, 6, 30));
    // Mask 1 is Monday, the weekday of 7 December 2026. StoreRule takes no weekday, so the mask is
    // added here and the rule passed to Add again.
    rule.REC_WEEK_DAYS = 1;
    ASSERT_EQ(Tasks()->Add(Db(), &rule, 1021, TASK_KIND_RECURRENT), 0);

    CRecordFormView* form = Open(rule.REG_ID);
    ASSERT_NE(form, nullptr);
    // 7 * 60 + 22 is 442 minutes after midnight, or 07:22. An odd time makes it plain that later
    // values come from here and not from the stored 09:00.
    Item<CTimeEdit>(form, StartTime)->SetTime(7 * 60 + 22, 1);
    form->SetModified(1, true, false);
    ASSERT_TRUE(form->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "07.12.2026 07:22:00");
    EXPECT_EQ(Show(Stored(rule.ID).REC_START), "07.12.2026 07:22:00") << "the rule takes the task's time";
    form->window()->close();

    // Opened after the first save, so the editor loads the rule with its new time.
    CRecordFormView* editor = Open(rule.REG_ID, QStringLiteral("recurrenceForm"));
    ASSERT_NE(editor, nullptr);
    // 14 December is the next Monday and so a valid occurrence. The date carries no time, and the
    // save must take 07:22 from the rule.
    Item<CExtDateTimeCtrl>(editor, RecDue)->SetTime(CTimestamp(2026, 12, 14));
    editor->SetModified(1, true, false);
    ASSERT_TRUE(editor->onCommand(zq::frames::CmdSave));
    EXPECT_EQ(Show(Stored(rule.ID).DATE), "14.12.2026 07:22:00");
    EXPECT_EQ(Show(Stored(rule.ID).REC_START), "07.12.2026 07:22:00");
    editor->window()->close();
}

// The task page and the recurrence page each write their own columns over
// the row as stored: a page loaded before the other one saved keeps the
// other's change (its subject and time of day, or its rule) when it saves
// in turn. The task page is shown in a second window of the record, as a
// colleague's program shows it beside this one.
TEST_F(TaskForm, TheTaskPageAndTheRecurrencePageKeepEachOthersChanges)
{
    constexpr int TaskView = 37018;
    // Both orders are tried with a fresh rule each, because whichever page saves second is the one
    // that could write back old values.
    for (const bool taskFirst : {true, false}) {
        SCOPED_TRACE(taskFirst ? "the task page saved first" : "the recurrence page saved first");
        // Mondays from 7 December 2026, at 09:00.
        s_Task rule = StoreRule(TASK_REC_WEEKLY, 1, CTimestamp(2026, 12, 7, 9, 0), CTimestamp(2027, 6, 30), QStringLiteral("Weekly"));
        rule.REC_WEEK_DAYS = 1;
        ASSERT_EQ(Tasks()->Add(Db(), &rule, 1021, TASK_KIND_RECURRENT), 0);
        UpdateCacheNow(Facade());
        CRecordFormView* editor = Open(rule.REG_ID, QStringLiteral("recurrenceForm"));
        ASSERT_NE(editor, nullptr);
        // The second window lives on the stack, so it and the form inside it go away at the end of
        // each pass. The form pointer must not outlive the loop body.
        CRecordSplitFrame other(rule.REG_ID);
        other.SetViews({TaskView}, {});
        ASSERT_TRUE(other.Create());
        other.show();
        CRecordFormView* form = nullptr;
        // The lambda both assigns the form and returns it as the condition, so the wait ends as
        // soon as the page exists.
        ASSERT_TRUE(zq::test::WaitFor([&] { return (form = other.findChild<CRecordFormView*>(QStringLiteral("taskForm"))); }));
        // Both pages hold the row as it was; each changes its own part.
        Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Weekly call"));
        // 7 * 60 + 30 is 450 minutes, or 07:30. It moves the time of day in both DATE and
        // REC_START but not their day.
        Item<CTimeEdit>(form, StartTime)->SetTime(7 * 60 + 30, 1);
        form->SetModified(1, true, false);
        Item<QLineEdit>(editor, RecWeeklyEvery)->setText(QStringLiteral("2"));
        Item<CExtDateTimeCtrl>(editor, RecUntil)->SetTime(CTimestamp(2027, 3, 1));
        ASSERT_TRUE(editor->IsModified());
        // Both pages were loaded and edited before either one saves, so the second save works from
        // a view of the row that is already out of date.
        for (CRecordFormView* page : taskFirst ? std::vector {form, editor} : std::vector {editor, form})
            ASSERT_TRUE(page->onCommand(zq::frames::CmdSave)) << Host().Answers().LastText().toStdString();
        const s_Task stored = Stored(rule.ID);
        EXPECT_EQ(stored.SUBJECT, QStringLiteral("Weekly call")) << "the task page's subject";
        EXPECT_EQ(Show(stored.REC_START), "07.12.2026 07:30:00") << "the task page's time of day, the rule's start day";
        EXPECT_EQ(Show(stored.DATE), "07.12.2026 07:30:00");
        EXPECT_EQ(stored.REC_EVERY, 2) << "the recurrence page's rule";
        EXPECT_EQ(Show(stored.REC_END), "01.03.2027 00:00:00");
        EXPECT_EQ(stored.REC_WEEK_DAYS, 1);
        editor->window()->close();
        // Lets the events left by the close run while the second window still exists, before the
        // next pass builds its own.
        zq::test::HandlePending();
    }
}

// Each page writes its own columns over the row as stored. Another user
// changes a column the page does not show after the page was loaded and
// edited; the user saves over that change ("No: save your changes over
// it"): the page's edit and the other user's column are both stored. The
// simple task's page lays its edits over the row it loaded, so only the
// choice of its columns keeps the other change; the task page and the
// recurrence page read the stored row again before they save.
TEST_F(TaskForm, EachPageSavedOverAnotherUsersChangeKeepsTheColumnsItDoesNotShow)
{
    // store is a function, so each record is created in its own turn. check receives the row as
    // stored at the end and looks at the page's column and the other user's column together.
    struct Page {
        const char* what;
        QString form;
        std::function<s_Task()> store;
        std::function<void(CRecordFormView*)> edit;  // a column of the page's own
        std::string otherChange;                     // SET of a column the page does not show
        std::function<void(const s_Task&)> check;
    };
    // The other change must touch a column that the page does not show; otherwise saving over it
    // would rightly replace it. For the task page that is the reminder, which goes from the 15 set
    // by Store to 45.
    const Page pages[] = {
        {"the simple task's page", QStringLiteral("simpleTaskForm"),
         [&] { return Store(TASK_KIND_SIMPLE, CTimestamp(2026, 3, 10, 9, 0)); },
         [&](CRecordFormView* form) { Item<QPlainTextEdit>(form, SimpleSubject)->setPlainText(QStringLiteral("Call back today")); },
         "RESPONSIBLE = " + std::to_string(AccountID(Paula)),
         [&](const s_Task& stored) {
             EXPECT_EQ(stored.SUBJECT, QStringLiteral("Call back today"));
             EXPECT_EQ(stored.RESPONSIBLE, AccountID(Paula));
         }},
        {"the task page", QStringLiteral("taskForm"), [&] { return Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0)); },
         [&](CRecordFormView* form) { Item<QLineEdit>(form, Subject)->setText(QStringLiteral("Call back today")); },
         "REMIND = 45",
         [](const s_Task& stored) {
             EXPECT_EQ(stored.SUBJECT, QStringLiteral("Call back today"));
             EXPECT_EQ(stored.REMIND, 45);
         }},
        {"the recurrence page", QStringLiteral("recurrenceForm"),
         [&] { return StoreRule(TASK_REC_DAILY, 3, CTimestamp(2026, 3, 11, 9, 30), CTimestamp(2026, 5, 1)); },
         [&](CRecordFormView* form) { Item<QLineEdit>(form, RecDailyEvery)->setText(QStringLiteral("2")); },
         "SUBJECT = 'Renamed by a colleague'",
         [](const s_Task& stored) {
             EXPECT_EQ(stored.REC_EVERY, 2);
             EXPECT_EQ(stored.SUBJECT, QStringLiteral("Renamed by a colleague"));
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.what);
        const s_Task task = page.store();
        CRecordFormView* form = Open(task.REG_ID, page.form);
        ASSERT_NE(form, nullptr);
        page.edit(form);
        form->SetModified(1, true, false);
        // The order matters: the form is loaded and edited first and the row changed afterwards.
        // No cache update follows, so the conflict is left for the save to find.
        Host().Execute("UPDATE TASK SET " + page.otherChange + " WHERE ID = " + std::to_string(task.ID));
        Host().Answers().Clear();
        Host().Answers().SetAnswerFor(QStringLiteral("Record changed"), IDNO);
        const bool saved = form->onCommand(zq::frames::CmdSave);
        // The prepared answer is withdrawn before the ASSERT, so that a failed save does not leave
        // it behind for a later message box.
        Host().Answers().SetAnswerFor(QStringLiteral("Record changed"), 0);
        ASSERT_TRUE(saved) << Host().Answers().LastText().toStdString();
        // Proves that the question was really asked. Without it the columns could match although
        // the save had noticed no conflict.
        EXPECT_NE(Host().Answers().LastText().indexOf(QStringLiteral("This record was changed by")), -1)
            << "saved over the other user's change";
        page.check(Stored(task.ID));
        form->window()->close();
        zq::test::HandlePending();
    }
}

// ---------------------------------------------------------------- pictures

TEST_F(TaskForm, Screenshots)
{
    s_Task task = Store(TASK_KIND_TASK, CTimestamp(2026, 3, 10, 9, 0), 90, AccountID(Paula));
    task.SUPERVISOR = AccountID(Quentin);
    task.TEXT = QStringLiteral("Ask about the spring order and the delivery dates.");
    ASSERT_EQ(Tasks()->Add(Db(), &task, 1021, 0), 0);
    Host().Execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (73950, "
                   + std::to_string(task.REG_ID) + ", " + std::to_string(Quentin) + ", 3501)");
    const s_Task rule = StoreRule(TASK_REC_WEEKLY, 1, CTimestamp(2026, 3, 11, 9, 30), CTimestamp(2026, 6, 30),
                                  QStringLiteral("Weekly report"));
    // The row is read back and changed instead of built anew, so the rule's other columns go into
    // the second Add as they are stored. The mask is Wednesday, matching the start on 11 March.
    s_Task weekly = Stored(rule.ID);
    weekly.REC_WEEK_DAYS = 1 << 2;
    ASSERT_EQ(Tasks()->Add(Db(), &weekly, 1021, 0), 0);
    const s_Task simple = Store(TASK_KIND_SIMPLE, CTimestamp(2026, 3, 12, 14, 0));
    // form is the object name that Open looks for, and name is the name given to the picture.
    const struct {
        std::int64_t rID;
        const char* form;
        const char* name;
    } shots[] = {
        {task.REG_ID, "taskForm", "tasks-task"},
        {rule.REG_ID, "recurrenceForm", "tasks-recurrent"},
        {simple.REG_ID, "simpleTaskForm", "tasks-simple"},
    };
    for (const auto& shot : shots) {
        CRecordFormView* form = Open(shot.rID, QString::fromLatin1(shot.form));
        ASSERT_NE(form, nullptr) << shot.name;
        QWidget* window = form->window();
        window->resize(760, 560);
        // The resize has to settle before the picture is taken, or it could show controls at their
        // old places.
        ASSERT_TRUE(zq::test::WaitForLayout(window));
        EXPECT_FALSE(zq::test::Screenshot(window, QString::fromLatin1(shot.name)).isEmpty());
        // The picture shows the record's own form, filled.
        EXPECT_EQ(form->GetRegID(), shot.rID) << shot.name;
        EXPECT_FALSE(form->IsModified()) << shot.name;
        window->close();
    }
}

} // namespace
