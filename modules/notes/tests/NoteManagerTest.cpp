// The note manager in the real host, offscreen, on a scratch database: the
// search, the marks, the row limit, new notes of every kind, the reminder
// commands, hiding, Find by RID, the drag and the context menu.
#include "NotesTestSupport.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CExtCombo.h"
#include "ui/frames/CItemFormView.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Command ids the tests send to the view. What they do to SET0 is pinned in
// ReminderCommandsFollowTheirRules: Complete turns 2 into 2 | 4, Fail turns it into 2 | 8, Clear
// leaves 0.
enum : unsigned { Clear = 37506, Complete = 37507, Fail = 37508 };

// Googletest builds a new fixture object for each test, so tests share no host, notes or view. The
// constructor does not start the host: a test calls Open first, and until then the widget pointers
// are null.
class NoteManager : public ::testing::Test
{
protected:
    NoteManager() : host(NotesHost()) {}

    // An ASSERT in here returns from Open alone, not from the test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, or they would go on with null pointers.
    void Open(int gridmax = 100)
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        const QVariant limit(gridmax);
        // The limit is stored before the view is opened, so it holds for the view's first search.
        host.Services()->SetOption(u"gridmax", &limit);
        // The subject is the key under which the tests find a note again, so subjects must be
        // unique within a test; a second note of the same subject would replace the first entry.
        for (const NoteFields& fields : Seeded())
            notes[fields.subject.toStdString()] = AddNote(host, fields);
        // The qualified name is needed: inside this class a plain NoteManager means the fixture
        // itself, not the constant of the support namespace.
        view = ViewIn(host.OpenView(zq::notestest::NoteManager));
        ASSERT_NE(view, nullptr);
        grid = GridOf(view);
        ASSERT_NE(grid, nullptr);
        // Each control is looked up by its id and cast to the expected class. A missing control or
        // one of another class gives null, which the check after the lookups catches for all five.
        text = qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 10706));
        field = qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11017));
        ofType = qobject_cast<QCheckBox*>(zq::win::dlgItem(view, 11048));
        type = qobject_cast<CExtCombo*>(zq::win::dlgItem(view, 11047));
        find = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016));
        ASSERT_TRUE(text && field && ofType && type && find);
    }

    // One note of each kind 1 to 5, worded so that the fields tell apart: "eport" is in the
    // subjects of notes 1 and 2, "report" in the texts of notes 1 and 3. The fourth value becomes
    // SET0: 0 has no reminder, 2 an open one, 2 | 4 a completed one and 2 | 8 a failed one.
    static std::vector<NoteFields> Seeded()
    {
        return {
            {1, "Quarterly report", "draft of the report", 0, CTimestamp(), ""},
            {2, "Report sent", "mail body", 2, CTimestamp(2024, 6, 1, 9, 30), "answer"},
            {3, "Call about it", "the report was discussed", 2 | 4, CTimestamp(2024, 6, 2), "done"},
            {4, "Meeting", "agenda 100% ready", 2 | 8, CTimestamp(2024, 6, 3), "missed"},
            {5, "Post", "a letter", 0, CTimestamp(), ""},
        };
    }

    // Field 1 is the subject, 2 the text; kind 0: any kind.
    void Search(const QString& typed, int column, int kind = 0)
    {
        text->setText(typed);
        ASSERT_TRUE(field->SelectItem(column));
        // The box comes before the kind, because the kind combo is disabled while the box is
        // clear. With kind 0 the combo keeps its earlier selection, which must then not narrow the
        // search.
        ofType->setChecked(kind != 0);
        if (kind != 0) {
            ASSERT_TRUE(type->SelectItem(kind));
        }
        // The click runs its handlers before it returns, so callers read the grid or the answers
        // right after Search.
        find->click();
    }

    // A set ignores the order of the rows and folds equal subjects into one; where a doubled row
    // would matter, the tests check RowCount as well.
    std::set<std::string> Listed()
    {
        std::set<std::string> subjects;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            subjects.insert(CellText(*grid, r, 12).toStdString());
        return subjects;
    }

    // The subject must already be in notes: operator[] would silently add an empty entry for an
    // unknown one, and its id would match no note.
    std::int64_t RID(const char* subject) { return notes[subject].REG_ID; }
    // Reads the note anew after a cache refresh. The copy in notes does not follow changes made
    // through the view, so results of commands have to be checked through this method.
    s_Note Stored(const char* subject)
    {
        UpdateCacheNow(host.Facade());
        return host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), notes[subject].ID);
    }
    int RowOf(const char* subject) { return grid->Data().FindRowByRegID(RID(subject)); }
    // Toggles the Check cell of the row as a click does.
    void ToggleMark(const char* subject)
    {
        // Data rows and columns count from 0, while BeginEdit is given both plus one: the first
        // data row is passed as 1. The column goes through its position, as GetCell expects too.
        grid->BeginEdit(RowOf(subject) + 1, grid->Column(0).position + 1, false, 10001, 0);
    }

    // Declared first and so destroyed last, after the members below. The widget pointers own
    // nothing and are not deleted here.
    ModuleTestHost host;
    std::map<std::string, s_Note> notes;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;
    QLineEdit* text = nullptr;
    CExtCombo* field = nullptr;
    QCheckBox* ofType = nullptr;
    CExtCombo* type = nullptr;
    QPushButton* find = nullptr;
};

TEST_F(NoteManager, FindsBySubjectOrTextAndByKind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(grid->Data().RowCount(), 0) << "the list starts empty";
    EXPECT_EQ(field->count(), 2);
    EXPECT_EQ(type->count(), 5);
    EXPECT_FALSE(type->isEnabled());
    struct Case {
        const char* what;
        QString typed;
        int column;
        int kind;
        std::set<std::string> expected;
    };
    // The wildcard case matches "agenda 100% ready": "100" is literal, % takes the "% " that
    // follows, "r" is literal, _ takes the "e" and "ady" is literal. An empty search text matches
    // all five notes.
    const Case cases[] = {
        {"in the subject", QStringLiteral("eport"), 1, 0, {"Quarterly report", "Report sent"}},
        {"in the text", QStringLiteral("report"), 2, 0, {"Quarterly report", "Call about it"}},
        {"in the text, of one kind", QStringLiteral("report"), 2, 3, {"Call about it"}},
        {"in the subject, of one kind", QStringLiteral("eport"), 1, 2, {"Report sent"}},
        {"a typed % and _ are wildcards", QStringLiteral("100%r_ady"), 2, 0, {"Meeting"}},
        {"everything", QString(), 1, 0, {"Quarterly report", "Report sent", "Call about it", "Meeting", "Post"}},
    };
    // The cases share one view, so they also show that a search with a result replaces the list:
    // after the second case "Report sent" must be gone and "Call about it" present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Search(c.typed, c.column, c.kind);
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(type->isEnabled(), c.kind != 0);
    }
    // Each search found something and stayed below the limit of 100, so no message was due.
    EXPECT_EQ(host.Answers().Count(), 0);

    // A row shows its note, registration and kind.
    Search(QStringLiteral("Report sent"), 1);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    EXPECT_EQ(CellText(*grid, 0, 3), QStringLiteral("mail body"));
    EXPECT_EQ(CellText(*grid, 0, 6), QStringLiteral("Mail"));
    EXPECT_EQ(CellText(*grid, 0, 11), QStringLiteral("answer"));
    // A row carries two ids: key is the note's own ID, rID its registration's id. RowOf looks rows
    // up by the second.
    EXPECT_EQ(grid->Data().GetRow(0).key, notes["Report sent"].ID);
    EXPECT_EQ(grid->Data().GetRow(0).rID, RID("Report sent"));
    EXPECT_FALSE(CellText(*grid, 0, 9).isEmpty()) << "the owner";
}

// The steps build on each other: two rows are listed, one is marked, three searches fail, and a
// last one lists the marked note again.
TEST_F(NoteManager, NoResultKeepsTheListAndItsMarks)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QStringLiteral("eport"), 1);
    ToggleMark("Report sent");
    EXPECT_EQ(grid->Data().GetRow(RowOf("Report sent")).backColor, zq::win::rgb(0xA0, 0xA0, 0xFF));
    // Nothing found, also for a character no subject can hold and for SQL in the text.
    for (const QString& typed : {QStringLiteral("no such subject"), QString::fromUtf8("\xC5\x99"), QStringLiteral("' OR ''='")}) {
        SCOPED_TRACE(typed.toStdString());
        // Without this the message of the previous turn would satisfy the check, as all three
        // turns expect the same words.
        host.Answers().Clear();
        // The quotes in the last text have to be searched for as characters. If they ended the SQL
        // literal, the condition would hold for all notes and list five rows instead of keeping
        // two.
        Search(typed, 1);
        EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
        EXPECT_EQ(Listed(), (std::set<std::string> {"Quarterly report", "Report sent"}));
    }
    // A search listing the note again keeps its mark.
    Search(QStringLiteral("Report"), 1);
    // The row is looked up anew because the search may have moved it, and checked before it is
    // used as an index below.
    ASSERT_GE(RowOf("Report sent"), 0);
    EXPECT_EQ(grid->Data().GetCell(RowOf("Report sent"), grid->Column(0).position).value.Int(), 1);
    EXPECT_EQ(grid->Data().GetRow(RowOf("Report sent")).backColor, zq::win::rgb(0xA0, 0xA0, 0xFF));
}

// A plain TEST, because the fixture's Open always stores a gridmax and this test also needs a host
// without one.
TEST(NoteManagerLimit, MoreThanTheRowLimitListsOneMoreAndSaysSo)
{
    // No gridmax stored (a new profile) and 0, which is no row limit, both
    // give the default limit: every one of the five notes is listed.
    struct Case { std::optional<int> gridmax; int listed; int said; };  // said: the limit the message names, 0: none
    // With limit 2 and five matches, three rows are listed, one above the limit, and the message
    // names 2. With limit 5 the five matches just fit, so nothing is said.
    for (const Case c : {Case {std::nullopt, 5, 0}, Case {0, 5, 0}, Case {2, 3, 2}, Case {5, 5, 0}}) {
        SCOPED_TRACE(c.gridmax.value_or(-1));
        // A new host for each case, so neither the option nor the notes of one case reach the
        // next.
        ModuleTestHost host(NotesHost());
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        if (c.gridmax) {
            const QVariant limit(*c.gridmax);
            host.Services()->SetOption(u"gridmax", &limit);
        }
        for (int i = 0; i < 5; ++i)
            AddNote(host, {1, QStringLiteral("same %1").arg(i), "", 0, CTimestamp(), ""});
        CItemFormView* view = ViewIn(host.OpenView(zq::notestest::NoteManager));
        ASSERT_NE(view, nullptr);
        // No field is chosen, so the search uses the one a new view starts with. "same" stands
        // only in the subjects, so that has to be the subject.
        qobject_cast<QLineEdit*>(zq::win::dlgItem(view, 10706))->setText(QStringLiteral("same"));
        qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11016))->click();
        EXPECT_EQ(GridOf(view)->Data().RowCount(), c.listed);
        if (c.said) {
            EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than %1 records found. Result is truncated").arg(c.said));
        } else {
            EXPECT_EQ(host.Answers().Count(), 0);
        }
    }
}

// Runs the five commands for new notes one after another on the same view and checks the list
// first, then the stored rows by plain SQL.
TEST_F(NoteManager, NewNotesOfEveryKindAreStoredListedAndLinked)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CDynDatabase& db = host.Facade();
    const s_AUser me = db.m_tabAUser.Get(db.m_database, db.GetCurrentUserID());
    // The user record holds the account's RID as text, while OBJECT_RELATION2 holds the numeric
    // id, so it is converted before the comparison.
    const std::int64_t account = db.RID2rID(me.ACCOUNT_RID, false);
    ASSERT_GT(account, 0);
    struct Case { unsigned command; int kind; bool linked; };
    // The command ids do not follow the order of the kinds: 37513 makes kind 2, while 37511 and
    // 37512 make 3 and 4. Kind 1 is the one that gets no link to the user's account.
    const Case cases[] = {{37510, 1, false}, {37513, 2, true}, {37511, 3, true}, {37512, 4, true}, {37514, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool owned = false;
        CommandState(view, c.command, &owned);
        EXPECT_TRUE(owned);
        const int rows = grid->Data().RowCount();
        ASSERT_TRUE(Command(view, c.command));
        ASSERT_EQ(grid->Data().RowCount(), rows + 1);
        // The new note must have become the current row; its registration id is taken from there
        // and used in the queries below. For command 37513 the first query has to give "103/2".
        const std::int64_t rID = grid->Data().GetRow(grid->GetCurRow()).rID;
        const std::string r = std::to_string(rID);
        EXPECT_EQ(Query(host, "SELECT OID || '/' || OTYPE FROM REGISTRATION WHERE ID = " + r), "103/" + std::to_string(c.kind));
        EXPECT_EQ(Query(host, "SELECT COUNT(*) FROM NOTE WHERE \"DATE\" IS NOT NULL AND REG_ID = " + r), "1");
        EXPECT_EQ(Query(host, "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + r), c.linked ? "1" : "0");
        // Kind 1 has no relation row to read. For the others the count above has shown that there
        // is exactly one.
        if (c.linked) {
            EXPECT_EQ(Query(host, "SELECT LINK_REG_ID || '/' || REL_INDEX FROM OBJECT_RELATION2 WHERE REG_ID = " + r),
                      std::to_string(account) + "/10301");
        }
    }
}

TEST_F(NoteManager, ReminderCommandsFollowTheirRules)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The four start states a command can meet. "none" has a date and a text but no reminder bit,
    // so it shows that Complete and Fail pass it over while Clear still empties it.
    const NoteFields start[] = {
        {1, "open", "", 2, CTimestamp(2024, 7, 1), "why"},
        {1, "none", "", 0, CTimestamp(2024, 7, 2), "left"},
        {1, "failed", "", 2 | 8, CTimestamp(2024, 7, 3), ""},
        {1, "completed", "", 2 | 4, CTimestamp(2024, 7, 4), ""},
    };
    struct Case {
        unsigned command;
        std::map<std::string, std::int32_t> set0;
    };
    // Complete and Fail replace each other's bit instead of adding to it: "failed" goes from 2 | 8
    // to 2 | 4 under Complete, and "completed" from 2 | 4 to 2 | 8 under Fail.
    const Case cases[] = {
        {Complete, {{"open", 2 | 4}, {"none", 0}, {"failed", 2 | 4}, {"completed", 2 | 4}}},
        {Fail, {{"open", 2 | 8}, {"none", 0}, {"failed", 2 | 8}, {"completed", 2 | 8}}},
        {Clear, {{"open", 0}, {"none", 0}, {"failed", 0}, {"completed", 0}}},
    };
    bool owned = false;
    // With no current row the command is disabled, yet the view still claims it as its own, which
    // owned reports.
    EXPECT_FALSE(CommandState(view, Complete, &owned).enabled) << "no current row";
    EXPECT_TRUE(owned);
    for (const NoteFields& fields : start)
        notes[fields.subject.toStdString()] = AddNote(host, fields);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The previous turn changed the notes through the view; the refresh comes before their
        // update times are read for writing the start state back.
        UpdateCacheNow(host.Facade());
        for (const NoteFields& fields : start) {
            s_Note& note = notes[fields.subject.toStdString()];
            // The start state is written over the last command's change, knowingly.
            note.UPDATE_TIME = host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), note.ID).UPDATE_TIME;
            note.SET0 = fields.set0;
            note.REMIND_DATE = fields.remindDate;
            note.REMIND_TEXT = fields.remindText;
            ASSERT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 0, 0), 0);
        }
        // Brings the start state just written into the cache, so that the search and the command
        // work on it and not on the last turn's result.
        UpdateCacheNow(host.Facade());
        Search(QString(), 1);
        // All four are selected, so a single command has to treat each note by its own state.
        SelectRIDs(*grid, {RID("open"), RID("none"), RID("failed"), RID("completed")});
        EXPECT_TRUE(CommandState(view, c.command).enabled);
        ASSERT_TRUE(Command(view, c.command));
        for (const auto& [subject, set0] : c.set0) {
            const s_Note stored = Stored(subject.c_str());
            EXPECT_EQ(stored.SET0, set0) << subject;
            EXPECT_EQ(stored.REMIND_DATE.IsNull(), c.command == Clear) << subject;
            // Complete and Fail keep the reminder text. It is empty after them only for "failed"
            // and "completed", which started without one.
            EXPECT_EQ(stored.REMIND_TEXT.isEmpty(), c.command == Clear || subject == "failed" || subject == "completed")
                << subject;
            // The list follows: closed reminders are struck through.
            const int row = grid->Data().FindRowByRegID(RID(subject.c_str()));
            ASSERT_GE(row, 0);
            const int flags = grid->Data().GetCell(row, grid->Column(10).position).flags;
            // Either closing bit is enough: 2 | 4 gives 6, and 6 & 12 is 4, so the cell is struck
            // through; 2 and 0 both give 0 and leave it plain.
            EXPECT_EQ((flags & zq::grid::CellStrike) != 0, (set0 & (4 | 8)) != 0) << subject;
        }
    }
}

// Three notes alike but for their ownership, changed by one command: the refused ones must not
// keep the third from being completed.
TEST_F(NoteManager, ANoteTheUserMayNotChangeIsReportedAndLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const NoteFields locked {1, "locked", "", 2, CTimestamp(2024, 7, 1), ""};
    const NoteFields others {1, "others", "", 2, CTimestamp(2024, 7, 1), ""};
    const NoteFields mine {1, "mine", "", 2, CTimestamp(2024, 7, 1), ""};
    for (const NoteFields* fields : {&locked, &others, &mine})
        notes[fields->subject.toStdString()] = AddNote(host, *fields);
    // Being the owner is not enough: "locked" belongs to the current user but with 0 as the last
    // value, and is refused just like "others", which belongs to somebody else.
    SetOwner(host, RID("locked"), host.Facade().GetCurrentUserID(), 0);
    SetOwner(host, RID("others"), OtherUser, 1);
    Search(QString(), 1);
    SelectRIDs(*grid, {RID("locked"), RID("others"), RID("mine")});
    // The command counts as handled although two of the three notes are refused; the refusal shows
    // in the message, which names both.
    ASSERT_TRUE(Command(view, Complete));
    EXPECT_EQ(Stored("locked").SET0, 2);
    EXPECT_EQ(Stored("others").SET0, 2);
    EXPECT_EQ(Stored("mine").SET0, 2 | 4);
    EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("You may not change these notes")));
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("locked")));
    EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("others")));
}

// The rights, state and owner texts are kept per connection: a change of a
// user's or group's name, of the database's name or of a membership shows
// once the cache refresh has reported it.
TEST_F(NoteManager, OwnerTextsFollowTheReportedChangesOfUsersGroupsAndMemberships)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string me = std::to_string(host.Facade().GetCurrentUserID());
    host.Execute("INSERT INTO AGROUP (ID, NAME) VALUES (880101, 'Planners')");
    host.Execute("INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (880102, 880101, " + me + ")");
    // Written straight into the table, past the program's own objects, so the view can know of it
    // only after the refresh below.
    host.Execute("UPDATE REGISTRATION SET OWNERU = " + std::to_string(OtherUser)
                 + ", OWNERG = 880101, UMASK = 1 WHERE ID = " + std::to_string(RID("Report sent")));
    UpdateCacheNow(host.Facade());
    // Searches again on each call, so the row is filled anew and its texts reflect what the
    // refresh reported.
    const auto texts = [&] {
        Search(QStringLiteral("Report sent"), 1);
        EXPECT_EQ(grid->Data().RowCount(), 1);
        return std::array<QString, 3> {CellText(*grid, 0, 1), CellText(*grid, 0, 2), CellText(*grid, 0, 9)};
    };
    const auto before = texts();
    // The parts are the right, the owner, the owner group and the database's name, joined by " :
    // ".
    EXPECT_EQ(before[0], QStringLiteral("w OTHER : Planners : Local database"));
    EXPECT_EQ(before[1], QString()) << "the user shares the owner group";
    EXPECT_EQ(before[2], QStringLiteral("OTHER"));
    // The program's frame data keeps them.
    auto* data = dynamic_cast<zq::frames::SqlFrameData*>(zq::frames::FrameData());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->TextsMemo(), nullptr);
    // Shows that texts really are kept at this point. With an empty memo the cases below would
    // pass without testing that kept texts are dropped.
    EXPECT_GT(data->TextsMemo()->Size(), 0u);

    struct Case {
        const char* what;
        std::string sql;
        QString security, state, owner;
    };
    // The cases build on each other and must stay in this order: "Colleague" from the first is
    // still expected in the last. Leaving the group changes the state to "#", as the user no
    // longer shares the owner group, but not the security text.
    const Case cases[] = {
        {"the owner renamed", "UPDATE AUSER SET NAME = 'Colleague' WHERE ID = " + std::to_string(OtherUser),
         QStringLiteral("w Colleague : Planners : Local database"), QString(), QStringLiteral("Colleague")},
        {"the group renamed", "UPDATE AGROUP SET NAME = 'Planning' WHERE ID = 880101",
         QStringLiteral("w Colleague : Planning : Local database"), QString(), QStringLiteral("Colleague")},
        {"the database renamed", "UPDATE ABASE SET NAME = 'Head office' WHERE ID = 1010",
         QStringLiteral("w Colleague : Planning : Head office"), QString(), QStringLiteral("Colleague")},
        {"the user left the group", "DELETE FROM AUSER_GROUP WHERE ID = 880102",
         QStringLiteral("w Colleague : Planning : Head office"), QStringLiteral("#"), QStringLiteral("Colleague")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Execute(c.sql);
        UpdateCacheNow(host.Facade());
        const auto after = texts();
        EXPECT_EQ(after[0], c.security);
        EXPECT_EQ(after[1], c.state);
        EXPECT_EQ(after[2], c.owner);
    }
}

TEST_F(NoteManager, HiddenRowsComeBackOnlyBySearchShowOrFind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QString(), 1);
    SelectRIDs(*grid, {RID("Meeting"), RID("Post")});
    ASSERT_TRUE(Command(view, 33074));
    EXPECT_EQ(Listed(), (std::set<std::string> {"Quarterly report", "Report sent", "Call about it"}));
    // Neither this command nor a notice that the hidden note changed may bring a row back, so the
    // count stays at three.
    ASSERT_TRUE(Command(view, 33051));
    host.NotifyRecordChanged(RID("Meeting"));
    EXPECT_EQ(grid->Data().RowCount(), 3);
    EXPECT_EQ(Query(host, "SELECT COUNT(*) FROM NOTE"), "5") << "nothing is deleted";

    // Shown by the host, found by its RID: listed and current again.
    auto* target = dynamic_cast<zq::win::MsgTarget*>(view);
    const std::int64_t meeting = RID("Meeting");
    // The 64-bit id travels in two halves, the low 32 bits in the first parameter and the rest in
    // the second: 0x100000002 would be sent as 2 and 1.
    EXPECT_EQ(zq::win::sendMsg(target, zq::win::WM_VIEW_SHOWRECORD, static_cast<zq::win::WPARAM>(meeting & 0xFFFFFFFF),
                               static_cast<zq::win::LPARAM>(meeting >> 32)),
              1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).rID, meeting);
    const QString postRid = host.Facade().rID2RID(RID("Post"), true);
    EXPECT_EQ(view->Find(1, postRid), 1);
    EXPECT_EQ(grid->Data().GetRow(grid->GetCurRow()).rID, RID("Post"));
    // Three rows were left after hiding; the shown and the found note make five again, neither of
    // them doubled.
    EXPECT_EQ(grid->Data().RowCount(), 5);
}

TEST_F(NoteManager, FindByRidTakesNotesOnly)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CDynDatabase& db = host.Facade();
    const s_AUser me = db.m_tabAUser.Get(db.m_database, db.GetCurrentUserID());
    struct Case { const char* what; QString rid; int found; int rows; };
    // The cases run on one list that starts empty, so rows is a running total: the first find adds
    // a row, the second must not add it again, and the failures leave it at one. Twenty digits
    // exceed the largest signed 64-bit number, 9223372036854775807. The account's RID belongs to a
    // real record, just not to a note.
    const Case cases[] = {
        {"a note", db.rID2RID(RID("Post"), true), 1, 1},
        {"the same note again", db.rID2RID(RID("Post"), true), 1, 1},
        {"an account", me.ACCOUNT_RID, 0, 1},
        {"letters", QStringLiteral("12a4"), 0, 1},
        {"twenty digits", QStringLiteral("12345678901234567890"), 0, 1},
        {"a RID without record", QStringLiteral("999999999"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view->Find(1, c.rid), c.found);
        EXPECT_EQ(grid->Data().RowCount(), c.rows);
    }
}

TEST_F(NoteManager, ADragCarriesTheNotesRids)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QStringLiteral("eport"), 1);
    QByteArray rids, info;
    // Stands in for the real drag, which would wait for the mouse. The bytes are copied out inside
    // the runner, as the mime data is not used after it returns.
    zq::grid::SetDragRunner([&](QMimeData* data, int) {
        rids = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRid()));
        info = data->data(zq::win::ClipFormats::mimeType(zq::grid::DragFormatRidInfo()));
        return zq::grid::DROPEFFECT_COPY;
    });
    SelectRIDs(*grid, {RID("Report sent"), RID("Quarterly report")});
    auto* target = dynamic_cast<zq::win::MsgTarget*>(view);
    EXPECT_EQ(zq::win::sendMsg(target, zq::win::WM_GRID_BEGINDRAG, reinterpret_cast<zq::win::WPARAM>(grid), 0), 1);
    // The runner refers to local variables of this test, so it is removed before the ASSERT below
    // could leave the test early.
    zq::grid::SetDragRunner({});
    const std::vector<QString> dragged = zq::grid::ParseRidBlock(rids);
    const std::set<QString> expected {host.Facade().rID2RID(RID("Report sent"), true),
                                      host.Facade().rID2RID(RID("Quarterly report"), true)};
    // Compared as sets, since the order of the RIDs in the block is not part of the rule.
    EXPECT_EQ(std::set<QString>(dragged.begin(), dragged.end()), expected);
    zq::grid::s_DDRidInfo parsed {};
    ASSERT_TRUE(zq::grid::ParseRidInfo(info, parsed));
    EXPECT_EQ(parsed.table, NoteTable);
    EXPECT_EQ(parsed.count, 2);
}

TEST_F(NoteManager, TheContextMenuRunsTheReminderCommandsOnTheView)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QStringLiteral("Report sent"), 1);
    grid->SetCurRow(0);
    ASSERT_EQ(grid->Data().RowCount(), 1);
    const QRect cell = grid->visualRect(grid->model()->index(0, grid->Column(1).position));
    const QPoint at = cell.center();
    // The choices are set before the event is sent, because sendEvent handles it before it returns
    // and the menu opens within that call.
    ChooseInMenus({QStringLiteral("&Reminder"), QStringLiteral("&Complete")});
    // The event needs the point twice: visualRect gave it in viewport coordinates, and the global
    // position is derived from the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // The note started with 2, an open reminder, so completing it from the menu gives 2 | 4.
    EXPECT_EQ(Stored("Report sent").SET0, 2 | 4);
}

// The list when the program's connection has ended (what a lost connection
// is to it) and the notes' registrations are read from the database (the
// cache has forgotten them, as a notice of their change makes it): a notice
// of a listed note and the list's Refresh read nothing. Every row stays as
// it shows; the notice says nothing, and Refresh says that the connection
// was ended, once, not a box per row.
TEST_F(NoteManager, ReadsThatFailKeepTheListedRowsAndAreSaidOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Search(QString(), 1);
    ASSERT_TRUE(zq::test::WaitFor([&] { return Listed().size() == 5; }));
    const std::set<std::string> before = Listed();
    CDynDatabase& facade = host.Facade();
    // Done for each note before the connection ends, so that the notice and Refresh below cannot
    // be answered from the cache and have to try a read.
    for (const auto& [subject, note] : notes)
        facade.m_tabRegistration.ForgetRow(note.REG_ID);
    host.EndConnection();

    host.Answers().Clear();
    host.NotifyRecordChanged(RID("Meeting"));
    // Lets queued work finish first; otherwise a late message or a row removed afterwards would
    // escape the checks.
    zq::test::HandlePending();
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();

    view->onCommand(zq::frames::CmdRefresh);
    zq::test::HandlePending();
    EXPECT_EQ(Listed(), before);
    // The answers were not cleared since the notice, which left none, so this one comes from
    // Refresh, though five rows failed to read.
    ASSERT_EQ(host.Answers().Count(), 1) << host.Answers().LastText().toStdString();
    // Only the part before the first line break is compared; what follows it is left open.
    EXPECT_EQ(host.Answers().LastText().section(u'\n', 0, 0),
              zq::test::ConnectionEndedWords());
}

} // namespace
