// Pictures of the two lists for a person to look at: the note manager with
// notes of every kind and closed reminders struck through, and the reminders
// view (build/screenshots/notes-*.png).
#include "NotesTestSupport.h"

#include "platform/qtlayer/ControlIds.h"
#include "ui/frames/CItemFormView.h"
#include "ui/grid/CExtGrid.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace zq::notestest;
using zq::test::ModuleTestHost;

// Fills one host with five notes, opens both views on it and saves a picture of each window. The
// row counts are checked before the pictures are taken, so an empty or half-filled list fails the
// test. The pictures are not compared with anything; Screenshot only has to return a non-empty
// result.
TEST(NotesScreenshots, TheManagerAndTheReminders)
{
    ModuleTestHost host(NotesHost());
    ASSERT_TRUE(host.Start()) << host.Error().toStdString();
    const QVariant limit(100);
    host.Services()->SetOption(u"gridmax", &limit);
    const QDate today = QDate::currentDate();
    const CTimestamp due(today.year(), today.month(), today.day(), 10, 30);
    // Four notes have bit 2 in set0 and the meeting has 0, which agrees with the four rows awaited
    // in the reminders view. The contract is among the four although its reminder date is empty.
    const NoteFields specs[] = {
        {1, "Price list for the autumn", "New prices from September", 2, due, "check the margins"},
        {2, "Offer 2024/117", "Dear Mr Brown, please find our offer attached.", 2 | 4, due, "answer received"},
        {3, "Call with the warehouse", "Delivery moved to Friday", 2 | 8, due, "no one answered"},
        {4, "Project meeting", "Agenda: budget, dates, staff", 0, CTimestamp(), ""},
        {5, "Contract by post", "Two signed copies", 2 | 1, CTimestamp(), "file the copy"},
    };
    for (const NoteFields& fields : specs)
        AddNote(host, fields);

    CItemFormView* manager = ViewIn(host.OpenView(NoteManager));
    ASSERT_NE(manager, nullptr);
    // The manager's list is filled by this click and counted at once; the reminders view below
    // needs no click but is given time to reach its count.
    qobject_cast<QPushButton*>(zq::win::dlgItem(manager, 11016))->click();
    ASSERT_EQ(GridOf(manager)->Data().RowCount(), 5);
    QWidget* managerWindow = manager->window();
    managerWindow->resize(1100, 360);
    ASSERT_TRUE(zq::test::WaitForLayout(managerWindow));
    EXPECT_FALSE(zq::test::Screenshot(managerWindow, QStringLiteral("notes-manager")).isEmpty());

    CItemFormView* reminders = ViewIn(host.OpenView(Reminders));
    ASSERT_NE(reminders, nullptr);
    ASSERT_TRUE(zq::test::WaitFor([&] { return GridOf(reminders)->Data().RowCount() == 4; }));
    QWidget* remindersWindow = reminders->window();
    remindersWindow->resize(1100, 420);
    ASSERT_TRUE(zq::test::WaitForLayout(remindersWindow));
    EXPECT_FALSE(zq::test::Screenshot(remindersWindow, QStringLiteral("notes-reminders")).isEmpty());
}

} // namespace
