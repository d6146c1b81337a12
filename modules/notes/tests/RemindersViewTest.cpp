// The reminders view in the real host: the first search (every reminder of
// the user), the overdue day, an interval of one day, a wrong interval, the
// row limit, the mail and post icons, and the shared reminder commands.
#include "NotesTestSupport.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Seeds reminders, lets the view run its own first search on opening, and then works it as a user
// would: choose a way of searching by radio button, fill its date or text field, click refresh,
// read the grid. Open() prepares all this and must come first in each test; it stores the row
// limit and the notes before the view exists, because the first search depends on both. Messages
// to the user are read from host.Answers(). Times carry milliseconds turned into nanoseconds, so
// 999 becomes 999000000, the last moment the tests place in a day.
CTimestamp At(const QDate& day, int h, int m, int s, int ms)
{
    return CTimestamp(day.year(), day.month(), day.day(), h, m, s, static_cast<std::uint32_t>(ms) * 1000000u);
}

class RemindersView : public ::testing::Test
{
protected:
    RemindersView() : host(NotesHost()) {}

    // No row limit: gridmax as a new profile has it (not stored).
    void Open(const std::vector<NoteFields>& seeded, std::optional<int> gridmax = 100)
    {
        // A failed assertion leaves only Open(), not the test that called it. The tests therefore
        // check `grid` themselves before they go on.
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // std::nullopt leaves the option unset, which is not the same as storing a limit.
        if (gridmax) {
            const QVariant limit(*gridmax);
            host.Services()->SetOption(u"gridmax", &limit);
        }
        for (const NoteFields& fields : seeded)
            notes[fields.subject.toStdString()] = AddNote(host, fields);
        view = ViewIn(host.OpenView(Reminders));
        ASSERT_NE(view, nullptr);
        grid = GridOf(view);
        ASSERT_NE(grid, nullptr);
        refresh = qobject_cast<QPushButton*>(zq::win::dlgItem(view, 11019));
        ASSERT_NE(refresh, nullptr);
    }

    // Finds a control by its number and gives null if it is of another class than W.
    template <class W>
    W* Item(int id) { return qobject_cast<W*>(zq::win::dlgItem(view, id)); }

    // A set of the subjects in column 12. Repeated rows fall together, so its size equals the row
    // count only when no subject is listed twice.
    std::set<std::string> Listed()
    {
        std::set<std::string> subjects;
        for (int r = 0; r < grid->Data().RowCount(); ++r)
            subjects.insert(CellText(*grid, r, 12).toStdString());
        return subjects;
    }

    ModuleTestHost host;
    std::map<std::string, s_Note> notes;
    CItemFormView* view = nullptr;
    CExtGrid* grid = nullptr;
    QPushButton* refresh = nullptr;
};

TEST_F(RemindersView, OpensWithEveryReminderOfTheUser)
{
    const QDate today = QDate::currentDate();
    // Flag 1 marks mail and post as received and decides the icon: 2 | 1 shows 7 for mail and 60
    // for post, without the 1 it is 8 and 59. Completed (4) and failed (8) reminders belong in the
    // list too.
    Open({
        {2, "received mail", "", 2 | 1, At(today, 9, 0, 0, 0), ""},
        {2, "sent mail", "", 2, At(today, 9, 0, 0, 0), ""},
        {5, "received post", "", 2 | 1, CTimestamp(), ""},
        {5, "sent post", "", 2 | 4, CTimestamp(), ""},
        {3, "call", "", 2 | 8, CTimestamp(), ""},
        {1, "no reminder", "", 0, At(today, 9, 0, 0, 0), ""},
        {1, "someone else's", "", 2, At(today, 9, 0, 0, 0), ""},
    });
    ASSERT_NE(grid, nullptr);
    // Has to happen before the wait below, so that the list that is checked comes from a search
    // that finds the note under its new owner.
    SetOwner(host, notes["someone else's"].REG_ID, OtherUser);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() > 0; }));
    EXPECT_EQ(Listed(), (std::set<std::string> {"received mail", "sent mail", "received post", "sent post", "call"}));
    // 11004 is the search by text and is chosen at the start: its field 11016 is open for input,
    // while the date fields of the other two ways are disabled.
    EXPECT_TRUE(Item<QRadioButton>(11004)->isChecked());
    EXPECT_TRUE(Item<QLineEdit>(11016)->isEnabled());
    EXPECT_FALSE(Item<CExtDateTimeCtrl>(11011)->isEnabled());
    EXPECT_FALSE(Item<CExtDateTimeCtrl>(11008)->isEnabled());

    struct Icon { const char* subject; int image; };
    for (const Icon i : {Icon {"received mail", 7}, Icon {"sent mail", 8}, Icon {"received post", 60},
                         Icon {"sent post", 59}, Icon {"call", 40}}) {
        const int row = grid->Data().FindRowByRegID(notes[i.subject].REG_ID);
        ASSERT_GE(row, 0) << i.subject;
        EXPECT_EQ(grid->Data().GetCell(row, grid->Column(7).position).image, i.image) << i.subject;
        EXPECT_EQ(grid->Data().GetRow(row).key, notes[i.subject].ID);
    }
}

TEST_F(RemindersView, OverdueOnADayEndsAtItsMidnight)
{
    // Read once, so the seeded times and the date field mean the same day.
    const QDate today = QDate::currentDate();
    Open({
        {1, "yesterday noon", "", 2, At(today.addDays(-1), 12, 0, 0, 0), ""},
        {1, "last moment of yesterday", "", 2, At(today.addDays(-1), 23, 59, 59, 999), ""},
        {1, "today at midnight", "", 2, At(today, 0, 0, 0, 0), ""},
        {1, "later today", "", 2, At(today, 23, 0, 0, 0), ""},
        {1, "without a date", "", 2, CTimestamp(), ""},
    });
    ASSERT_NE(grid, nullptr);
    // Changing the way of searching does not search; the list stays empty until refresh is
    // clicked.
    Item<QRadioButton>(11005)->click();
    EXPECT_EQ(grid->Data().RowCount(), 0) << "a new way empties the list";
    EXPECT_TRUE(Item<CExtDateTimeCtrl>(11011)->isEnabled());
    EXPECT_FALSE(Item<QLineEdit>(11016)->isEnabled());
    // The chosen day itself is not overdue. Yesterday 23:59:59.999 is listed and today 00:00 is
    // not, and a reminder without a date is left out.
    Item<CExtDateTimeCtrl>(11011)->SetTime(QDateTime(today, QTime(0, 0)));
    refresh->click();
    EXPECT_EQ(Listed(), (std::set<std::string> {"yesterday noon", "last moment of yesterday"}));
}

TEST_F(RemindersView, AnIntervalOfOneDayAndAWrongInterval)
{
    // A leap day, so the neighbours cross a month end: the day before is 28 February and the day
    // after 1 March.
    const QDate day(2024, 2, 29);
    Open({
        {1, "day before", "", 2, At(day.addDays(-1), 23, 59, 59, 999), ""},
        {1, "first moment", "", 2, At(day, 0, 0, 0, 0), ""},
        {1, "last moment", "", 2, At(day, 23, 59, 59, 999), ""},
        {1, "day after", "", 2, At(day.addDays(1), 0, 0, 0, 0), ""},
    });
    ASSERT_NE(grid, nullptr);
    Item<QRadioButton>(11006)->click();
    EXPECT_TRUE(Item<CExtDateTimeCtrl>(11008)->isEnabled());
    EXPECT_TRUE(Item<CExtDateTimeCtrl>(11009)->isEnabled());
    // Both fields name the same midnight, yet the interval covers the whole day: 23:59:59.999 is
    // in, 1 March 00:00 is out.
    Item<CExtDateTimeCtrl>(11008)->SetTime(QDateTime(day, QTime(0, 0)));
    Item<CExtDateTimeCtrl>(11009)->SetTime(QDateTime(day, QTime(0, 0)));
    refresh->click();
    EXPECT_EQ(Listed(), (std::set<std::string> {"first moment", "last moment"}));

    // "to" before "from": said, and the list stays.
    Item<CExtDateTimeCtrl>(11009)->SetTime(QDateTime(day.addDays(-1), QTime(0, 0)));
    refresh->click();
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Wrong <from,to> interval"));
    EXPECT_EQ(Listed(), (std::set<std::string> {"first moment", "last moment"}));
}

TEST_F(RemindersView, MoreThanTheRowLimitIsCutToTheLimit)
{
    Open({{1, "one", "x", 2, CTimestamp(), ""}, {1, "two", "x", 2, CTimestamp(), ""}, {1, "three", "x", 2, CTimestamp(), ""}},
         2);
    ASSERT_NE(grid, nullptr);
    // The message is the sign that the first search has finished cutting the list; the row count
    // is read only after it.
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Answers().Count() > 0; }));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 2 records found. Result was truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 2);

    // No reminder with that text: said, and the list is empty.
    Item<QLineEdit>(11016)->setText(QStringLiteral("nothing like it"));
    refresh->click();
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("No records found"));
    EXPECT_EQ(grid->Data().RowCount(), 0);
}

TEST_F(RemindersView, LongListsArriveAfterTheirFirstPageUpToTheLimit)
{
    // More reminders than the first page: the rest arrives while the user
    // sees the list; the limit cuts it to exactly gridmax rows, then says so.
    std::vector<NoteFields> many;
    // 230 is more than the limit of 180, which in turn is more than the first page of 100, so both
    // the later rows and the cut are exercised.
    for (int i = 0; i < 230; ++i)
        many.push_back({1, QStringLiteral("reminder %1").arg(i), QStringLiteral("x"), 2, CTimestamp(), QString()});
    Open(many, 180);
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Answers().Count() > 0; }, 20000));
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("More than 180 records found. Result was truncated"));
    EXPECT_EQ(grid->Data().RowCount(), 180);

    // The message of the first search would otherwise satisfy the checks for the second one.
    host.Answers().Clear();
    refresh->click();
    // Read straight after the click, before any waiting lets the rest arrive. The wait below then
    // brings the list from 100 rows to 180.
    EXPECT_EQ(grid->Data().RowCount(), 100) << "the first page at once";
    EXPECT_EQ(host.Answers().Count(), 0) << "the message once the limit is reached";
    ASSERT_TRUE(zq::test::WaitFor([&] { return host.Answers().Count() > 0; }, 20000));
    EXPECT_EQ(grid->Data().RowCount(), 180);
    // Subjects are numbered and thus distinct, so 180 of them in 180 rows rule out a repeat
    // between the pages.
    EXPECT_EQ(Listed().size(), 180u) << "no reminder twice";
}

TEST_F(RemindersView, ANewProfileListsEveryReminderUnasked)
{
    Open({{1, "one", "x", 2, CTimestamp(), ""}, {1, "two", "x", 2, CTimestamp(), ""}, {1, "three", "x", 2, CTimestamp(), ""}},
         std::nullopt);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 3; }));
    EXPECT_EQ(Listed(), (std::set<std::string> {"one", "two", "three"}));
    // No limit means no message about a cut list either.
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
}

TEST_F(RemindersView, TheReminderCommandsChangeTheNotesAndTheRowsFollow)
{
    Open({{1, "to complete", "", 2, CTimestamp(2024, 1, 2), ""}});
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] { return grid->Data().RowCount() == 1; }));
    // The command works on the current row, so one is chosen first.
    grid->SetCurRow(0);
    EXPECT_TRUE(CommandState(view, 37507).enabled);
    ASSERT_TRUE(Command(view, 37507));
    UpdateCacheNow(host.Facade());
    // The reminder flag stays and 4 is added: SET0 goes from 2 to 6.
    EXPECT_EQ(host.Table<CDAOTabNote>(NoteTable)->Get(host.Database(), notes["to complete"].ID).SET0, 2 | 4);
    // The row was not searched for again; its date in column 11 is struck out because the list
    // follows the changed note.
    const int flags = grid->Data().GetCell(0, grid->Column(11).position).flags;
    EXPECT_TRUE(flags & zq::grid::CellStrike);

    // A note deleted elsewhere leaves the list at the next refresh.
    host.Execute("DELETE FROM NOTE WHERE ID = " + std::to_string(notes["to complete"].ID));
    UpdateCacheNow(host.Facade());
    // An empty text finds every reminder, so an empty list afterwards is due to the deletion and
    // not to the search text.
    Item<QLineEdit>(11016)->clear();
    refresh->click();
    EXPECT_EQ(grid->Data().RowCount(), 0);
}

} // namespace
