// The one note writer, CDAOTabNote::Add, of the shared module tables, on the
// NOTE object the edition module registered: new notes with and without a
// registration, updates, the NULL rules, and failures in its own and in the
// caller's transaction.
#include "NotesTestSupport.h"

#include "facade/CDynDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

class NoteWriter : public ::testing::Test
{
protected:
    NoteWriter() : host(NotesHost()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        notes = host.Table<CDAOTabNote>(NoteTable);
        ASSERT_NE(notes, nullptr);
    }
    // The name goes into the SQL as it stands, so reserved words such as DATE and FROM must be
    // passed with their own double quotes. The marker for NULL keeps it apart from an empty text.
    std::string Column(std::int64_t noteID, const char* column)
    {
        return Query(host, "SELECT COALESCE(CAST(" + std::string(column) + " AS VARCHAR(40)), '<null>') FROM NOTE WHERE ID = "
                               + std::to_string(noteID));
    }
    // Counts the whole table, which may already hold rows of the host, so the tests compare counts
    // from before and after instead of fixed numbers.
    int Count(const std::string& table)
    {
        return std::stoi(Query(host, "SELECT COUNT(*) FROM " + table));
    }

    ModuleTestHost host;
    CDAOTabNote* notes = nullptr;
};

TEST_F(NoteWriter, WritesNewAndChangedNotesByTheRules)
{
    CExtDatabase& db = host.Database();
    // A registration made beforehand (a caller may bring its own).
    s_Note registered;
    // Add writes the new ID and REG_ID back into the note it is given, which is where the next
    // line gets the registration from.
    ASSERT_EQ(notes->Add(db, &registered, 1021, 3), 0);
    const std::int64_t existingRegID = registered.REG_ID;

    // The kind and language are what Add is called with; otype and defaultLanguage are what the
    // registration must hold afterwards. They differ when the registration already existed: the
    // third case passes 5 and 1022, but the row keeps the 3 and 1021 it was made with.
    struct Case {
        const char* what;
        s_Note note;
        int kind;
        std::int64_t language;
        // What the rows hold afterwards.
        int otype;
        std::int64_t defaultLanguage;
        std::vector<std::pair<const char*, std::string>> columns;
        int newRegistrations;
    };
    s_Note plain;
    plain.SUBJECT = QStringLiteral("Call back");
    plain.TEXT = QStringLiteral("About the offer");
    plain.DATE = CTimestamp(2024, 5, 6, 7, 8, 9);
    plain.SET0 = 2;
    plain.REMIND_DATE = CTimestamp(2024, 5, 7);
    plain.REMIND_TEXT = QStringLiteral("offer");
    // Two different numbers, so that a mix-up of sender and responsible person would show.
    plain.FROM = 77;
    plain.REMIND_RESPONSIBLE = 78;
    s_Note empty;  // every number 0, every text empty, every date of year 0
    s_Note withRegistration;
    // With REG_ID set and ID still 0, Add must insert a NOTE row and make no registration.
    withRegistration.REG_ID = existingRegID;
    withRegistration.SUBJECT = QStringLiteral("joined");
    const Case cases[] = {
        {"a new note with its registration", plain, 4, 1022, 4, 1022,
         {{"SUBJECT", "Call back"}, {"\"DATE\"", "2024-05-06 07:08:09.0000"}, {"SET0", "2"},
          {"REMIND_DATE", "2024-05-07 00:00:00.0000"}, {"\"FROM\"", "77"}, {"REMIND_RESPONSIBLE", "78"}},
         1},
        {"an empty note: empty texts, NULL dates and accounts", empty, 1, 1021, 1, 1021,
         {{"SUBJECT", ""}, {"CHAR_LENGTH(TEXT)", "0"}, {"\"DATE\"", "<null>"}, {"REMIND_DATE", "<null>"},
          {"\"FROM\"", "<null>"}, {"REMIND_RESPONSIBLE", "<null>"}, {"SET0", "0"}},
         1},
        {"a new note on a registration of its caller", withRegistration, 5, 1022, 3, 1021,
         {{"SUBJECT", "joined"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int registrations = Count("REGISTRATION");
        // Works on a copy, as the cases are const and Add fills in the keys.
        s_Note note = c.note;
        ASSERT_EQ(notes->Add(db, &note, c.language, c.kind), 0);
        EXPECT_GT(note.ID, 0);
        EXPECT_GT(note.REG_ID, 0);
        EXPECT_EQ(Count("REGISTRATION"), registrations + c.newRegistrations);
        EXPECT_EQ(Query(host, "SELECT REG_ID FROM NOTE WHERE ID = " + std::to_string(note.ID)), std::to_string(note.REG_ID));
        EXPECT_EQ(Query(host, "SELECT OID || '/' || OTYPE || '/' || DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = "
                                  + std::to_string(note.REG_ID)),
                  "103/" + std::to_string(c.otype) + "/" + std::to_string(c.defaultLanguage));
        for (const auto& [column, value] : c.columns)
            EXPECT_EQ(Column(note.ID, column), value) << column;
    }

    // An update keeps the row and its registration: kind and language are not used.
    s_Note note = plain;
    // This note gets kind 2 and language 1021. The update below passes 5 and 1022 on purpose, so
    // that a registration wrongly rewritten would no longer read 2/1021.
    ASSERT_EQ(notes->Add(db, &note, 1021, 2), 0);
    const std::int64_t id = note.ID, regID = note.REG_ID;
    // Clearing fields that held values shows that the NULL rules also apply to an update: the
    // sender 77 must become NULL, not 0 and not stay 77.
    note.SUBJECT.clear();
    note.TEXT.clear();
    note.DATE = CTimestamp();
    note.FROM = 0;
    note.REMIND_RESPONSIBLE = 0;
    note.SET0 = 6;
    const int registrations = Count("REGISTRATION");
    ASSERT_EQ(notes->Add(db, &note, 1022, 5), 0);
    EXPECT_EQ(note.ID, id);
    EXPECT_EQ(note.REG_ID, regID);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    EXPECT_EQ(Query(host, "SELECT OTYPE || '/' || DEFAULT_LANGUAGE FROM REGISTRATION WHERE ID = " + std::to_string(regID)),
              "2/1021");
    for (const auto& [column, value] : std::vector<std::pair<const char*, std::string>> {
             {"SUBJECT", ""}, {"CHAR_LENGTH(TEXT)", "0"}, {"\"DATE\"", "<null>"}, {"\"FROM\"", "<null>"},
             {"REMIND_RESPONSIBLE", "<null>"}, {"SET0", "6"}})
        EXPECT_EQ(Column(id, column), value) << column;
    // The writer's own cache holds what it wrote.
    EXPECT_EQ(notes->Get(db, id).SET0, 6);
}

// No transaction is open when Add is called, so it has to undo its own work, log and show the
// error, and return -1 instead of throwing.
TEST_F(NoteWriter, AFailureInItsOwnTransactionLeavesNothingAndARetryWorks)
{
    CExtDatabase& db = host.Database();
    const int registrations = Count("REGISTRATION"), rows = Count("NOTE");
    s_Note note;
    note.SUBJECT = QString(300, u'x');  // the column holds 255
    EXPECT_EQ(notes->Add(db, &note, 1021, 1), -1);
    // The keys must be back at 0. Add tells a new note from an existing one by them, so leftover
    // keys would make the retry below, which reuses this note, refer to rows that were undone.
    EXPECT_EQ(note.ID, 0);
    EXPECT_EQ(note.REG_ID, 0);
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    EXPECT_EQ(Count("NOTE"), rows);
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabNote::Add: ")));
    EXPECT_GE(host.Answers().Count(), 1);

    note.SUBJECT = QStringLiteral("fits");
    ASSERT_EQ(notes->Add(db, &note, 1021, 1), 0);
    EXPECT_EQ(Count("NOTE"), rows + 1);
    EXPECT_EQ(Count("REGISTRATION"), registrations + 1);
}

// With a transaction already open, Add must not swallow the error: it logs it and throws, and
// leaves the rollback and the message to the caller.
TEST_F(NoteWriter, InTheCallersTransactionTheErrorReachesTheCaller)
{
    CExtDatabase& db = host.Database();
    const int registrations = Count("REGISTRATION"), rows = Count("NOTE");
    // Taken before the failure, so that the check below can show that Add itself put up no
    // message.
    const int shown = host.Answers().Count();
    db.BeginTrans();
    s_Note first;
    first.SUBJECT = QStringLiteral("first of two");
    // This write succeeds, but it belongs to the caller's transaction and must disappear with it
    // when the second one fails.
    ASSERT_EQ(notes->Add(db, &first, 1021, 1), 0);
    s_Note second;
    second.SUBJECT = QString(300, u'y');
    bool thrown = false;
    try {
        notes->Add(db, &second, 1021, 1);
    } catch (const CDBException&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    db.Rollback();
    // Only the failed note has its keys reset. The first keeps the ID it was given, although its
    // row is gone, and the cache check at the end relies on that ID.
    EXPECT_EQ(second.ID, 0);
    EXPECT_EQ(second.REG_ID, 0);
    EXPECT_EQ(host.Answers().Count(), shown) << "the caller reports it";
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabNote::Add: ")));
    // Both counts are back at their starting values, so the rollback took the first note and its
    // registration too.
    EXPECT_EQ(Count("REGISTRATION"), registrations);
    EXPECT_EQ(Count("NOTE"), rows);
    UpdateCacheNow(host.Facade());
    // Get answers for a note that does not exist with a record whose ID is 0.
    EXPECT_EQ(notes->Get(db, first.ID).ID, 0) << "the rolled-back note is not in the cache";
}

} // namespace
