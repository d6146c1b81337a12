// The first hour of a new user: the things met once the windows are found,
// each checked through the real main window on an installation made by the
// first-run script alone. One table of cases on one started program; a
// case is a name and a function. Nothing here sets an option, a colour, a
// seed row or a file: what a case needs it makes as a user does (menus,
// record windows, typing, the clipboard, keys).
#include "tests/support/CutTexts.h"
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"
#include "tests/support/ProgramRun.h"

#include "core/AppMessageBox.h"
#include "core/CTimestamp.h"
#include "core/StoredText.h"
#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CTimeEdit.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace zq::firstday;

using FirstHourRun = SuiteRun;
using Case = SuiteCase<FirstHourRun>;

// Reads only the first value of the answer. An answer with no rows gives -1, which no COUNT can
// return, so an empty result cannot pass for zero rows. A value that is not a number reads as 0,
// because that is what toInt() returns.
int CountOf(const Installation& installation, const std::string& sql)
{
    const QStringList rows = installation.Query(sql);
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

// Goes through the menus as a user does, and New stores the row before anything is typed. Callers
// that compare row counts must therefore take their first count with this in mind. The result can
// be null and is checked by each caller before use.
QWidget* NewCompany(Desk& desk)
{
    return NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
}

// Ticks or clears a check box with a click on its box, where a user clicks
// (a wide check box takes no click at its middle).
bool ClickCheckBox(QWidget* window, const QString& text)
{
    // The cast gives null both when no button has this text and when the button found is not a
    // check box, so one test covers both. A disabled box is turned away here because a click would
    // not change it.
    auto* box = qobject_cast<QCheckBox*>(FindButton(window, text));
    if (!box || !box->isEnabled())
        return false;
    QStyleOptionButton option;
    // The option carries the box's rectangle, state and text direction. The style needs them to
    // work out where the indicator is drawn, and without them the click point would be computed
    // for an empty rectangle.
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The state before the click is kept because the click toggles the box. True means that the
    // state changed, not that the box is now ticked: a ticked box is cleared and still gives true.
    // Callers that want it ticked look at the state first.
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    return box->isChecked() != was;
}

// True says that the button was clicked, not that the record was stored. The case of the
// impossible dates relies on this: it asserts Save() and then expects the refusal as a message.
bool Save(QWidget* window)
{
    return ClickButton(window, QStringLiteral("Save"));
}

// The messages shown since `from`, as the user read them.
QStringList MessagesSince(Desk& desk, int from)
{
    // `from` is a message count taken before the action under test. With a count of 3 before and 5
    // after, the texts at indexes 3 and 4 are returned; with nothing new the list is empty.
    // Comparing the whole list therefore also catches an extra message.
    QStringList out;
    const auto all = desk.Messages().Messages();
    for (int i = from; i < int(all.size()); ++i)
        out << all[std::size_t(i)].text;
    return out;
}

// The data row of a list whose `column` reads `text`; -1 when none.
int RowOf(const CExtGrid& grid, const QString& column, const QString& text)
{
    // The text must match the whole cell, upper and lower case included. When several rows read
    // the same, the first one is returned, so the cases give their records names of their own.
    return int(GridColumn(grid, column).indexOf(text));
}

// The middle of a cell of a data row, in the list's viewport.
QPoint CellCentre(CExtGrid& grid, int row, const QString& column)
{
    // A title that is not found, or whose column is hidden, also leaves -1 here, and the point
    // then falls on the row number instead of a cell. Callers must name a column that is shown.
    int position = -1;  // the column's number on the screen; -1: the row numbers
    for (int i = 0; i < grid.ColumnCount() && !column.isEmpty(); ++i)
        if (grid.Column(i).position >= 0 && Plain(grid.Column(i).Title()) == column)
            position = grid.Column(i).position;
    // CellRect() counts the heading as row 0 and the row numbers as column 0, hence one is added
    // to both. Data row 2 in the column at position 3 is asked for as CellRect(3, 4); position -1
    // becomes column 0.
    const QRect cell = grid.CellRect(row + 1, position + 1);
    // The rectangle is in the grid's coordinates while the clicks are sent to the viewport, so the
    // viewport's offset inside the grid is taken off.
    return cell.translated(-grid.viewport()->pos()).center();
}

// Ticks a row with the mouse, as the user does in the "Check" column.
void Tick(CExtGrid& grid, int row)
{
    // The click is sent without reading the result back. A tick that did not take shows up later,
    // in the names a question lists or in the message that follows. The pending events are handled
    // before returning, so the next click meets a settled list.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, row, QStringLiteral("Check")));
    zq::test::HandlePending();
}

// Makes a row the highlighted one with a click on its number.
void Highlight(CExtGrid& grid, int row)
{
    // Column 0 is the row's number. Clicking there makes the row current without touching a cell,
    // so neither a tick nor an editor is set off on the way.
    const QPoint at = grid.CellRect(row + 1, 0).center();
    // A simulated click is delivered to the very widget it is given and is not passed down to a
    // child under the point. The child found there is therefore the target, with the point mapped
    // into its coordinates; the grid itself is used when no child lies there.
    QWidget* target = grid.childAt(at) ? grid.childAt(at) : &grid;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, at));
    // The outcome of this wait is not reported. After two seconds the case goes on, and a row that
    // did not become current is noticed through what the next command acts on.
    WaitFor([&] { return grid.GetCurRow() == row; }, 2000);
}

// Ctrl+D in the list; the names the question lists (empty when none came),
// answered with `answer` ("&OK" or "&Cancel").
QStringList PressDelete(Desk& desk, CExtGrid& grid, const QString& answer)
{
    // `asked` is kept apart from the names because a question without a list leaves the names
    // empty. The wait below needs to know that the question came, not that it named something.
    struct Seen {
        bool asked = false;
        QStringList names;
    };
    // Shared with the rule, which may outlive this call when no question comes.
    const auto seen = std::make_shared<Seen>();
    // The rule is in place before the key is pressed, so the question finds it waiting. It reads
    // the names first and clicks after that, since the answer closes the dialog and its list with
    // it.
    desk.WhenDialog(QStringLiteral("Confirm deletion"), [seen, answer](QDialog& dialog) {
        seen->asked = true;
        if (const QListWidget* list = dialog.findChild<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                seen->names << list->item(i)->text();
        ClickButton(&dialog, answer);
    });
    // Back in the list after the question before, as a user is.
    grid.window()->activateWindow();
    // Ctrl+D is meant for the list, so the focus must have arrived there before the key is sent. A
    // question answered a moment earlier may have left it elsewhere.
    grid.setFocus();
    WaitFor([&] { return grid.hasFocus(); }, 2000);
    PressKey(&grid, Qt::Key_D, Qt::ControlModifier);
    // No question within three seconds is not a failure here: the call returns an empty list and
    // the caller's comparison decides.
    WaitFor([&] { return seen->asked; }, 3000);
    // Waits until no modal window is left, so that the caller does not click or count messages
    // while the question, or a box that follows it, still holds the program.
    WaitFor([] { return !QApplication::activeModalWidget(); }, DeskWaitMs);
    return seen->names;
}

// A note's window with its reminder ticked; the reminder's date field.
CExtDateTimeCtrl* ReminderDate(QWidget* note)
{
    // The click toggles, so this expects a note whose reminder is not yet ticked, as a new one is.
    // Called a second time on the same note it would clear the box.
    if (!ClickCheckBox(note, QStringLiteral("Remind me on")))
        return nullptr;
    // The visible "Reason" label serves as a landmark: "Date" is looked for only among the widgets
    // that share its parent, so a date field elsewhere in the note cannot be taken by mistake.
    // Null is returned when the landmark is absent or the field is of another type.
    for (QLabel* label : note->findChildren<QLabel*>())
        if (label->isVisible() && Plain(label->text()) == QStringLiteral("Reason"))
            return qobject_cast<CExtDateTimeCtrl*>(FieldByLabel(label->parentWidget(), QStringLiteral("Date")));
    return nullptr;
}

// The cases share one program and one database and run in this order, so records stay for later
// ones. The note "Dentist" saved by the first case is looked up by the case on dates, and the last
// case needs tasks to be listed. Moving a case means checking what it leaves behind and what it
// finds. A failed ASSERT leaves only the function of its own case.
const Case Cases[] = {
    // ---- Fields and records ----------------------------------------------
    {"a note's reminder date takes typing, and its calendar opens at the field's date or at today",
     [](FirstHourRun& run) {
         QWidget* note = NewRecord(run.desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         CExtDateTimeCtrl* remind = ReminderDate(note);
         ASSERT_NE(remind, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(remind->isEnabled());
         // Ticked after the window was sized, the reminder's date and its
         // Responsible button are shown whole, not cut at the window's edge.
         QAbstractButton* responsible = FindButton(remind->parentWidget(), QStringLiteral("Responsible..."));
         ASSERT_NE(responsible, nullptr);
         // The layout follows the tick with a delay, so the sizes are polled. Width alone would
         // not do: a button of full width can still stick out of the window, which is why its
         // rectangle is mapped into the note and must lie inside it.
         EXPECT_TRUE(WaitFor([&] {
             return remind->width() >= remind->sizeHint().width() && responsible->width() >= responsible->sizeHint().width()
                 && note->rect().contains(QRect(responsible->mapTo(note, QPoint(0, 0)), responsible->size()));
         }, DeskWaitMs)) << "date " << remind->width() << "/" << remind->sizeHint().width() << ", button " << responsible->width() << "/"
             << responsible->sizeHint().width();
         // Opened from the keyboard: at the field's date, or at today when it holds none.
         const QDate shown = remind->GetTime().isValid() ? remind->GetTime().date() : QDate::currentDate();
         remind->setFocus();
         PressKey(remind, Qt::Key_Down, Qt::AltModifier);
         ASSERT_TRUE(WaitFor([&] { return remind->OpenCalendar() != nullptr; }, DeskWaitMs));
         EXPECT_EQ(remind->OpenCalendar()->selectedDate(), shown);
         // The page a calendar shows and the date it has selected are separate things in Qt, so
         // the year on view is checked in addition to the selection.
         EXPECT_NE(remind->OpenCalendar()->yearShown(), 1900);
         PressKey(remind->OpenCalendar(), Qt::Key_Escape);
         ASSERT_TRUE(WaitFor([&] { return remind->OpenCalendar() == nullptr; }, DeskWaitMs));

         ASSERT_TRUE(TypeInto(remind, QStringLiteral("24.12.2026")));
         EXPECT_EQ(remind->text(), QStringLiteral("24.12.2026"));
         // The note's time of day is typed too.
         auto* time = note->findChild<CTimeEdit*>();
         ASSERT_NE(time, nullptr);
         ASSERT_TRUE(TypeInto(time, QStringLiteral("9:30")));
         PressKey(remind, Qt::Key_Down, Qt::AltModifier);
         // Nothing has been saved yet. The calendar can know 24 December only from the text typed
         // into the field, which is what the next line checks.
         ASSERT_TRUE(WaitFor([&] { return remind->OpenCalendar() != nullptr; }, DeskWaitMs));
         EXPECT_EQ(remind->OpenCalendar()->selectedDate(), QDate(2026, 12, 24));
         EXPECT_FALSE(Shot(note, QStringLiteral("note-reminder"), remind->OpenCalendar()).isEmpty());
         PressKey(remind->OpenCalendar(), Qt::Key_Escape);
         WaitFor([&] { return remind->OpenCalendar() == nullptr; }, DeskWaitMs);

         ASSERT_TRUE(TypeInto(FieldByLabel(note, QStringLiteral("Subject")), QStringLiteral("Dentist")));
         ASSERT_TRUE(Save(note));
         EXPECT_TRUE(WaitFor([&] {
             // The day comes from REMIND_DATE and the time of day from the note's own "DATE"
             // column, so one line proves that both typed values went to their places. EXTRACT
             // gives plain numbers without leading zeros: 9:30 reads "9:30", but 9:05 would read
             // "9:5".
             return run.installation.Query("SELECT EXTRACT(DAY FROM REMIND_DATE) || '.' || EXTRACT(MONTH FROM REMIND_DATE) "
                                           "|| '.' || EXTRACT(YEAR FROM REMIND_DATE) || ' ' || EXTRACT(HOUR FROM \"DATE\") "
                                           "|| ':' || EXTRACT(MINUTE FROM \"DATE\") FROM NOTE WHERE SUBJECT = 'Dentist'")
                 == QStringList {QStringLiteral("24.12.2026 9:30")};
         }, DeskWaitMs)) << run.desk.Diagnose();
         CloseWindow(note);
     }},
    {"an impossible date, or one typed year first, is refused by the field's name and the form it expects, and "
     "nothing typed is lost",
     [](FirstHourRun& run) {
         // One row of the inner table: how the window is made, which field is typed into, and the
         // table in which the result is counted. `record` is only the name shown in the trace of a
         // failure.
         struct Field {
             const char* record;
             std::function<QWidget*(Desk&)> make;
             const char* label;
             const char* table;
         };
         const Field fields[] = {
             {"a task",
              [](Desk& d) { return NewRecord(d, QStringLiteral("&Task manager"), {QStringLiteral("&New"), QStringLiteral("&Task")}); },
              "Start date", "TASK"},
             {"a person",
              [](Desk& d) { return NewRecord(d, QStringLiteral("Account manager"), {QStringLiteral("&Person account")}); },
              "Date of birth", "ACCOUNT"},
         };
         for (const Field& f : fields) {
             SCOPED_TRACE(f.record);
             QWidget* window = f.make(run.desk);
             ASSERT_NE(window, nullptr) << run.desk.Diagnose();
             QWidget* date = FieldByLabel(window, QString::fromLatin1(f.label));
             ASSERT_NE(date, nullptr);
             // Counted after New, which has already stored the row. Saving must update that row,
             // so the same number is expected at the end; a higher one would mean that the save
             // inserted a second record.
             const int stored = CountOf(run.installation, std::string("SELECT COUNT(*) FROM ") + f.table);
             // The first text has the right form but no such day or month; the second is a real
             // day written in another order. Both must lead to the same message, so neither the
             // form nor the value alone can be what is checked.
             for (const QString typed : {QStringLiteral("32.13.2027"), QStringLiteral("1985-03-12")}) {
                 SCOPED_TRACE(typed.toStdString());
                 // Counted anew for each text, so that the message of the second attempt cannot be
                 // confused with that of the first.
                 const int before = run.desk.Messages().Count();
                 ASSERT_TRUE(TypeInto(date, typed));
                 // The click itself succeeds even though the save is refused. The refusal is seen
                 // in the message, in the kept text and in the focus, which returns to the field
                 // at fault.
                 ASSERT_TRUE(Save(window));
                 EXPECT_TRUE(WaitFor([&] { return run.desk.Messages().Count() > before; }, DeskWaitMs));
                 EXPECT_EQ(MessagesSince(run.desk, before),
                           QStringList {QString::fromLatin1(f.label)
                                        + QStringLiteral(": Not a valid date/time format. Type it as DD.MM.YYYY.")});
                 EXPECT_EQ(qobject_cast<QLineEdit*>(date)->text(), typed) << "kept as typed";
                 EXPECT_TRUE(date->hasFocus());
             }
             // A real date is saved.
             ASSERT_TRUE(TypeInto(date, QStringLiteral("14.01.2027")));
             ASSERT_TRUE(Save(window));
             EXPECT_EQ(CountOf(run.installation, std::string("SELECT COUNT(*) FROM ") + f.table), stored);
             // The task's column holds a time as well, so it is cut to its day before the
             // comparison. "DATE" is quoted because it is a reserved word in the database. At
             // least one row is asked for, not exactly one, since another record may carry the
             // same day.
             EXPECT_GE(CountOf(run.installation,
                               std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE CAST(" +
                                   (std::string(f.table) == "TASK" ? "\"DATE\"" : "DATEOFBIRTH") + " AS DATE) = '2027-01-14'"),
                       1)
                 << run.desk.Diagnose();
             CloseWindow(window);
         }
     }},
    {"a 370-character name pasted into an account is cut at its column's 255 and says so",
     [](FirstHourRun& run) {
         QWidget* company = NewCompany(run.desk);
         ASSERT_NE(company, nullptr) << run.desk.Diagnose();
         QWidget* name = FieldByLabel(company, QStringLiteral("Full name"));
         ASSERT_NE(name, nullptr);
         // The opening words with their last space are 14 characters, and 14 + 356 = 370. Of these
         // 255 fit, so the message must speak of 370 - 255 = 115 characters left out.
         const QString pasted = QStringLiteral("Long Name Ltd ") + QString(356, u'n');
         ASSERT_EQ(pasted.size(), 370);
         QApplication::clipboard()->setText(pasted);
         const int before = run.desk.Messages().Count();
         name->setFocus();
         // Pasted with the key and not set by code, because setting a line edit's text would pass
         // by the paste handling that cuts the text and reports it.
         PressKey(name, Qt::Key_V, Qt::ControlModifier);
         EXPECT_TRUE(WaitFor([&] { return run.desk.Messages().Count() > before; }, DeskWaitMs));
         EXPECT_EQ(MessagesSince(run.desk, before),
                   QStringList {QStringLiteral("The text is too long for this field: it holds at most 255 characters. "
                                               "The last 115 characters were not inserted.")});
         EXPECT_EQ(qobject_cast<QLineEdit*>(name)->text(), pasted.left(255));
         ASSERT_TRUE(Save(company));
         // CHAR_LENGTH counts characters and not bytes, which is the unit the message uses. The
         // record is found by the start of its name, which the cut leaves whole.
         EXPECT_EQ(run.installation.Query("SELECT CHAR_LENGTH(NAME) FROM ACCOUNT WHERE NAME STARTING WITH 'Long Name Ltd'"),
                   QStringList {QStringLiteral("255")})
             << run.desk.Diagnose();
         CloseWindow(company);
     }},
    {"a record made with New and closed untouched is gone, as if never made",
     [](FirstHourRun& run) {
         // Each row is one way of making a record and leaving it. `table` is the table whose rows
         // are counted. The last row types a name first, so that closing asks whether to save.
         struct Kind {
             const char* name;
             const char* manager;
             QStringList menu;
             const char* table;
             bool typeAndDrop;  // the user types, then answers No to saving
         };
         const Kind kinds[] = {
             {"company", "Account manager", {QStringLiteral("&Company account")}, "ACCOUNT", false},
             {"person", "Account manager", {QStringLiteral("&Person account")}, "ACCOUNT", false},
             {"note", "&Note manager", {QStringLiteral("&New"), QStringLiteral("&Note")}, "NOTE", false},
             {"task", "&Task manager", {QStringLiteral("&New"), QStringLiteral("&Task")}, "TASK", false},
             {"company named, then not saved", "Account manager", {QStringLiteral("&Company account")}, "ACCOUNT", true},
         };
         for (const Kind& k : kinds) {
             SCOPED_TRACE(k.name);
             const std::string rows = std::string("SELECT COUNT(*) FROM ") + k.table;
             // All three counts are taken before New, because New stores at once. The record, its
             // registration and its links must each return to the number found here; a leftover in
             // any of the tables would be a trace of a record nobody wanted.
             const int records = CountOf(run.installation, rows);
             const int registrations = CountOf(run.installation, "SELECT COUNT(*) FROM REGISTRATION");
             const int links = CountOf(run.installation, "SELECT COUNT(*) FROM OBJECT_RELATION2");
             QWidget* window = NewRecord(run.desk, QString::fromLatin1(k.manager), k.menu);
             ASSERT_NE(window, nullptr) << run.desk.Diagnose();
             EXPECT_EQ(CountOf(run.installation, rows), records + 1) << "New stores the record at once";
             // The answer is set only for the row that types something. It is declared outside the
             // `if` so that it is still in force when the window is closed below, and it ends with
             // the round, leaving the next one without an answer.
             std::optional<zq::MessageAnswerer> no;
             if (k.typeAndDrop) {
                 ASSERT_TRUE(TypeInto(FieldByLabel(window, QStringLiteral("Full name")), QStringLiteral("Never mind")));
                 no.emplace(IDNO);  // "Do you want to save changes ?" No
             }
             ASSERT_TRUE(CloseWindow(window));
             // The removal is waited for on the record's own table. The other two counts are then
             // read once, without a wait of their own, so they must be settled by the time the
             // record is gone.
             EXPECT_TRUE(WaitFor([&] { return CountOf(run.installation, rows) == records; }, DeskWaitMs)) << run.desk.Diagnose();
             EXPECT_EQ(CountOf(run.installation, "SELECT COUNT(*) FROM REGISTRATION"), registrations);
             EXPECT_EQ(CountOf(run.installation, "SELECT COUNT(*) FROM OBJECT_RELATION2"), links);
         }
     }},
    {"Delete names what it deletes, takes the ticked rows only from a ticked row, and keeps the users' accounts",
     [](FirstHourRun& run) {
         // Three companies, made and named as a user makes them.
         const QStringList names {QStringLiteral("Delta One"), QStringLiteral("Delta Two"), QStringLiteral("Delta Three")};
         for (const QString& n : names) {
             QWidget* company = NewCompany(run.desk);
             ASSERT_NE(company, nullptr) << run.desk.Diagnose();
             ASSERT_TRUE(TypeInto(FieldByLabel(company, QStringLiteral("Full name")), n));
             ASSERT_TRUE(Save(company));
             CloseWindow(company);
         }
         QWidget* manager = OpenManager(run.desk, QStringLiteral("Account manager"));
         ASSERT_NE(manager, nullptr);
         // Every account, the user's own among them: the search over the whole tree.
         if (auto* ignore = qobject_cast<QCheckBox*>(FindButton(manager, QStringLiteral("ignore tree selection")));
             ignore && !ignore->isChecked()) {
             // The click would clear a box that is already ticked, so it is made only when the box
             // is found empty.
             ASSERT_TRUE(ClickCheckBox(manager, QStringLiteral("ignore tree selection")));
         }
         ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find")));
         CExtGrid* grid = FindGrid(manager);
         // The administrator's name is read from the installation's options, so the case does not
         // depend on which name the first run was given.
         const QString admin = run.installation.Query("SELECT \"VALUE\" FROM AOPTION WHERE \"NAME\" = 'DBADMIN'").value(0);
         ASSERT_TRUE(WaitFor([&] { return RowOf(*grid, QStringLiteral("Full name"), admin) >= 0; }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Full name")).join(QStringLiteral(" | ")).toStdString() << run.desk.Diagnose();
         for (const QString& n : names)
             ASSERT_GE(RowOf(*grid, QStringLiteral("Full name"), n), 0) << n.toStdString();
         // A row is looked up by name each time it is needed. A number kept from before could
         // point at another record once the list has been read again.
         const auto row = [&](const QString& n) { return RowOf(*grid, QStringLiteral("Full name"), n); };

         Tick(*grid, row(names[0]));
         Tick(*grid, row(names[1]));
         // `highlighted` is the row on which Ctrl+D is pressed and `asked` is what the question
         // must list, each name in quotes. The ticks are the same for both presses; only the
         // current row differs.
         struct Press {
             const char* what;
             QString highlighted;
             QStringList asked;
         };
         const Press presses[] = {
             {"on a row that is not ticked: that row alone", names[2], {QStringLiteral("'Delta Three'")}},
             {"on a ticked row: the ticked rows", names[0], {QStringLiteral("'Delta One'"), QStringLiteral("'Delta Two'")}},
         };
         for (const Press& p : presses) {
             SCOPED_TRACE(p.what);
             Highlight(*grid, row(p.highlighted));
             // Answered with Cancel, so that all three companies and both ticks are still there
             // for the next press and for the real deletion below.
             EXPECT_EQ(PressDelete(run.desk, *grid, QStringLiteral("&Cancel")), p.asked) << run.desk.Diagnose();
         }
         // The administrator's own account, ticked with the others: refused by name.
         Tick(*grid, row(admin));
         Highlight(*grid, row(admin));
         const int before = run.desk.Messages().Count();
         // The administrator's row is ticked and current, so the ticked rows are meant. The
         // question names only the two companies: the protected account is taken out before asking
         // and does not hold up the others.
         EXPECT_EQ(PressDelete(run.desk, *grid, QStringLiteral("&OK")),
                   (QStringList {QStringLiteral("'Delta One'"), QStringLiteral("'Delta Two'")}));
         // value(0) gives an empty string when no message came, so a missing refusal fails the
         // comparison and does not stop the program on an index.
         EXPECT_EQ(MessagesSince(run.desk, before).value(0),
                   QStringLiteral("The logged user's own account and the administrator's account cannot be deleted: '%1'.")
                       .arg(admin))
             << run.desk.Diagnose();
         // "Delta Three" was highlighted but never ticked, so it must outlive a deletion of the
         // ticked rows.
         EXPECT_EQ(run.installation.Query("SELECT NAME FROM ACCOUNT WHERE NAME STARTING WITH 'Delta' ORDER BY NAME"),
                   QStringList {QStringLiteral("Delta Three")});
         // Counts accounts that a user is tied to through the registration. One is expected
         // because only the first run's user has an account at this place in the table; a case put
         // earlier that gives another user an account would change the number.
         EXPECT_EQ(CountOf(run.installation, "SELECT COUNT(*) FROM ACCOUNT A JOIN REGISTRATION R ON R.ID = A.REG_ID "
                                             "JOIN AUSER U ON U.ACCOUNT_RID = R.REG_ID"),
                   1)
             << "the administrator keeps his account";
         EXPECT_TRUE(WaitFor([&] { return row(names[0]) < 0 && row(names[1]) < 0; }, DeskWaitMs)) << "the list follows";
     }},
    {"dates read one way everywhere: the reminders' days as the lists' dates",
     [](FirstHourRun& run) {
         QWidget* reminders = OpenManager(run.desk, QStringLiteral("&Reminders"));
         ASSERT_NE(reminders, nullptr) << run.desk.Diagnose();
         // The expected text comes from the program's own formatter, and its length is checked
         // first: a form such as 24.12.2026 has ten characters, a two-digit year would have eight.
         const QString today = FormatTimestamp(TimestampNow(), TS_DATE);
         ASSERT_EQ(today.size(), 10);
         for (const char* label : {"Overdue on", "from", "to"}) {
             SCOPED_TRACE(label);
             auto* day = qobject_cast<QLineEdit*>(FieldByLabel(reminders, QString::fromLatin1(label)));
             if (!day) {  // the overdue day sits right of its radio button
                 // Falls back on the name the field gives for itself, compared without regard to
                 // case. The loop does not stop at a match, so if several fields carried the label
                 // the last one would be taken.
                 for (auto* field : reminders->findChildren<CExtDateTimeCtrl*>())
                     if (field->FieldName().contains(QString::fromLatin1(label), Qt::CaseInsensitive))
                         day = field;
             }
             ASSERT_NE(day, nullptr);
             EXPECT_EQ(day->text(), today);
         }
         // The reminder saved for 24 December reads the same way in the
         // reminders found and in the note manager's list.
         const auto dentist = [](CExtGrid& grid) {
             // Gathers the cells of the note's row in the columns that are shown. Without such a
             // row the loop does not start and the list stays empty, which is what the wait below
             // polls for.
             QStringList cells;
             const int row = RowOf(grid, QStringLiteral("Subject"), QStringLiteral("Dentist"));
             for (int i = 0; i < grid.ColumnCount() && row >= 0; ++i)
                 if (grid.Column(i).position >= 0)
                     cells << GridCell(grid, row, grid.Column(i).Title());
             return cells;
         };
         QWidget* notes = OpenManager(run.desk, QStringLiteral("&Note manager"));
         ASSERT_NE(notes, nullptr);
         // Only the note manager is searched with Find. The reminders window gets no such click,
         // so it must list the note by itself.
         ClickButton(notes, QStringLiteral("&Find"));
         for (QWidget* list : {reminders, notes}) {
             CExtGrid* grid = FindGrid(list);
             ASSERT_NE(grid, nullptr);
             EXPECT_TRUE(WaitFor([&] { return !dentist(*grid).isEmpty(); }, DeskWaitMs))
                 << GridColumn(*grid, QStringLiteral("Subject")).join(QStringLiteral(" | ")).toStdString();
             // The date is looked for as part of a cell, so a column that adds the time of day
             // passes as well. Which column holds it does not matter, only the way it is written.
             EXPECT_FALSE(dentist(*grid).filter(QStringLiteral("24.12.2026")).isEmpty())
                 << dentist(*grid).join(QStringLiteral(" | ")).toStdString();
         }
     }},

    {"a product class's name typed straight after New fills its Name cell, and a refresh (Ctrl+R) keeps it",
     [](FirstHourRun& run) {
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Business"), QStringLiteral("&Product cls.")}))
             << run.desk.Diagnose();
         QWidget* classes = run.desk.ActiveView();
         CExtGrid* grid = classes ? FindGrid(classes) : nullptr;
         ASSERT_NE(grid, nullptr) << run.desk.Diagnose();
         // The count before New is the measure for both later checks: exactly one row more after
         // the key, and still one more after the refresh.
         const int rows = GridRows(*grid);
         grid->setFocus();
         ASSERT_TRUE(WaitFor([&] { return grid->hasFocus(); }, DeskWaitMs));
         // Record > New's key, the name, View > Refresh's key: nothing clicked between.
         PressKey(grid, Qt::Key_N, Qt::ControlModifier);
         ASSERT_TRUE(WaitForRows(*grid, rows + 1)) << run.desk.Diagnose();
         // The widget with the focus is asked for again at each character. The first key may open
         // a cell editor that takes the focus, and a target fixed beforehand would then receive
         // the rest of the word.
         for (const QChar c : QStringLiteral("Gadget"))
             QTest::keyClicks(QApplication::focusWidget(), QString(c));
         // No Enter is pressed before this, so the name is still being typed when the refresh
         // comes. The count in the database below shows that it was stored and not thrown away
         // with the reload.
         PressKey(nullptr, Qt::Key_R, Qt::ControlModifier);
         EXPECT_TRUE(WaitFor([&] {
             return CountOf(run.installation, "SELECT COUNT(*) FROM PRODUCT_CLS WHERE NAME = 'Gadget'") == 1;
         }, DeskWaitMs)) << run.desk.Diagnose();
         // Found by its name and not taken as the last row, since a refresh may put the new row
         // anywhere in the list.
         const int row = RowOf(*grid, QStringLiteral("Name"), QStringLiteral("Gadget"));
         ASSERT_GE(row, 0) << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString();
         EXPECT_EQ(GridRows(*grid), rows + 1);
         // A null string and an empty one compare equal in Qt, so this asks only for a cell
         // without text.
         EXPECT_EQ(GridCell(*grid, row, QStringLiteral("Check")), QString()) << "the new row is not ticked";
     }},

    {"a relation note typed on a company's Accounts page is kept by Refresh (Ctrl+R) and by closing the window",
     [](FirstHourRun& run) {
         // A company with a person made from its Accounts page, as a user makes them.
         QWidget* company = NewCompany(run.desk);
         ASSERT_NE(company, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(FieldByLabel(company, QStringLiteral("Full name")), QStringLiteral("Notes Ltd")));
         ASSERT_TRUE(Save(company));
         CExtGrid* members = FindGrid(ShowRecordPage(company, QStringLiteral("Accounts")));
         ASSERT_NE(members, nullptr) << run.desk.Diagnose();
         // The open windows are noted before the menu is used, because WaitForNewWindow() tells
         // the new one by comparing with this list.
         const QList<QWidget*> before = run.desk.Windows();
         ASSERT_TRUE(ChooseFromContextMenu(members->viewport(), {QStringLiteral("&New"), QStringLiteral("&Person account")},
                                           CellPoint(*members, 0, false)));
         QWidget* person = run.desk.WaitForNewWindow(before);
         ASSERT_NE(person, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(FieldByLabel(person, QStringLiteral("Last name")), QStringLiteral("Noteson")));
         ASSERT_TRUE(Save(person));
         ASSERT_TRUE(CloseWindow(person));
         // The person's window is closed by now, so the row must reach the company's page from
         // outside it. The typing below needs this row as data row 0.
         ASSERT_TRUE(WaitForRows(*members, 1)) << run.desk.Diagnose();
         // The note of the membership just made, as the program reads it.
         const auto stored = [&run] {
             // The newest row comes first and only that one is read. A note that is NULL becomes
             // an empty string, so "(none)" can only mean that no such row exists. The bytes are
             // decoded by the program's own function, as its windows would do.
             const std::vector<std::string> notes = run.installation.Attach().queryColumn(
                 "SELECT FIRST 1 COALESCE(TEXT, '') FROM OBJECT_RELATION2 WHERE REL_INDEX = 10405 ORDER BY ID DESC");
             return notes.empty() ? QStringLiteral("(none)") : DecodeDBBytes(notes.front().data(), qsizetype(notes.front().size()));
         };
         // A double-click on the note, the text typed over it key by key.
         const auto typeNote = [&](const QString& text) {
             company->activateWindow();
             QTest::mouseDClick(members->viewport(), Qt::LeftButton, {}, CellCentre(*members, 0, QStringLiteral("Relation note")));
             // Both are awaited, the editor and its focus. Keys sent after the editor appears but
             // before it has the focus would go to another widget.
             if (!WaitFor([&] { return members->Editor() && QApplication::focusWidget() == members->Editor(); }, DeskWaitMs))
                 return false;
             // Selects what the cell already holds, so the second text replaces the first. Without
             // it the note could end as a mixture of "Seller" and "Partner".
             PressKey(nullptr, Qt::Key_A, Qt::ControlModifier);
             for (const QChar c : text)
                 QTest::keyClicks(QApplication::focusWidget(), QString(c));
             return true;
         };
         const int from = run.desk.Messages().Count();
         ASSERT_TRUE(typeNote(QStringLiteral("Seller"))) << run.desk.Diagnose();
         // The editor is still open at this moment. Refresh has to take over its text before it
         // reads the rows again, and the wait after the next checks that the editor is gone and
         // the cell shows what was stored.
         PressKey(nullptr, Qt::Key_R, Qt::ControlModifier);
         EXPECT_TRUE(WaitFor([&] { return stored() == QStringLiteral("Seller"); }, DeskWaitMs)) << stored().toStdString();
         EXPECT_TRUE(WaitFor([&] { return !members->Editor() && GridCell(*members, 0, QStringLiteral("Relation note")) == QStringLiteral("Seller"); },
                             DeskWaitMs));
         ASSERT_TRUE(typeNote(QStringLiteral("Partner"))) << run.desk.Diagnose();
         // Closed with the second text still in the editor, without Enter or Save. The message
         // list checked below shows that it is stored without a question.
         EXPECT_TRUE(CloseWindow(company));
         EXPECT_TRUE(WaitFor([&] { return stored() == QStringLiteral("Partner"); }, DeskWaitMs)) << stored().toStdString();
         EXPECT_EQ(MessagesSince(run.desk, from).join(u'|').toStdString(), "") << "nothing asked";
     }},

    {"a note's reload with changes typed asks beside the window, the typed subject and text in sight; Cancel keeps them",
     [](FirstHourRun& run) {
         QWidget* note = NewRecord(run.desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         QWidget* subject = FieldByLabel(note, QStringLiteral("Subject"));
         QWidget* text = FieldByLabel(note, QStringLiteral("Text"));
         ASSERT_TRUE(subject && text) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(subject, QStringLiteral("Call back")));
         ASSERT_TRUE(TypeInto(text, QStringLiteral("About the offer")));
         // The question is shown as to a user (no answer given), looked at, and cancelled.
         QString shown;
         // The question is modal and holds up the call that sends Ctrl+R, so it cannot be looked
         // at from the lines after it. A timer still fires while the box runs its own event loop.
         // The function refers to local variables, which is in order because the timer is declared
         // after them and destroyed before them.
         QTimer look;
         look.setInterval(20);
         QObject::connect(&look, &QTimer::timeout, [&] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             // A tick does nothing until a visible message box is the active modal window, and
             // nothing again once `shown` is filled. That text thus serves as the result and as
             // the sign that the look has been taken.
             if (!shown.isEmpty() || !box || !box->isVisible())
                 return;
             // Looked at once it is placed: on the screen, where it stays.
             look.stop();
             // The timer is stopped before these waits because they let events run, and a further
             // tick would enter this function a second time. The place of the box means something
             // only once its window is exposed and laid out.
             EXPECT_TRUE(WaitFor([&] { return box->windowHandle() && box->windowHandle()->isExposed(); }, DeskWaitMs));
             EXPECT_TRUE(zq::test::WaitForLayout(box));
             const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
             // Both sides of the comparison are in screen coordinates. The frame is used and not
             // only the inside, since the title bar can cover a field just as well.
             const QRect question = box->frameGeometry();
             shown = box->windowTitle() + QStringLiteral(": ") + box->text();
             EXPECT_FALSE(question.intersects(onScreen(subject))) << "the question covers the subject";
             EXPECT_FALSE(question.intersects(onScreen(text))) << "the question covers the text";
             Shot(box, QStringLiteral("note-reload-question"));
             box->done(QMessageBox::Cancel);
         });
         look.start();
         {
             // Held in a block of its own, so it has ended before the closing below sets a
             // different answer.
             zq::MessageAnswerer asked(0);
             PressKey(text, Qt::Key_R, Qt::ControlModifier);
             EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, DeskWaitMs)) << run.desk.Diagnose();
         }
         EXPECT_EQ(shown, QStringLiteral("Record reloading: Changes will be lost. Do you want to continue ?"));
         EXPECT_EQ(qobject_cast<QLineEdit*>(subject)->text(), QStringLiteral("Call back"));
         EXPECT_EQ(qobject_cast<QPlainTextEdit*>(text)->toPlainText(), QStringLiteral("About the offer"));
         // Closed without saving, as the user leaves it.
         zq::MessageAnswerer dropped(IDNO);
         // The typed changes are still unsaved after Cancel, so closing asks about them, and the
         // answer No set above lets the window go.
         EXPECT_TRUE(CloseWindow(note));
     }},

    // ---- The first week: users, a recurrent task, documents -------------
    {"the user list refuses to delete the logged user's own user, by name, and deletes another user completely",
     [](FirstHourRun& run) {
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Administration"),
                                          QStringLiteral("&Database"), QStringLiteral("&User list")}))
             << run.desk.Diagnose();
         QWidget* users = run.desk.ActiveView();
         ASSERT_NE(users, nullptr);
         CExtGrid* grid = nullptr;
         // The grid is looked up inside the wait, as the list may be built after the menu returns.
         // Once the wait succeeds the pointer is set and the list has rows.
         ASSERT_TRUE(WaitFor([&] { return (grid = FindGrid(users)) != nullptr && GridRows(*grid) > 0; }, DeskWaitMs)) << run.desk.Diagnose();
         // The logged user is the administrator the first run made.
         const QString own = run.installation
                                 .Query("SELECT NAME FROM AUSER WHERE UPPER(NAME) = (SELECT UPPER(\"VALUE\") FROM AOPTION "
                                        "WHERE \"NAME\" = 'DBADMIN')")
                                 .value(0);
         ASSERT_FALSE(own.isEmpty());
         const auto row = [&](const QString& name) { return RowOf(*grid, QStringLiteral("Name"), name); };
         ASSERT_GE(row(own), 0) << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString();
         // A clerk's user, made as the administrator makes one: New > User on the list, a name, OK.
         run.desk.WhenDialog(QStringLiteral("Enter new unique user name"), [](QDialog& d) {
             TypeInto(d.findChild<QLineEdit*>(), QStringLiteral("CLERK"));
             // The caption may or may not carry its access key, so the second form is tried when
             // the first finds no button.
             if (!ClickButton(&d, QStringLiteral("OK")))
                 ClickButton(&d, QStringLiteral("&OK"));
         });
         const QList<QWidget*> before = run.desk.Windows();
         ASSERT_TRUE(ChooseFromContextMenu(grid->viewport(), {QStringLiteral("&New"), QStringLiteral("&User")},
                                           CellCentre(*grid, row(own), QStringLiteral("Name"))))
             << run.desk.Diagnose();
         QWidget* form = run.desk.WaitForNewWindow(before);
         ASSERT_NE(form, nullptr) << run.desk.Diagnose();
         // Nothing is typed into the form. Unlike the untouched records of the earlier case, this
         // user must stay, and the wait that follows looks for his row.
         CloseWindow(form);
         ASSERT_TRUE(WaitFor([&] { return row(QStringLiteral("CLERK")) >= 0; }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString();
         // Both ticked, the user's own row highlighted: Ctrl+D, "Complete remove", OK.
         Tick(*grid, row(own));
         Tick(*grid, row(QStringLiteral("CLERK")));
         Highlight(*grid, row(own));
         const int messages = run.desk.Messages().Count();
         // The current row is the user's own and is ticked, so the ticked rows are meant. One name
         // left of two shows that the own user was taken out before the question.
         EXPECT_EQ(PressDelete(run.desk, *grid, QStringLiteral("&OK")).size(), 1) << "the clerk alone is asked about";
         EXPECT_EQ(MessagesSince(run.desk, messages).value(0),
                   QStringLiteral("The logged user's own user and the administrator's user cannot be deleted: '%1'.").arg(own))
             << run.desk.Diagnose();
         // The clerk is deleted: kept under his name for what he owned, marked deleted.
         EXPECT_TRUE(WaitFor([&] {
             // The row is not expected to vanish: it is found by name and its mark is tested.
             // BIN_AND keeps only the lowest bit, so a TYPE of 5 counts (5 and 1 give 1) while 4
             // does not.
             return CountOf(run.installation, "SELECT COUNT(*) FROM AUSER U JOIN REGISTRATION R ON R.ID = U.REG_ID "
                                              "WHERE U.NAME = 'CLERK' AND BIN_AND(R.\"TYPE\", 1) = 1") == 1;
         }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_EQ(CountOf(run.installation, "SELECT COUNT(*) FROM AUSER WHERE NAME = '" + own.toStdString() + "'"), 1);
         // Still the user he was: a new note closed untouched goes as it came.
         const int notes = CountOf(run.installation, "SELECT COUNT(*) FROM NOTE");
         QWidget* note = NewRecord(run.desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(CloseWindow(note));
         EXPECT_TRUE(WaitFor([&] { return CountOf(run.installation, "SELECT COUNT(*) FROM NOTE") == notes; }, DeskWaitMs))
             << run.desk.Diagnose();
     }},
    {"a weekly task made at 07:22 stays at 07:22: in its form, in the diary, and due a week later after its occurrence is completed",
     [](FirstHourRun& run) {
         // The cast covers two failures with one check: no window came, or the window that came is
         // not a split record frame.
         auto* task = qobject_cast<CRecordSplitFrame*>(
             NewRecord(run.desk, QStringLiteral("&Task manager"), {QStringLiteral("&New"), QStringLiteral("&Recurrent task")}));
         ASSERT_NE(task, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(FieldByLabel(task, QStringLiteral("Subject")), QStringLiteral("Weekly delivery")));
         ASSERT_TRUE(TypeInto(FieldByLabel(task, QStringLiteral("Time")), QStringLiteral("7:22")));
         ASSERT_TRUE(Save(task));
         // Weekly, until ten weeks on, on the Recurrence page; the due date stays today's.
         ASSERT_NE(ShowRecordPage(task, QStringLiteral("Recurrence")), nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(task, QStringLiteral("&Weekly")));
         // Seventy days are ten weeks from today, so the end lies beyond the one week by which the
         // task is later moved on.
         ASSERT_TRUE(TypeInto(FieldByLabel(task, QStringLiteral("Until")),
                              QDate::currentDate().addDays(70).toString(QStringLiteral("dd.MM.yyyy"))));
         ASSERT_TRUE(Save(task));
         // Gives the days from the start of the recurrence to the due date, a space, and the time
         // without leading zeros. Due on its first day the task reads "0 7:22". Measuring from the
         // start keeps the calendar day of the test run out of the expected text.
         const std::string due = "SELECT DATEDIFF(DAY FROM CAST(REC_START AS DATE) TO CAST(\"DATE\" AS DATE)) || ' ' || "
                                 "EXTRACT(HOUR FROM \"DATE\") || ':' || EXTRACT(MINUTE FROM \"DATE\") FROM TASK "
                                 "WHERE SUBJECT = 'Weekly delivery' AND REC_TYPE = 2";
         EXPECT_TRUE(WaitFor([&] { return run.installation.Query(due) == QStringList {QStringLiteral("0 7:22")}; }, DeskWaitMs))
             << run.installation.Query(due).join(u',').toStdString() << run.desk.Diagnose();
         // The Subtasks page below lists the year's occurrences from today's,
         // each with its day in sight, as the guide's picture shows them.
         QWidget* subtasks = task->findChild<QWidget*>(QStringLiteral("recChildView"));
         ASSERT_NE(subtasks, nullptr) << "the Subtasks page is shown";
         CExtGrid* occurrences = FindGrid(subtasks);
         ASSERT_NE(occurrences, nullptr);
         const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
         EXPECT_TRUE(WaitFor([&] { return GridCell(*occurrences, 0, QStringLiteral("Rec. date")) == today; }, DeskWaitMs))
             << GridColumn(*occurrences, QStringLiteral("Rec. date")).join(u',').toStdString();
         // The widths and cut texts below are measured on the screen, so the layout must have come
         // to rest first.
         EXPECT_TRUE(zq::test::WaitForLayout(task));
         EXPECT_TRUE(CutTextsIn(subtasks).isEmpty()) << Describe(CutTextsIn(subtasks)).toStdString();
         for (int i = 0; i < occurrences->ColumnCount(); ++i)
             if (const auto& day = occurrences->Column(i); Plain(day.Title()) == QStringLiteral("Rec. date")) {
                 // The view's column: the row numbers are no column of it.
                 const int right = occurrences->columnViewportPosition(day.position) + occurrences->columnWidth(day.position);
                 EXPECT_GT(occurrences->columnWidth(day.position), 0);
                 EXPECT_LE(right, occurrences->viewport()->width()) << "the day is in sight";
             }
         Shot(task, QStringLiteral("recurrence"));
         CloseWindow(task);

         // The diary's list of the day shows it at 07:22.
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Diary")})) << run.desk.Diagnose();
         QWidget* day = nullptr;
         ASSERT_TRUE(WaitFor([&] {
             // Looked up again on each poll, since the day's list may not exist yet when the menu
             // returns. Its being visible is asked for too, because a hidden widget would also be
             // found.
             day = run.desk.MainWindow()->findChild<QWidget*>(QStringLiteral("DiaryDayGrid"));
             return day && day->isVisible() && FindGrid(day);
         }, DeskWaitMs));
         CExtGrid* items = FindGrid(day);
         EXPECT_TRUE(WaitFor([&] {
             // The row is searched for inside the wait, so a list that is filled or reordered
             // meanwhile is read afresh. The diary writes the hour with two digits, hence "07:22"
             // here and "7:22" in the query's text.
             const int r = RowOf(*items, QStringLiteral("Subject"), QStringLiteral("Weekly delivery"));
             return r >= 0 && GridCell(*items, r, QStringLiteral("Time")).contains(QStringLiteral("07:22"));
         }, DeskWaitMs)) << GridColumn(*items, QStringLiteral("Subject")).join(u',').toStdString() << " / "
             << GridColumn(*items, QStringLiteral("Time")).join(u',').toStdString();

         // Completed from the task manager: due a week later, at 07:22.
         QWidget* manager = OpenManager(run.desk, QStringLiteral("&Task manager"));
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find")));
         CExtGrid* grid = FindGrid(manager);
         int row = -1;
         ASSERT_TRUE(WaitFor([&] { return (row = RowOf(*grid, QStringLiteral("Subject"), QStringLiteral("Weekly delivery"))) >= 0; }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Subject")).join(u',').toStdString();
         Highlight(*grid, row);
         ASSERT_TRUE(ChooseFromContextMenu(grid->viewport(), {QStringLiteral("&Complete")}, CellCentre(*grid, row, QStringLiteral("Subject"))))
             << run.desk.Diagnose();
         // The same query now has to read 7 days: the start of the recurrence stays where it was
         // and only the due date moves on by a week. If both moved, the difference would still be
         // 0. The time part must come through unchanged.
         EXPECT_TRUE(WaitFor([&] { return run.installation.Query(due) == QStringList {QStringLiteral("7 7:22")}; }, DeskWaitMs))
             << run.installation.Query(due).join(u',').toStdString() << run.desk.Diagnose();

         // Opened again (the recurrent task, not the occurrence): its form shows 07:22.
         ASSERT_TRUE(WaitFor([&] { return (row = RowOf(*grid, QStringLiteral("Subject"), QStringLiteral("Weekly delivery"))) >= 0; }, DeskWaitMs));
         Highlight(*grid, row);
         // The rule changes nothing in the dialog and only presses OK, so the task is opened with
         // the choice the dialog comes up with.
         run.desk.WhenDialog(QStringLiteral("Open recurrent task"), [](QDialog& d) {
             if (!ClickButton(&d, QStringLiteral("OK")))
                 ClickButton(&d, QStringLiteral("&OK"));
         });
         const QList<QWidget*> before = run.desk.Windows();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&Open")})) << run.desk.Diagnose();
         QWidget* again = run.desk.WaitForNewWindow(before);
         ASSERT_NE(again, nullptr) << run.desk.Diagnose();
         auto* time = qobject_cast<CTimeEdit*>(FieldByLabel(again, QStringLiteral("Time")));
         ASSERT_NE(time, nullptr);
         // The control gives the time as minutes since midnight: 7 * 60 + 22 = 442.
         EXPECT_EQ(time->GetTime(), 7 * 60 + 22) << time->currentText().toStdString();
         Shot(again, QStringLiteral("recurrent-task-time"));
         CloseWindow(again);
     }},
    {"Export to directory with two documents ticked says the current row's document is exported, and writes it",
     [](FirstHourRun& run) {
         // The directory and all files in it are removed when this object goes out of scope, so
         // the exported file has to be read before the case ends.
         QTemporaryDir home;  // the user's own files
         QWidget* files = OpenManager(run.desk, QStringLiteral("&File manager"));
         ASSERT_NE(files, nullptr) << run.desk.Diagnose();
         // The two documents differ in length, 26 bytes here against 7 for the agenda, so the size
         // of the exported file already tells which one was written.
         const QByteArray minutes("Minutes of the first week\n");
         ASSERT_TRUE(AddDocument(run.desk, home.filePath(QStringLiteral("minutes.txt")), minutes)) << run.desk.Diagnose();
         ASSERT_TRUE(AddDocument(run.desk, home.filePath(QStringLiteral("agenda.txt")), "Agenda\n")) << run.desk.Diagnose();
         ASSERT_TRUE(WaitFor([&] {
             return CountOf(run.installation, "SELECT COUNT(*) FROM JFILE3 WHERE NAME IN ('minutes.txt', 'agenda.txt')") == 2;
         }, DeskWaitMs)) << run.desk.Diagnose();
         // Every document listed: the user ticks the box and searches.
         if (auto* ignore = qobject_cast<QCheckBox*>(FindButton(files, QStringLiteral("ignore tree selection")));
             ignore && !ignore->isChecked()) {
             ASSERT_TRUE(ClickCheckBox(files, QStringLiteral("ignore tree selection")));
         }
         ASSERT_TRUE(ClickButton(files, QStringLiteral("&Find")));
         CExtGrid* grid = FindGrid(files);
         const auto row = [&](const char* name) { return RowOf(*grid, QStringLiteral("Name"), QString::fromLatin1(name)); };
         ASSERT_TRUE(WaitFor([&] { return row("minutes.txt") >= 0 && row("agenda.txt") >= 0; }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString();
         Tick(*grid, row("minutes.txt"));
         Tick(*grid, row("agenda.txt"));
         Highlight(*grid, row("minutes.txt"));
         const QString exported = home.filePath(QStringLiteral("exported.txt"));
         // No title is named here, so the function itself checks that it has a file dialog with a
         // name field. Otherwise the dialog is rejected, so that it does not stay open and hold up
         // the cases after this one. The field is found by the object name Qt gives it in its own
         // file dialog.
         run.desk.WhenDialog(QString(), [exported](QDialog& dialog) {
             auto* picker = qobject_cast<QFileDialog*>(&dialog);
             auto* name = picker ? picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
             if (!name || !TypeInto(name, exported))
                 dialog.reject();
             else
                 PressKey(name, Qt::Key_Return);
         });
         const int messages = run.desk.Messages().Count();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("E&xtras"), QStringLiteral("&Export to directory")})) << run.desk.Diagnose();
         // A new QFileInfo is made on each poll because the class remembers what it has read. A
         // file that does not exist yet has size 0, so the wait simply goes on until all the bytes
         // are there.
         EXPECT_TRUE(WaitFor([&] { return QFileInfo(exported).size() == minutes.size(); }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_EQ(MessagesSince(run.desk, messages),
                   QStringList {QStringLiteral("Only the current row's document is exported: 'minutes.txt'. The other marked "
                                               "documents are not exported.")});
         QFile written(exported);
         ASSERT_TRUE(written.open(QIODevice::ReadOnly));
         // Opened without text mode, so line ends are not translated and the bytes are compared
         // exactly as they were added.
         EXPECT_EQ(written.readAll(), minutes);
     }},

    // ---- Lists -----------------------------------------------------------

    // Last: the layout it saves would be every later window's.
    {"a list's record-language column shows a record's language whole, also in a layout saved before such a record was listed",
     [](FirstHourRun& run) {
         // The task manager lists the tasks, all in the language of records
         // (Deutsch); the user keeps its layout and opens it again.
         QWidget* manager = OpenManager(run.desk, QStringLiteral("&Task manager"));
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find")));
         CExtGrid* grid = FindGrid(manager);
         ASSERT_NE(grid, nullptr);
         // The rows come from the tasks saved by earlier cases; this case makes none. Only after
         // they are listed is the layout worth saving, since it must come from a list that holds
         // no English record.
         ASSERT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1; }, DeskWaitMs));
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&View"), QStringLiteral("Save user interface")})) << run.desk.Diagnose();
         // The window is closed and opened anew so that the second one is built from the saved
         // layout. The pointers to the first manager and its grid are replaced below and must not
         // be used in between.
         ASSERT_TRUE(CloseWindow(run.desk.MainWindow()->Mdi()->activeSubWindow()));
         manager = OpenManager(run.desk, QStringLiteral("&Task manager"));
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find")));
         grid = FindGrid(manager);
         ASSERT_NE(grid, nullptr);
         ASSERT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1; }, DeskWaitMs));
         // Record > Change original language: the first task is written in English.
         Highlight(*grid, 0);
         run.desk.WhenDialog(QStringLiteral("Selected"), [](QDialog& dialog) {
             auto* languages = dialog.findChild<QTreeWidget*>();
             const QList<QTreeWidgetItem*> english =
                 languages ? languages->findItems(QStringLiteral("English"), Qt::MatchExactly) : QList<QTreeWidgetItem*>();
             // The languages are searched at the top level of the tree only. If English is not
             // there the dialog is rejected, so that it does not remain open and block the menu
             // call.
             if (english.isEmpty()) {
                 dialog.reject();
                 return;
             }
             // The wait runs events, and the dialog may be closed and destroyed during it. The
             // guarded pointer then becomes null, and both the wait and the click afterwards look
             // at it first.
             QPointer<QDialog> guard(&dialog);
             english.first()->setCheckState(0, Qt::Checked);
             // The title is used as the sign that the tick has been counted; pressing OK before
             // that could confirm an empty selection.
             WaitFor([guard] { return !guard || guard->windowTitle().contains(QStringLiteral("Selected 1")); }, 5000);
             if (guard)
                 ClickButton(guard, QStringLiteral("OK"));
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("Change original &language")})) << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return GridCell(*grid, 0, QStringLiteral("Language")) == QStringLiteral("English"); }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Language")).join(u',').toStdString() << run.desk.Diagnose();
         // The layout was saved while no row showed "English", so a width kept from then could be
         // too small for it. The texts are therefore measured after the cell has changed, in the
         // window opened from that layout.
         const QList<CutText> cut = CutTextsIn(run.desk.MainWindow()->Mdi()->activeSubWindow());
         EXPECT_TRUE(cut.isEmpty()) << Describe(cut).toStdString();
         Shot(run.desk.MainWindow(), QStringLiteral("task-manager-language"));
     }},
};

using FirstHour = FirstDaySuite;

// One program start for every case, in the order of the table.
TEST_F(FirstHour, TheFirstHourOfANewUser)
{
    // Runs the whole table inside this single test, so the cases meet the state left by those
    // before them. Splitting it into separate tests would take away the records that later cases
    // look up.
    RunCases(Cases);
}

} // namespace
