// The reminder queries as another module calls them: looked up by name in
// the libzqMemo.so the host loaded, on notes of two users.
#include "NotesTestSupport.h"

#include "modules/notes/NoteExports.h"

#include "facade/CDynDatabase.h"
#include "platform/dynload/ModuleExports.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Looks up two exported functions and checks which notes they return for given owners, due-date
// bounds or a text. SetUp() starts the host first, since the lookup needs the loaded library, and
// then stores seven notes with one-letter subjects; "g" is handed to a second user. The tests only
// read these notes, name owners by RID and compare results by subject. Both functions return 1 on
// success, even when nothing is found, and add their rows to the caller's array.
class ReminderQueries : public ::testing::Test
{
protected:
    ReminderQueries() : host(NotesHost()) {}
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        overdue = zq::dynload::FindFunction<GetOverdueFn>(zq::notes::NotesLibrary, zq::notes::GetOverdueExport);
        reminders = zq::dynload::FindFunction<GetRemindersFn>(zq::notes::NotesLibrary, zq::notes::GetRemindersExport);
        ASSERT_NE(overdue, nullptr);
        ASSERT_NE(reminders, nullptr);
        CDynDatabase& db = host.Facade();
        // Owners are passed as RID texts, so the user IDs are converted once here.
        me = db.ID2RID(QStringLiteral("AUSER"), db.GetCurrentUserID(), true);
        other = db.ID2RID(QStringLiteral("AUSER"), OtherUser, true);
        ASSERT_FALSE(me.isEmpty());
        ASSERT_FALSE(other.isEmpty());

        // In the flags, 2 marks a reminder, 4 a completed and 8 a failed one. "f" is the
        // counterexample: it has a date within the bounds and "50" in its text but no flag 2, so
        // no query may return it.
        const NoteFields specs[] = {
            {1, "a", "Budget 50% done", 2, CTimestamp(2024, 5, 10, 10, 0), "plan"},
            {1, "b", "Call O'Brien", 2, CTimestamp(2024, 5, 12), ""},
            {1, "c", "no date", 2, CTimestamp(), ""},
            {1, "d", "completed one", 2 | 4, CTimestamp(2024, 5, 11, 12, 0), ""},
            {1, "e", "failed one", 2 | 8, CTimestamp(2024, 5, 9, 8, 0), ""},
            {1, "f", "500 units, no reminder", 0, CTimestamp(2024, 5, 10), ""},
            {1, "g", "Budget of the other user", 2, CTimestamp(2024, 5, 10, 11, 0), ""},
        };
        for (const NoteFields& fields : specs) {
            const s_Note note = AddNote(host, fields);
            ids[fields.subject.toStdString()] = note.ID;
        }
        // The owner belongs to the registration, but only the note's ID was kept, so the note is
        // read back for its REG_ID.
        SetOwner(host, host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), ids["g"]).REG_ID, OtherUser);
    }

    // A set drops order and repeats. Where those matter, the test looks at the array itself.
    std::set<std::string> Names(const CNoteArray& found)
    {
        std::set<std::string> names;
        for (const s_Note& n : found)
            names.insert(n.SUBJECT.toStdString());
        return names;
    }

    ModuleTestHost host;
    GetOverdueFn* overdue = nullptr;
    GetRemindersFn* reminders = nullptr;
    QString me, other;
    std::map<std::string, std::int64_t> ids;
};

TEST_F(ReminderQueries, OverdueByTheirBoundsAndOwners)
{
    // An empty timestamp means no bound on that side.
    const CTimestamp none;
    struct Case {
        const char* what;
        CExtStringArray owners;
        CTimestamp from, to;
        std::set<std::string> expected;
    };
    // Any bound leaves out "c", which has no date. Bounds are inclusive: from and to both at 12
    // May 00:00 still find "b", due at that very moment. The upper bound of 10 May 23:59:59.999
    // keeps "a" (10 May 10:00) and "e" (9 May) but not "d" (11 May).
    const Case cases[] = {
        {"no bound: every reminder, also without a date, completed and failed", {me}, none, none, {"a", "b", "c", "d", "e"}},
        {"a lower bound", {me}, CTimestamp(2024, 5, 10), none, {"a", "b", "d"}},
        {"an upper bound", {me}, none, CTimestamp(2024, 5, 10, 23, 59, 59, 999000000), {"a", "e"}},
        {"both bounds", {me}, CTimestamp(2024, 5, 10), CTimestamp(2024, 5, 11, 23, 59, 59, 999000000), {"a", "d"}},
        {"bounds equal to the due date", {me}, CTimestamp(2024, 5, 12), CTimestamp(2024, 5, 12), {"b"}},
        {"two owners", {me, other}, CTimestamp(2024, 5, 10), CTimestamp(2024, 5, 10, 23, 59, 59, 999000000), {"a", "g"}},
        {"an owner that names no user", {QStringLiteral("999999999999")}, none, none, {}},
        {"an owner that is no RID", {QStringLiteral("1 OR 1=1")}, none, none, {}},
        {"no owner", {}, none, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNoteArray found;
        EXPECT_EQ(overdue(&c.owners, c.from, c.to, &found), 1);
        EXPECT_EQ(Names(found), c.expected);
    }
    EXPECT_EQ(host.Answers().Count(), 0) << "nothing was shown";
    // A failed query logs a line that starts with the function's name. None here means that the
    // odd owners gave an empty result and not an error.
    for (const QString& line : host.LogTexts())
        EXPECT_FALSE(line.startsWith(QStringLiteral("GetOverdue"))) << line.toStdString();
}

TEST_F(ReminderQueries, RemindersByTheTextTheyContain)
{
    struct Case {
        const char* what;
        CExtStringArray owners;
        QString text;
        std::set<std::string> expected;
    };
    // The text may stand anywhere in the note. "50%one" matches "Budget 50% done" because the %
    // spans "% d" between "50" and "one". A quote or a piece of SQL is searched for as plain
    // characters.
    const Case cases[] = {
        {"an empty text finds every reminder", {me}, QString(), {"a", "b", "c", "d", "e"}},
        {"a typed % is a wildcard", {me}, QStringLiteral("50%one"), {"a"}},
        {"a quote is a character", {me}, QStringLiteral("O'Brien"), {"b"}},
        {"two owners", {me, other}, QStringLiteral("Budget"), {"a", "g"}},
        {"a text that is no note's", {me}, QStringLiteral("') OR 1=1 --"), {}},
        {"no owner", {}, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNoteArray found;
        // The function takes a pointer to UTF-16 characters; this variable owns them during the
        // call.
        const std::u16string text = c.text.toStdU16String();
        EXPECT_EQ(reminders(&c.owners, text.c_str(), &found), 1);
        EXPECT_EQ(Names(found), c.expected);
    }
    // Every column of the note comes back.
    CNoteArray found;
    const CExtStringArray owners {me};
    // "Budget" alone would not separate "a" from "g" by text; the "50" does, and "g" has another
    // owner besides.
    ASSERT_EQ(reminders(&owners, u"Budget 50", &found), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ID, ids["a"]);
    EXPECT_EQ(found[0].TEXT, QStringLiteral("Budget 50% done"));
    EXPECT_EQ(found[0].REMIND_TEXT, QStringLiteral("plan"));
    EXPECT_EQ(found[0].REMIND_DATE.hour, 10);
    EXPECT_EQ(found[0].SET0, 2);
}

TEST_F(ReminderQueries, ResultsAreAppendedAndAnErrorKeepsWhatCameBefore)
{
    const CExtStringArray owners {me};
    CNoteArray found;
    // From 12 May on there is only "b". The second call adds "e" by its text and the third adds
    // "b" again, so the array holds three rows: repeats are kept.
    ASSERT_EQ(overdue(&owners, CTimestamp(2024, 5, 12), CTimestamp(), &found), 1);
    ASSERT_EQ(reminders(&owners, u"failed", &found), 1);
    ASSERT_EQ(overdue(&owners, CTimestamp(2024, 5, 12), CTimestamp(), &found), 1);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].SUBJECT, QStringLiteral("b"));
    EXPECT_EQ(found[1].SUBJECT, QStringLiteral("e"));
    EXPECT_EQ(found[2].SUBJECT, QStringLiteral("b"));

    // A bound the database cannot read: logged, shown, 0, the earlier rows stay.
    host.ClearLog();
    // Month 13 and day 40 form no date, so the query itself fails and the function returns 0.
    EXPECT_EQ(overdue(&owners, CTimestamp(2024, 13, 40), CTimestamp(), &found), 0);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_TRUE(host.Logged(QStringLiteral("GetOverdue: ")));
    EXPECT_EQ(host.Answers().Count(), 1);
}

} // namespace
