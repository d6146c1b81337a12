// The module's rules on their own (the test's copy of the module's logic
// library, pointed at the host's facade): what the reminder commands change,
// the due-date windows of the reminders view, removing a note from a record
// through the host's RID_DeleteRel, and the reminder commands on records that
// are no notes.
#include "NotesTestSupport.h"

#include "modules/notes/CTabNoteView.h"
#include "modules/notes/NoteUnlink.h"
#include "modules/notes/NoteWrites.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/ReminderBounds.h"

#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Needs no host, as ApplyReminderCommand works on the note in memory. SET0 is a set of bits: 2
// marks a reminder, 4 completed, 8 failed. Completing 2 | 8 (10) gives 2 | 4 (6): the 8 goes, the
// 4 comes and the 2 stays. Without bit 2 the bits stay as they are, so completing 8 leaves 8.
TEST(NoteRules, ReminderCommands)
{
    struct Case { int command; std::int32_t before; std::int32_t after; bool cleared; };
    const Case cases[] = {
        {37506, 2 | 4 | 1, 1, true},  // Clear keeps the received bit
        {37506, 0, 0, true},           // and empties date and reason even without a reminder
        {37507, 2, 2 | 4, false},
        {37507, 2 | 8, 2 | 4, false},  // completed and failed exclude each other
        {37507, 0, 0, false},          // no reminder: nothing to complete
        {37507, 8, 8, false},
        {37508, 2 | 4, 2 | 8, false},
        {37508, 0, 0, false},
        {37510, 2, 2, false},          // not a reminder command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.before));
        s_Note note;
        note.SET0 = c.before;
        // Date and reason are filled in for each case, even those without the reminder bit, so
        // that a field the command emptied can be told from one that was never set.
        note.REMIND_DATE = CTimestamp(2024, 1, 1);
        note.REMIND_TEXT = QStringLiteral("why");
        // The result says whether the number is a reminder command, not whether the note changed:
        // 37507 on a SET0 of 0 returns true and changes nothing.
        EXPECT_EQ(zq::notes::ApplyReminderCommand(c.command, note), c.command != 37510);
        EXPECT_EQ(note.SET0, c.after);
        EXPECT_EQ(note.REMIND_DATE.IsNull(), c.cleared);
        EXPECT_EQ(note.REMIND_TEXT.isEmpty(), c.cleared);
    }
}

// Both ends of a window belong to it, so an end is the last millisecond of its day. For 1 March
// 2024 the overdue window ends on 29 February, a leap day, and a note due on 1 March itself is not
// yet overdue.
TEST(NoteRules, DueDateWindows)
{
    const zq::notes::s_ReminderWindow overdue = zq::notes::OverdueWindow(QDate(2024, 3, 1));
    // A null start leaves the window open towards the past.
    EXPECT_TRUE(overdue.from.IsNull());
    EXPECT_EQ(Timestamp2SQL(overdue.to), QStringLiteral("2024-2-29 23:59:59.999"));
    // The same day at both ends must still give a whole day, not an empty window. Reversed ends,
    // as in the last check, give no window at all.
    const auto day = zq::notes::IntervalWindow(QDate(2024, 12, 31), QDate(2024, 12, 31));
    ASSERT_TRUE(day);
    EXPECT_EQ(Timestamp2SQL(day->from), QStringLiteral("2024-12-31 0:0:0.000"));
    EXPECT_EQ(Timestamp2SQL(day->to), QStringLiteral("2024-12-31 23:59:59.999"));
    EXPECT_FALSE(zq::notes::IntervalWindow(QDate(2024, 1, 2), QDate(2024, 1, 1)));
}

// Each test gets a freshly started host, and the module's state is pointed at it for as long as
// the test runs.
class NoteRulesOnTheHost : public ::testing::Test
{
protected:
    NoteRulesOnTheHost() : host(NotesHost()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The test's own copy of the module's state, on the host's facade.
        zq::notes::State().services = host.Services();
        zq::notes::State().facade = &host.Facade();
        zq::notes::State().notes = host.Table<CDAOTabNote>(NoteTable);
        CDynDatabase& db = host.Facade();
        const s_AUser me = db.m_tabAUser.Get(db.m_database, db.GetCurrentUserID());
        // The tests need both keys of the user's account: accountRID is the linked record and the
        // parent of an unlink, accountID is what a note's FROM and REMIND_RESPONSIBLE hold.
        accountRID = db.RID2rID(me.ACCOUNT_RID, false);
        accountID = db.rID2ID(accountRID, false);
        ASSERT_GT(accountID, 0);
    }
    // The state holds pointers into this test's host. TearDown runs before the host member is
    // destroyed, so emptying the state here keeps them from dangling into the next test.
    void TearDown() override { zq::notes::State() = {}; }

    // AddNote creates the row first, so the second Add is an update that sets the two account
    // fields. Its language and kind can be 0 because an update does not use them.
    s_Note Note(const char* subject, std::int64_t from, std::int64_t responsible)
    {
        s_Note note = AddNote(host, {1, subject, "", 0, CTimestamp(), ""});
        note.FROM = from;
        note.REMIND_RESPONSIBLE = responsible;
        EXPECT_EQ(host.Table<CDAOTabNote>(NoteTable)->Add(host.Database(), &note, 0, 0), 0);
        return note;
    }
    // The note is on the REG_ID side and the record on the LINK_REG_ID side. A failed ASSERT
    // leaves just this helper, and the calling test goes on.
    void Link(std::int64_t note, std::int64_t record, std::int64_t index)
    {
        s_ObjectRelation2 link;
        link.REG_ID = note;
        link.LINK_REG_ID = record;
        link.REL_INDEX = index;
        ASSERT_EQ(host.Facade().m_tabObjectRelation2.Add(host.Database(), &link), 0);
    }
    // Sorting in the inner query lets the list be compared as text whatever order the links were
    // added in.
    std::string Links(std::int64_t note)
    {
        return Query(host, "SELECT CAST(LIST(REL_INDEX, ',') AS VARCHAR(100)) FROM (SELECT REL_INDEX FROM OBJECT_RELATION2 WHERE REG_ID = "
                               + std::to_string(note) + " ORDER BY REL_INDEX)");
    }
    // A NULL would make the whole joined text NULL, so each column is replaced by a dash first: a
    // note with a sender and no responsible person reads as the account's ID, a slash and a dash.
    std::string FromAndResponsible(std::int64_t noteID)
    {
        return Query(host, "SELECT COALESCE(CAST(\"FROM\" AS VARCHAR(20)), '-') || '/' || "
                           "COALESCE(CAST(REMIND_RESPONSIBLE AS VARCHAR(20)), '-') FROM NOTE WHERE ID = "
                               + std::to_string(noteID));
    }
    void Unlink(std::int64_t note, std::int64_t parent)
    {
        ZqIDList rIDs {note};
        // The callback travels as a void pointer, so the compiler cannot notice if its signature
        // stops matching what RID_DeleteRel calls.
        host.Services()->RID_DeleteRel(&rIDs, parent, 0, 0, reinterpret_cast<void*>(&zq::notes::NoteUnlinkCallback), nullptr);
        UpdateCacheNow(host.Facade());
    }

    ModuleTestHost host;
    std::int64_t accountRID = 0, accountID = 0;
};

TEST_F(NoteRulesOnTheHost, RemovingANoteFromARecord)
{
    const s_Note sender = Note("sent by the account", accountID, 0);
    const s_Note responsible = Note("the account is responsible", 0, accountID);
    const s_Note both = Note("both", accountID, accountID);
    const s_Note linkedOnly = Note("linked only", 0, 0);
    const s_Note other = Note("another record", 0, 0);
    // Three links per note show which ones an unlink takes: 10301 and 10304 go, 10303 stays.
    for (const s_Note* n : {&sender, &responsible, &both, &linkedOnly})
        for (const std::int64_t index : {10301, 10303, 10304})
            Link(n->REG_ID, accountRID, index);
    Link(other.REG_ID, linkedOnly.REG_ID, 10301);
    // The row is a note like the others. What is no account here is the parent it is removed from,
    // the note linkedOnly.
    const s_Note notANote = other;

    struct Case { const char* what; s_Note note; std::int64_t parent; std::string links; std::string fromAndResponsible; };
    const Case cases[] = {
        {"the sender", sender, accountRID, "10303", "-/-"},
        {"the responsible person", responsible, accountRID, "10303", "-/-"},
        {"sender and responsible", both, accountRID, "10303", "-/-"},
        {"neither: only the links", linkedOnly, accountRID, "10303", "-/-"},
        {"from a record that is no account", notANote, linkedOnly.REG_ID, "", "-/-"},
    };
    // FROM and responsible are empty before and after the last case, so comparing them cannot
    // reveal a needless write of the row. The update time is compared for that.
    const std::string updated = Query(host, "SELECT CAST(UPDATE_TIME AS VARCHAR(30)) FROM NOTE WHERE ID = " + std::to_string(notANote.ID));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unlink(c.note.REG_ID, c.parent);
        EXPECT_EQ(Links(c.note.REG_ID), c.links);
        EXPECT_EQ(FromAndResponsible(c.note.ID), c.fromAndResponsible);
    }
    EXPECT_EQ(Query(host, "SELECT CAST(UPDATE_TIME AS VARCHAR(30)) FROM NOTE WHERE ID = " + std::to_string(notANote.ID)), updated)
        << "the note of a record that is no account is not written";
}

TEST_F(NoteRulesOnTheHost, RemovingANoteTheUserMayNotChangeIsRefused)
{
    const s_Note note = Note("locked", accountID, 0);
    Link(note.REG_ID, accountRID, 10301);
    SetOwner(host, note.REG_ID, host.Facade().GetCurrentUserID(), 0);
    s_Registration record, locked;
    ASSERT_EQ(host.Facade().rID2RElem(accountRID, record, false), 1);
    ASSERT_EQ(host.Facade().rID2RElem(note.REG_ID, locked, false), 1);
    CExtDatabase& db = host.Database();
    // The callback is called directly, inside a transaction the test opens and rolls back, so that
    // the exception itself can be seen. Link and sender must both survive the refusal.
    db.BeginTrans();
    EXPECT_THROW(zq::notes::NoteUnlinkCallback(&record, &locked, nullptr), CDBException);
    db.Rollback();
    EXPECT_EQ(Links(note.REG_ID), "10301");
    EXPECT_EQ(FromAndResponsible(note.ID), std::to_string(accountID) + "/-");
}

TEST_F(NoteRulesOnTheHost, ReminderCommandsSkipRecordsThatAreNoNotes)
{
    s_Note note = AddNote(host, {1, "reminder", "", 2, CTimestamp(2024, 1, 1), ""});
    const std::string accountBefore = Query(host, "SELECT CAST(UPDATE_TIME AS VARCHAR(30)) FROM ACCOUNT WHERE ID = " + std::to_string(accountID));
    // The account comes before the note, so this also shows that a skipped record does not end the
    // run. The 0 and the -5 must be passed over without a message.
    CExtIDArray rIDs {accountRID, note.REG_ID, 0, -5};
    CTabNoteView::CloseReminder(rIDs, 37507);
    UpdateCacheNow(host.Facade());
    EXPECT_EQ(host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), note.ID).SET0, 2 | 4);
    EXPECT_EQ(Query(host, "SELECT CAST(UPDATE_TIME AS VARCHAR(30)) FROM ACCOUNT WHERE ID = " + std::to_string(accountID)), accountBefore);
    EXPECT_EQ(host.Answers().Count(), 0);
}

} // namespace
