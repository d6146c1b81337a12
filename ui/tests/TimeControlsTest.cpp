// The time box, the date picker that reports the user's changes, and a value
// list in a keyed combo.
#include "core/AppMessageBox.h"
#include "core/EnumTables.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/CExtCombo.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CTimeEdit.h"
#include "ui/FillComboFromEnum.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Drives the time box, the date picker and a combo filled from an enum table as real widgets,
// mostly by sending key events straight to them and reading back text, value and number of
// notices. The fixture makes the application object before each test, since no widget can be built
// without one. Every test builds its own widgets, so nothing carries over from one test to the
// next; within a test the order of the calls often matters, because notice counts and list
// contents build up.
class TimeControls : public ::testing::Test {
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

// Delivery is synchronous, so a caller can check the widget on return. Qt's key code for a letter
// is its upper-case code, so 'T' and 't' send the same key and differ only in the Shift modifier
// and the text.
void Type(QWidget* w, QChar c)
{
    const auto mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), mods, QString(c));
    QApplication::sendEvent(w, &press);
}

TEST_F(TimeControls, TimeBoxListsTheStepsAndAddsTheShownTime)
{
    CTimeEdit box;
    int notices = 0;
    QObject::connect(&box, &CTimeEdit::editChange, [&notices] { ++notices; });
    // -1 stands until the first SetTime gives a step.
    EXPECT_EQ(box.Step(), -1);
    // Times are minutes after midnight: 605 is 10:05. The day's 1440 minutes in steps of 10 fill
    // rows 0 to 143; 605 is no multiple of 10, so it goes behind them as row 144 and is not sorted
    // in.
    box.SetTime(605, 10);
    ASSERT_EQ(box.count(), 145) << "144 steps of 10 minutes and 10:05 after them";
    EXPECT_EQ(box.itemText(0), "00:00");
    EXPECT_EQ(box.itemText(143), "23:50");
    EXPECT_EQ(box.itemText(144), "10:05");
    EXPECT_EQ(box.currentIndex(), 144);
    EXPECT_EQ(box.currentText(), "10:05");
    EXPECT_EQ(box.GetTime(), 605);
    EXPECT_EQ(notices, 1);
    // The same step keeps the list; the text changes and the notice comes again.
    box.SetTime(600, 10);
    // The added 10:05 row stays, although 10:00 is a listed time.
    EXPECT_EQ(box.count(), 145);
    EXPECT_EQ(box.currentText(), "10:00");
    box.SetTime(600, 10);
    EXPECT_EQ(notices, 3) << "every SetTime is told, also when the text stays";
    // A new step fills the list again; a listed time is selected, not added.
    box.SetTime(90, 30);
    // 1440 / 30 gives 48 rows, so the extra row went with the old list; 90 / 30 is row 3.
    EXPECT_EQ(box.count(), 48);
    EXPECT_EQ(box.currentIndex(), 3);
    box.SetTime(0, 0);
    EXPECT_EQ(box.count(), 1) << "a step below 1 lists only the time shown";
}

TEST_F(TimeControls, TimeBoxReadsTypedTimes)
{
    // An hour alone counts as a full hour (9 * 60 = 540), and seconds are dropped: 23:59:59 gives
    // 23 * 60 + 59 = 1439. No time is -1, because 0 is midnight.
    const std::pair<const char*, int> cases[] = {
        {"10:05", 605}, {"9", 540}, {"9.30", 570}, {"9-30", 570}, {"9/30", 570}, {"9,30", 570}, {"23:59:59", 1439},
        {"0:00", 0}, {"24:00", -1}, {"10:60", -1}, {"ten", -1}, {"", -1}, {"+", -1},
    };
    CTimeEdit box;
    for (const auto& [text, minutes] : cases) {
        box.setEditText(QString::fromUtf8(text));
        EXPECT_EQ(box.GetTime(), minutes) << text;
    }
}

TEST_F(TimeControls, TimeBoxKeys)
{
    struct Case {
        const char* start;
        QChar key;
        const char* expected;
    };
    // Both keys move from the step the time falls in, not from the time itself. 10:15 is 615
    // minutes, in step 61: "+" gives step 62, 10:20, and "-" gives step 60, 10:00 and not 10:10.
    // Past either end of the day the steps wrap round.
    const Case cases[] = {
        {"10:15", u'+', "10:20"},
        {"10:15", u'-', "10:00"},
        {"10:20", u'+', "10:30"},
        {"23:55", u'+', "00:00"},
        {"00:00", u'-', "23:50"},
        {"00:05", u'-', "23:50"},
        {"xx", u'-', "23:50"},   // a text that does not read: the day's last step
        {"xx", u'+', "xx+"},     // "+" is typed
        {"10:15", u'a', "10:15"}, // other letters and the blank are ignored
        {"10:15", u' ', "10:15"},
        {"10:1", u'5', "10:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + QString(c.key).toStdString());
        CTimeEdit box;
        // Gives the box the step its keys move by; the text under test then replaces the time
        // shown.
        box.SetTime(0, 10);
        box.setEditText(QString::fromUtf8(c.start));
        // With the cursor at the end a typed character is appended, as "10:1" and "5" make
        // "10:15".
        box.lineEdit()->end(false);
        Type(box.lineEdit(), c.key);
        EXPECT_EQ(box.currentText(), QString::fromUtf8(c.expected));
    }
    CTimeEdit box;
    box.SetTime(0, 10);
    // The minute can turn while the key is handled, so the clock is read on both sides and either
    // value passes.
    const int before = QTime::currentTime().hour() * 60 + QTime::currentTime().minute();
    Type(box.lineEdit(), u'T');
    const int after = QTime::currentTime().hour() * 60 + QTime::currentTime().minute();
    EXPECT_TRUE(box.GetTime() == before || box.GetTime() == after) << "T sets the current time";
    box.setEditText(QStringLiteral("10:15"));
    Type(box.lineEdit(), u't');
    EXPECT_EQ(box.currentText(), "10:15") << "only the capital T";
}

TEST_F(TimeControls, DatePickerReportsOnlyTheUsersChanges)
{
    CExtDateTimeCtrl picker;
    int changed = 0;
    QObject::connect(&picker, &CExtDateTimeCtrl::changed, [&changed] { ++changed; });
    picker.SetTime(CTimestamp(2024, 3, 1, 10, 30));
    picker.show();
    // Runs the event loop so that a notice still queued would be counted before the check for
    // none.
    QApplication::processEvents();
    EXPECT_EQ(changed, 0) << "a value the program sets is not reported";
    EXPECT_EQ(picker.GetTimestamp().day, 1);
    EXPECT_EQ(picker.GetTimestamp().hour, 10);

    picker.setFocus();
    // The arrow key steps the part of the date the cursor is in, so the position decides that the
    // day changes and not the month or year.
    picker.setCursorPosition(1);  // in the day
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&picker, &up);
    QApplication::processEvents();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(picker.GetTimestamp().day, 2);
    EXPECT_EQ(picker.GetTimestamp().hour, 10) << "the time of day stays";
    // A second round of events would bring out a late duplicate.
    QApplication::processEvents();
    EXPECT_EQ(changed, 1) << "reported once";

    // A null time empties the field. Neither this nor the next SetTime may raise the count, which
    // is still 1 at the end.
    picker.SetTime(QDateTime());
    EXPECT_TRUE(picker.GetTimestamp().IsNull());
    EXPECT_FALSE(picker.GetTime().isValid());
    picker.SetTime(CTimestamp(2000, 2, 29));
    EXPECT_EQ(changed, 1);
}

// The date field as a user meets it: typed into when empty, the calendar at
// its date or at today, a picked day taken, a text that is not a date kept as
// typed and refused by name when the form reads it.
TEST_F(TimeControls, DatePickerTakesTypingAndItsCalendarOpensAtItsDate)
{
    const QDate today = QDate::currentDate();
    struct Case {
        const char* name;
        CTimestamp set;      // what the program showed
        QString typed;       // typed over the whole text (nothing typed when empty)
        QDate calendarAt;    // where the calendar opens
        QDate held;          // the date the field then holds (invalid: none)
        bool reported;
    };
    // "5/3/2027" is 5 March, not 3 May. The impossible date replaces 14 January 2027 without
    // leaving it behind: the field holds no date and the change is still reported.
    const Case cases[] = {
        {"an empty field opens at today", CTimestamp(), {}, today, {}, false},
        {"a set date opens at that date", CTimestamp(2026, 12, 13, 9, 30), {}, QDate(2026, 12, 13), QDate(2026, 12, 13), false},
        {"typed into an empty field", CTimestamp(), QStringLiteral("24.12.2026"), QDate(2026, 12, 24), QDate(2026, 12, 24), true},
        {"typed with slashes, read day first", CTimestamp(2024, 1, 1), QStringLiteral("5/3/2027"), QDate(2027, 3, 5), QDate(2027, 3, 5), true},
        {"an impossible date opens at today", CTimestamp(2027, 1, 14), QStringLiteral("32.13.2027"), today, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExtDateTimeCtrl picker;
        picker.SetFieldName(QStringLiteral("Start date"));
        int changed = 0;
        QObject::connect(&picker, &CExtDateTimeCtrl::changed, [&changed] { ++changed; });
        picker.SetTime(c.set);
        picker.show();
        picker.setFocus();
        if (!c.typed.isEmpty()) {
            // With the old text selected, the first character typed replaces it.
            picker.selectAll();
            for (const QChar ch : c.typed)
                Type(&picker, ch);
            EXPECT_EQ(picker.text(), c.typed) << "kept as typed";
        }
        // Typing sends one key per character, so only whether a change was reported is checked,
        // not how often.
        EXPECT_EQ(changed > 0, c.reported);
        EXPECT_EQ(picker.GetTime().date(), c.held);

        QKeyEvent open(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(&picker, &open);
        QCalendarWidget* calendar = picker.OpenCalendar();
        // The lines below use the pointer, so a missing calendar ends the whole test, not just
        // this case.
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), c.calendarAt);
        EXPECT_EQ(calendar->monthShown(), c.calendarAt.month());
        EXPECT_EQ(calendar->yearShown(), c.calendarAt.year());
        // A day picked there is the field's date, at the time of day it had.
        const QDate picked = c.calendarAt.addDays(1);
        // Selecting a date in code does not emit clicked, so the signal is sent by hand, as a
        // mouse click would. The day after the opening date is used so that an unchanged field
        // cannot pass.
        calendar->setSelectedDate(picked);
        emit calendar->clicked(picked);
        EXPECT_EQ(picker.OpenCalendar(), nullptr) << "the calendar closes";
        EXPECT_EQ(picker.GetTime().date(), picked);
        EXPECT_EQ(picker.GetTimestamp().hour, c.set.IsNull() ? 0 : c.set.hour);
        EXPECT_EQ(picker.text(), FormatTimestamp(CTimestamp(picked.year(), picked.month(), picked.day()), TS_DATE));
        EXPECT_TRUE(changed > 0) << "a picked day is the user's change";
    }
}

TEST_F(TimeControls, ADateThatIsNoDateIsRefusedByTheFieldsName)
{
    struct Case {
        const char* name;
        QString text;
        bool required;
        bool accepted;
        // Refused as no date in the form expected, else as the date that does not exist.
        QString refusal = QStringLiteral("Not a valid date/time format. Type it as DD.MM.YYYY.");
    };
    // The required flag matters only for an empty text. 31.02.2026 has a possible day and month
    // and is refused as a date that does not exist; 32.13.2027 gets the message about the form.
    const Case cases[] = {
        {"a date", QStringLiteral("29.02.2024"), true, true},
        {"empty where no date is needed", QString(), false, true},
        {"empty where a day is needed", QString(), true, false},
        {"day 32 of month 13", QStringLiteral("32.13.2027"), false, false},
        {"31 February", QStringLiteral("31.02.2026"), false, false, QStringLiteral("The date 31.02.2026 does not exist.")},
        {"letters", QStringLiteral("soon"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers the refusal with OK in the user's place. It is made anew for each case, so its
        // count covers that case alone.
        zq::MessageAnswerer messages(IDOK);
        CExtDateTimeCtrl picker;
        picker.SetFieldName(QStringLiteral("Start date"));
        picker.show();
        picker.setText(c.text);
        EXPECT_EQ(picker.CheckDate(c.required), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(messages.Count(), 0);
            continue;
        }
        EXPECT_EQ(messages.LastText(), QStringLiteral("Start date: ") + c.refusal);
        EXPECT_EQ(picker.text(), c.text) << "nothing the user typed is lost";
        // The refused text is left selected, so the next typing replaces it.
        EXPECT_EQ(picker.selectedText(), c.text);
    }
}

TEST_F(TimeControls, ValueListIntoAKeyedCombo)
{
    struct Case {
        int value;
        int bitMode;
        std::vector<std::int64_t> keys;
    };
    // With bit mode 0 the value is one key, or -1 for all; key 2 is not in the table and gives no
    // rows. With bit mode 1, bit n asks for key n: 2 + 8 + 64 = 74 asks for 1, 3 and 6.
    const Case cases[] = {
        {-1, 0, {0, 4, 5, 6, 1, 3}},  // every row, in table order
        {5, 0, {5}},
        {2, 0, {}},
        {(1 << 1) | (1 << 3) | (1 << 6), 1, {6, 1, 3}},  // table order too
        {0, 1, {}},
    };
    CExtCombo combo;
    // One combo serves all cases, so each fill must first drop the rows before it, beginning with
    // this one.
    combo.AddItem(QStringLiteral("left over"), 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FillComboFromEnum(EnumTaskStatus, &combo, c.value, c.bitMode), static_cast<int>(c.keys.size()));
        std::vector<std::int64_t> keys;
        for (int i = 0; i < combo.count(); ++i)
            keys.push_back(combo.GetItemKey(i));
        EXPECT_EQ(keys, c.keys);
    }
    FillComboFromEnum(EnumTaskDuration, &combo, -1, 0);
    // Texts are compared exactly, including the empty first row and the double blanks some rows
    // carry.
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(combo.itemText(1), "5  minutes");
    EXPECT_EQ(combo.itemText(4), "1  hour");
    FillComboFromEnum(EnumRemindBefore, &combo, -1, 0);
    EXPECT_EQ(combo.itemText(0), "5 minutes");
    EXPECT_EQ(combo.itemText(6), "8  hours");
}

} // namespace
