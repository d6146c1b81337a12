// The related-notes pane in an account's record window on the module test
// host: which notes it lists and how (slots, icons, relation symbol,
// colours), new notes of every kind, Add existing, Delete through the host's
// removal dialog, drops and the reminder commands.
#include "NotesTestSupport.h"

#include "catalogue/CDAOTabAUser.h"
#include "facade/CDynDatabase.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/views/DialogRunner.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRecordSelectDlg2.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/RecordDropTarget.h"

#include <QCursor>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Tests seed notes with Note() and open Anna's record window with Open(), then compare what the
// grid shows with what the tables hold. Note() keeps each stored note in `notes` under its
// subject, and RowOf(), Icon() and Symbol() find grid rows through that map. Open() fills `view`
// and `grid`, so nothing that reads the grid may run before it. Dialogs that the commands raise
// are answered by the runner from SetUp(), which reads `pick`; a test therefore sets `pick` before
// it sends the command.
constexpr int RelatedNotes = 37516;
constexpr std::int64_t Anna = 74001, Bert = 74002;
// The index tells in which role a link ties a note to an account. One note may hold several links
// to the same account if their indexes differ.
constexpr std::int64_t Plain = 10301, Participant = 10303, Addressee = 10304;
// Column numbers, not places in a row. GetCell() is given the position that grid->Column(n)
// reports, so a cell lookup goes through Column() first.
enum RelColumn { RelCheck = 0, RelSubject = 3, RelType = 6, RelIcon = 8, RelRemindDate = 9, RelSymbol = 11 };

// The account's real record window: the accounts module's person form above,
// this module's pane among the pages below.
zq::test::ModuleHostOptions NotesWithAccountsHost()
{
    // Open() expects the person form of the accounts module in the window, so that module joins
    // the list, ahead of those NotesHost() already names.
    zq::test::ModuleHostOptions o = NotesHost();
    o.modules.prepend(QStringLiteral("zqContacts"));
    return o;
}

std::string Rid(std::int64_t rID) { return PersonAccountRid(rID); }
// A note's sender and responsible person are stored as this ID, while links name the registration
// number such as 74001. Mixing the two would tie a note to the wrong record.
std::int64_t AccountID(std::int64_t rID) { return PersonAccountID(rID); }

class RelatedNotesPane : public ::testing::Test
{
protected:
    RelatedNotesPane() : host(NotesWithAccountsHost()) {}

    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        AddPersonAccount(host, Anna, "Anna Account");
        AddPersonAccount(host, Bert, "Bert Account");
        // Stands in for running a dialog: it fills in the dialog and returns the result the caller
        // would get from a user. The lambda holds `this`, so it must not outlive the fixture.
        zq::host::views::SetDialogRunner([this](QDialog& dialog) {
            if (auto* picker = qobject_cast<CRecordSelectDlg2*>(&dialog)) {
                if (pick == 0)
                    return int(QDialog::Rejected);
                // One element with the value of `pick`, not two elements: the first argument is
                // the count.
                picker->selection.assign(1, pick);
                return int(QDialog::Accepted);
            }
            if (auto* confirm = qobject_cast<CConfirmDeleteDlg*>(&dialog)) {
                // Removes the note from this account only. AddExistingLinksAndDeleteRunsTheUnlink
                // relies on it when it expects Bert's link to remain.
                confirm->fromDestination->setChecked(true);
                // The dialog is not executed, so its own OK button is clicked to let the dialog
                // set the result returned below. The button is found by its label, ampersand
                // included.
                for (QPushButton* button : confirm->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("&OK"))
                        button->click();
                return confirm->result();
            }
            // An unexpected dialog counts as cancelled. The casts to int give all returns of the
            // lambda one type, which its deduced return type requires.
            return int(QDialog::Rejected);
        });
    }
    // Takes away the lambda before the fixture it points to is destroyed.
    void TearDown() override { zq::host::views::SetDialogRunner(nullptr); }

    // A note of the kind with the given sender, responsible person and links.
    s_Note Note(const char* subject, int kind, std::int64_t from = 0, std::int64_t responsible = 0,
                std::vector<std::pair<std::int64_t, std::int64_t>> links = {}, std::int32_t set0 = 0)
    {
        // A note with any flag in `set0` also gets 2 March 2024 as its reminder date; with 0 the
        // date stays empty. The strike-through checks thus have a date to look at.
        s_Note note = AddNote(host, {kind, QString::fromLatin1(subject), QStringLiteral("text"), set0,
                                     set0 ? CTimestamp(2024, 3, 2) : CTimestamp(), QString()});
        // The seed fields carry no sender or responsible person, so the note is stored a second
        // time with both set. Notes that need neither skip this.
        if (from || responsible) {
            note.FROM = from;
            note.REMIND_RESPONSIBLE = responsible;
            EXPECT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 1021, kind), 0);
        }
        // Links name the note by REG_ID, so they can only follow once the note is stored.
        for (const auto& [to, index] : links)
            Link(note.REG_ID, to, index);
        // The rows were written straight to the tables; the cache is brought up to date before a
        // window reads them.
        UpdateCacheNow(host.Facade());
        // The subject is the key, so subjects must differ within a test: a second note with the
        // same one would replace the first here.
        notes[subject] = note;
        return note;
    }
    void Link(std::int64_t note, std::int64_t to, std::int64_t index)
    {
        s_ObjectRelation2 link;
        link.REG_ID = note;
        link.LINK_REG_ID = to;
        link.REL_INDEX = index;
        EXPECT_EQ(host.Facade().m_tabObjectRelation2.Add(host.Database(), &link), 0);
    }

    // Returns false instead of asserting, because a fatal gtest assertion cannot be used in a
    // function that returns a value. Callers wrap it in ASSERT_TRUE to stop before they touch a
    // null `grid`.
    bool Open(std::int64_t account = Anna)
    {
        QWidget* window = host.OpenRecord(account);
        if (!window) {
            // The host's log goes into the test output, since the null window itself tells nothing
            // about the cause.
            for (const QString& line : host.LogTexts())
                ADD_FAILURE() << line.toStdString();
            return false;
        }
        // The upper area is the accounts module's own person form.
        bool realForm = false;
        // Compares the class name from the meta-object, which needs no declaration of the accounts
        // module's class here.
        for (CRecordFormView* form : window->findChildren<CRecordFormView*>())
            realForm = realForm || QByteArray(form->metaObject()->className()) == "CAccountPersonView";
        EXPECT_TRUE(realForm) << "the account window has no person form of the accounts module";
        // The lower area holds the notes as one of its pages.
        if (auto* frame = qobject_cast<CRecordSplitFrame*>(window); frame && !frame->LowerFolder())
            frame->RouteCommand(zq::frames::CmdChildWindow);
        // Asks each folder that has the page to show it, so the test does not depend on where in
        // the window the folder sits.
        for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
            if (folder->viewIDs.contains(RelatedNotes))
                folder->ShowPage(RelatedNotes, true);
        // The pane may appear only after events have run, so the lambda looks again on each try
        // and sets `view` itself. If none is found, `view` and then `grid` stay null.
        zq::test::WaitFor([&] {
            view = window->findChild<CItemFormView*>(QStringLiteral("relatedNotes"));
            return view && view->isVisible();
        });
        grid = view ? GridOf(view) : nullptr;
        if (!grid) {
            // For the failure message: the named widgets and folders with their classes, followed
            // by the page numbers the folders offer.
            QStringList seen;
            for (QWidget* w : window->findChildren<QWidget*>())
                if (!w->objectName().isEmpty() || qobject_cast<CFolderFrame*>(w))
                    seen << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
            for (CFolderFrame* folder : window->findChildren<CFolderFrame*>())
                for (int id : folder->viewIDs)
                    seen << QString::number(id);
            ADD_FAILURE() << "no related-notes pane in " << seen.join(QLatin1Char(' ')).toStdString();
        }
        return grid != nullptr;
    }

    // Counts rows by subject, so a note listed twice shows as 2 and a note that is not listed has
    // no entry.
    std::map<std::string, int> Rows()
    {
        std::map<std::string, int> count;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            ++count[CellText(*grid, r, RelSubject).toStdString()];
        return count;
    }
    // Negative when the note is not in the list. The subject must have been seeded with Note(), as
    // an unknown one would add an empty entry to `notes`.
    int RowOf(const char* subject) { return grid->Data().FindRowByRegID(notes[subject].REG_ID); }
    // Needs a listed note: check RowOf() first, because its result is used as the row index
    // without a test.
    int Icon(const char* subject) { return grid->Data().GetCell(RowOf(subject), grid->Column(RelIcon).position).image; }
    int Symbol(const char* subject)
    {
        return grid->Data().GetCell(RowOf(subject), grid->Column(RelSymbol).position).image;
    }
    int Links(std::int64_t note, std::int64_t to, std::int64_t index) { return LinkCount(host, note, to, index); }
    std::int64_t UserAccount() { return CurrentUserAccount(host); }

    ModuleTestHost host;
    std::map<std::string, s_Note> notes;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;
    // Registration number the record picker returns; 0 cancels the picker.
    std::int64_t pick = 0;
};

TEST_F(RelatedNotesPane, ListsEveryNoteOnceWithItsIconAndSymbol)
{
    // Each of the three ways to belong to Anna is covered: by link, as sender ("post sent" has no
    // link at all) and as responsible person ("call for her" is linked to Bert only).
    const std::int64_t anna = AccountID(Anna);
    Note("linked twice", 1, 0, 0, {{Anna, Plain}, {Anna, Addressee}, {Bert, Plain}});
    // Anna is both sender and addressee here, yet the note must give a single row.
    Note("mail sent", 2, anna, 0, {{Anna, Addressee}, {Bert, Addressee}});
    Note("mail received", 2, AccountID(Bert), 0, {{Anna, Addressee}});
    Note("post sent", 5, anna);
    Note("post received", 5, 0, 0, {{Anna, Addressee}});
    Note("call for her", 3, 0, anna, {{Bert, Plain}});
    Note("meeting", 4, 0, 0, {{Anna, Participant}, {Bert, Participant}});
    Note("only Bert", 1, AccountID(Bert), AccountID(Bert), {{Bert, Plain}, {Bert, Addressee}});
    ASSERT_TRUE(Open());

    // The whole map is compared, so this also proves that "only Bert" is absent.
    const std::map<std::string, int> once = {{"linked twice", 1}, {"mail sent", 1},    {"mail received", 1},
                                             {"post sent", 1},    {"post received", 1}, {"call for her", 1},
                                             {"meeting", 1}};
    EXPECT_EQ(Rows(), once);
    struct Case { const char* subject; int icon; int symbol; };
    // Notes, calls and meetings show the icon stored for their kind, so it is read rather than
    // fixed. Mail and post depend on the sender instead: 8 and 59 when Anna sent them, 7 and 60
    // when she did not.
    auto kindIcon = [&](int kind) {
        s_ObjectType t;
        host.Facade().m_tabObjectType.Find(host.Database(), NoteTable, kind, &t);
        return t.ICON;
    };
    const Case cases[] = {
        {"linked twice", kindIcon(1), -1}, {"mail sent", 8, -1},  {"mail received", 7, -1},
        {"post sent", 59, -1},              {"post received", 60, -1}, {"call for her", kindIcon(3), 33},
        {"meeting", kindIcon(4), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        ASSERT_GE(RowOf(c.subject), 0);
        EXPECT_EQ(Icon(c.subject), c.icon);
        EXPECT_EQ(Symbol(c.subject), c.symbol);
        // Rows are found by registration number, but their key is the note's own ID.
        EXPECT_EQ(grid->Data().GetRow(RowOf(c.subject)).key, notes[c.subject].ID);
    }
    EXPECT_TRUE(host.Answers().Count() == 0) << host.Answers().LastText().toStdString();
    view->window()->resize(1000, 640);
    EXPECT_FALSE(zq::test::Screenshot(view->window(), QStringLiteral("notes-account-window")).isEmpty());
}

TEST_F(RelatedNotesPane, CheckedRowsSurviveRefreshAndDeletedRowsAreRed)
{
    Note("checked", 1, 0, 0, {{Anna, Plain}});
    Note("deleted", 1, 0, 0, {{Anna, Plain}});
    // 2 marks a reminder and 4 a completed one, so this note has a date that must appear struck
    // out.
    Note("closed", 1, 0, 0, {{Anna, Plain}}, 2 | 4);
    // A note marked deleted that its link still names, as a deletion of an
    // older version could leave it (marked so now, a note goes with its links).
    host.Execute("ALTER TRIGGER ZQR_63_EXISTS INACTIVE");
    host.Execute("UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + std::to_string(notes["deleted"].REG_ID));
    // Switched on again at once, so the rest of the test runs with the trigger in place.
    host.Execute("ALTER TRIGGER ZQR_63_EXISTS ACTIVE");
    UpdateCacheNow(host.Facade());
    ASSERT_TRUE(Open());
    // BeginEdit() counts rows and columns from 1, while Data() and `position` count from 0: a note
    // in row 0 is clicked as row 1.
    grid->BeginEdit(RowOf("checked") + 1, grid->Column(RelCheck).position + 1, false, 10001, 0);
    // The first round looks at the state after the click and ends with the refresh command 33051;
    // the second looks at what that refresh left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after the click" : "after a refresh");
        EXPECT_EQ(grid->Data().GetRow(RowOf("checked")).backColor, zq::win::rgb(160, 160, 255));
        EXPECT_EQ(grid->Data().GetRow(RowOf("deleted")).backColor, zq::win::rgb(255, 128, 128));
        EXPECT_EQ(grid->Data().GetRow(RowOf("closed")).backColor, zq::win::rgb(255, 255, 255));
        // A completed reminder leaves the row white; only its date is struck out.
        EXPECT_TRUE(grid->Data().GetCell(RowOf("closed"), grid->Column(RelRemindDate).position).flags & zq::grid::CellStrike);
        ASSERT_TRUE(Command(view, 33051));
    }
}

// A notice of a listed note when the program's connection has ended (what
// a lost connection is to it) and the cache has forgotten the note's
// registration: the read fails, and the note stays listed as it shows.
TEST_F(RelatedNotesPane, ANoteWhoseReadFailsStaysListed)
{
    Note("kept", 1, 0, 0, {{Anna, Plain}});
    Note("other", 1, 0, 0, {{Anna, Plain}});
    ASSERT_TRUE(Open());
    const std::map<std::string, int> before = Rows();
    // Without this, two empty lists would compare equal at the end and the test would pass for
    // nothing.
    ASSERT_EQ(before.count("kept"), 1u);
    CDynDatabase& facade = host.Facade();
    // Must be forgotten as well as disconnected: a registration still in the cache could be read
    // without the database, and the read would not fail.
    facade.m_tabRegistration.ForgetRow(notes["kept"].REG_ID);
    host.EndConnection();

    host.NotifyRecordChanged(notes["kept"].REG_ID);
    zq::test::HandlePending();
    EXPECT_EQ(Rows(), before);
}

TEST_F(RelatedNotesPane, ReminderCommandsCloseTheSelectedNotesReminders)
{
    Note("due", 1, 0, 0, {{Anna, Plain}}, 2);
    Note("other", 1, 0, 0, {{Anna, Plain}}, 2);
    ASSERT_TRUE(Open());
    // Only "due" is selected; "other" has the same flags and shows that the command keeps to the
    // selection.
    SelectRIDs(*grid, {notes["due"].REG_ID});
    EXPECT_TRUE(CommandState(view, 37507).enabled);
    ASSERT_TRUE(Command(view, 37507));
    UpdateCacheNow(host.Facade());
    auto* table = host.Table<CDAOTabNote>(NoteTable);
    // The mask looks at the reminder bits alone. Completing adds 4 and keeps 2, so SET0 goes from
    // 2 to 6 while "other" stays at 2.
    EXPECT_EQ(table->Get(host.Database(), notes["due"].ID).SET0 & (2 | 4 | 8), 2 | 4);
    EXPECT_EQ(table->Get(host.Database(), notes["other"].ID).SET0 & (2 | 4 | 8), 2);
    // The row may follow the stored change later than the command returns, hence the wait.
    EXPECT_TRUE(zq::test::WaitFor([&] {
        return (grid->Data().GetCell(RowOf("due"), grid->Column(RelRemindDate).position).flags & zq::grid::CellStrike) != 0;
    }));
}

TEST_F(RelatedNotesPane, NewNotesAreLinkedByTheParentsKindAndTheUsersAccount)
{
    ASSERT_TRUE(Open());
    const std::int64_t own = UserAccount();
    // With 0 the link counts for the user below would test nothing.
    ASSERT_NE(own, 0) << "the first administrator has an account";
    struct Case { unsigned command; int kind; std::int64_t index; bool userLinked; };
    // A plain note is linked to the parent only. The other kinds also link the user's account,
    // with the same index as the parent: a meeting (4) as Participant, kinds 2, 3 and 5 as
    // Addressee.
    const Case cases[] = {
        {37510, 1, Plain, false},   {37513, 2, Addressee, true}, {37511, 3, Addressee, true},
        {37512, 4, Participant, true}, {37514, 5, Addressee, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(CommandState(view, c.command).enabled);
        const int before = grid->Data().RowCount();
        ASSERT_TRUE(Command(view, c.command));
        ASSERT_EQ(grid->Data().RowCount(), before + 1);
        // Relies on the new note becoming the current row; that is how the test learns its number.
        const std::int64_t rID = grid->Data().GetRow(grid->GetCurRow()).rID;
        EXPECT_EQ(Query(host, "SELECT OTYPE FROM REGISTRATION WHERE ID = " + std::to_string(rID)), std::to_string(c.kind));
        EXPECT_EQ(Links(rID, Anna, c.index), 1);
        EXPECT_EQ(Links(rID, own, c.index), c.userLinked ? 1 : 0);
        EXPECT_NE(host.Services()->GetRecordWindow(rID), nullptr) << "the note's window opens";
    }
}

// New from the record window (its menu, Ctrl+N, its toolbar) offers the
// kinds of note wherever the mouse is, not only over a row of the list.
TEST_F(RelatedNotesPane, NewOffersTheKindsWhereverTheMouseIs)
{
    ASSERT_TRUE(Open());
    // 20 pixels left of and above the window, so the pointer is over no row.
    QCursor::setPos(view->window()->geometry().topLeft() - QPoint(20, 20));
    const int before = grid->Data().RowCount();
    // The choice has to be set up first, because the menu opens while the command runs.
    ChooseInMenus({QStringLiteral("&Note")});
    ASSERT_TRUE(Command(view, zq::frames::CmdNew));
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == before + 1; }));
    const std::int64_t rID = grid->Data().GetRow(grid->GetCurRow()).rID;
    EXPECT_EQ(Links(rID, Anna, Plain), 1);
}

TEST_F(RelatedNotesPane, AddExistingLinksAndDeleteRunsTheUnlink)
{
    const std::int64_t anna = AccountID(Anna);
    Note("elsewhere", 1, 0, 0, {{Bert, Plain}});
    // Tied to Anna four times over: sender, responsible person and two links. Delete has to undo
    // all four, as any one left would keep the note in her list.
    Note("mail", 2, anna, anna, {{Anna, Addressee}, {Anna, Plain}, {Bert, Addressee}});
    ASSERT_TRUE(Open());
    EXPECT_EQ(Rows().count("elsewhere"), 0u);

    // Read by the dialog runner when command 33062 opens the picker.
    pick = notes["elsewhere"].REG_ID;
    ASSERT_TRUE(Command(view, 33062));
    EXPECT_EQ(Links(pick, Anna, Plain), 1);
    ASSERT_GE(RowOf("elsewhere"), 0);
    EXPECT_EQ(grid->GetCurRow(), RowOf("elsewhere"));

    SelectRIDs(*grid, {notes["mail"].REG_ID});
    ASSERT_TRUE(Command(view, 33052));
    const std::string id = std::to_string(notes["mail"].ID);
    EXPECT_EQ(Links(notes["mail"].REG_ID, Anna, Addressee), 0);
    EXPECT_EQ(Links(notes["mail"].REG_ID, Anna, Plain), 0);
    EXPECT_EQ(Links(notes["mail"].REG_ID, Bert, Addressee), 1) << "links to others stay";
    // No sender and no responsible person are stored as NULL.
    EXPECT_EQ(Query(host, "SELECT \"FROM\" FROM NOTE WHERE ID = " + id), "");
    EXPECT_EQ(Query(host, "SELECT REMIND_RESPONSIBLE FROM NOTE WHERE ID = " + id), "");
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf("mail") < 0; }));
}

TEST_F(RelatedNotesPane, DropsLinkNotesAndRefuseTheParentAndOtherRecords)
{
    Note("dropped", 1, 0, 0, {{Bert, Plain}});
    ASSERT_TRUE(Open());
    // Set before the drops, so a question raised by one of them is answered with yes.
    host.Answers().SetAnswer(IDYES);
    auto* target = dynamic_cast<zq::win::MsgTarget*>(view);
    ASSERT_NE(target, nullptr);
    struct Case { const char* what; std::vector<QString> rids; std::int64_t table; QString single; bool info; bool taken; };
    const QString noteRid = host.Facade().rID2RID(notes["dropped"].REG_ID, false);
    const QString annaRid = QString::fromStdString(Rid(Anna));
    // The accepted drop must stay last. The refused ones expect no link between the note and Anna,
    // which would no longer hold once the note had been taken.
    const Case cases[] = {
        {"the parent itself", {annaRid}, NoteTable, annaRid, true, false},
        {"an account", {QString::fromStdString(Rid(Bert))}, 104, QString::fromStdString(Rid(Bert)), true, false},
        {"without drag information", {noteRid}, NoteTable, noteRid, false, false},
        {"a note", {noteRid}, NoteTable, noteRid, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zq::grid::s_RecordDrop drop;
        drop.rids = c.rids;
        drop.blockRead = true;
        drop.hasInfo = c.info;
        if (c.info) {
            // Builds the drag information as text and parses it back, so the drop carries it in
            // the parsed form the view reads.
            ASSERT_TRUE(zq::grid::ParseRidInfo(zq::grid::BuildRidInfo(QString(), c.single, c.table, 0, 0, 0, 1), drop.info));
        }
        // The message carries the address of a local variable, which works because the call
        // returns its result only after the view has handled the drop.
        EXPECT_EQ(zq::win::sendMsg(target, zq::win::WM_RECORDS_DROPPED, reinterpret_cast<zq::win::WPARAM>(&drop), 0) != 0,
                  c.taken);
        EXPECT_EQ(Links(notes["dropped"].REG_ID, Anna, Plain), c.taken ? 1 : 0);
    }
    // Dropping the parent on its own list must not link it to itself.
    EXPECT_EQ(Links(Anna, Anna, Plain), 0);
    EXPECT_TRUE(zq::test::WaitFor([&] { return RowOf("dropped") >= 0; }));
    EXPECT_EQ(Links(notes["dropped"].REG_ID, Bert, Plain), 1) << "a dropped note keeps its other links";
}

} // namespace
