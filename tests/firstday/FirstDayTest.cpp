// The program as shipped, as a new user meets it: an installation made by
// the first-run script alone, the real program started on it, and one table
// of cases that drive it through its windows. Nothing here sets an option, a
// colour, a seed row or a file: what a case needs it makes as a user does.
#include "tests/support/CutTexts.h"
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"
#include "tests/support/HalfMadeDatabase.h"
#include "tests/support/PixelCount.h"

#include "core/CTimestamp.h"
#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace zq::firstday;
using zq::test::CountPixels;
using zq::test::PixelCount;

using FirstDayRun = SuiteRun;
using Case = SuiteCase<FirstDayRun>;

QWidget* OpenAccountManager(Desk& desk) { return OpenManager(desk, QStringLiteral("Account manager")); }

// A new account of `kind`; its record window.
QWidget* NewAccount(Desk& desk, const QString& kind) { return NewRecord(desk, QStringLiteral("Account manager"), {kind}); }

QWidget* OpenNoteManager(Desk& desk) { return OpenManager(desk, QStringLiteral("&Note manager")); }

// The messages the program showed from the `from`th on that contain `text`.
int MessagesWith(Desk& desk, int from, const QString& text)
{
    const auto shown = desk.Messages().Messages();
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(from); i < shown.size(); ++i)
        n += shown[i].text.contains(text) ? 1 : 0;
    return n;
}

// A view of the active window of the main frame, by its object name.
QWidget* ActiveChild(Desk& desk, const char* name)
{
    QMdiSubWindow* active = desk.MainWindow()->Mdi()->activeSubWindow();
    return active ? active->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// A new note (Record > New in the note manager asks which kind); its record window.
QWidget* NewNote(Desk& desk)
{
    return NewRecord(desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
}

// Types into the field a label names and saves the record window with its
// Save button.
void TypeAndSave(QWidget* window, const QString& label, const QString& text)
{
    QWidget* field = FieldByLabel(window, label);
    ASSERT_NE(field, nullptr) << label.toStdString();
    ASSERT_TRUE(TypeInto(field, text));
    ASSERT_TRUE(ClickButton(window, QStringLiteral("Save")));
    zq::test::HandlePending();  // what the save posted
}

// The "Last changed" text a list shows for the record of `table` whose
// SUBJECT is `subject`: the time the database keeps for the record's latest
// change (REGISTRATION.DATA_CHANGE), in the date format of the list's column.
QString LastChangedText(const Installation& installation, const std::string& table, const std::string& subject, int format)
{
    const QStringList parts = installation.Query(
        "SELECT EXTRACT(YEAR FROM r.DATA_CHANGE) || ' ' || EXTRACT(MONTH FROM r.DATA_CHANGE) || ' ' || EXTRACT(DAY FROM r.DATA_CHANGE)"
        " || ' ' || EXTRACT(HOUR FROM r.DATA_CHANGE) || ' ' || EXTRACT(MINUTE FROM r.DATA_CHANGE) || ' '"
        " || CAST(TRUNC(EXTRACT(SECOND FROM r.DATA_CHANGE)) AS INTEGER)"
        " FROM REGISTRATION r JOIN " + table + " t ON t.REG_ID = r.ID WHERE t.SUBJECT = '" + subject + "'");
    const QStringList t = parts.size() == 1 ? parts.front().split(QLatin1Char(' ')) : QStringList();
    if (t.size() != 6)
        return QString();
    QString text;
    Timestamp2String(CTimestamp(t[0].toInt(), t[1].toInt(), t[2].toInt(), t[3].toInt(), t[4].toInt(), t[5].toInt()), text, format);
    return text;
}

// The row of a list whose Subject is `subject`, once it is listed; -1 when
// it is not within the time limit.
int RowWithSubject(const CExtGrid& grid, const QString& subject)
{
    int row = -1;
    WaitFor([&] { return (row = GridColumn(grid, QStringLiteral("Subject")).indexOf(subject)) >= 0; }, DeskWaitMs);
    return row;
}

// Clicks the tab of a record window's lower pages as a user clicks it; the
// page shown with its list, null when there is no such tab.
QWidget* ShowLowerPage(CRecordSplitFrame* window, const QString& tab)
{
    QWidget* page = ShowRecordPage(window, tab);
    return page && WaitFor([&] { return FindGrid(page) != nullptr; }, DeskWaitMs) ? page : nullptr;
}

// The account manager's list after a search for the whole table (the tree's
// selection ignored, no text typed); null when a step failed.
CExtGrid* FindEveryAccount(Desk& desk)
{
    return FindEverything(OpenAccountManager(desk));
}

// Marks every row of a list in its check column, one click a row, as a user
// marks the records a job is to take.
void MarkAllRows(CExtGrid& grid)
{
    for (int row = 0; row < GridRows(grid); ++row) {
        const QPoint at = CellPoint(grid, row, true);
        ASSERT_GE(at.x(), 0) << "the list has a check column";
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    zq::test::HandlePending();
}

const Case Cases[] = {
    {"the program starts on the new installation with the user's language",
     [](FirstDayRun& run) {
         CMainFrame* main = run.desk.MainWindow();
         ASSERT_NE(main, nullptr);
         EXPECT_TRUE(main->isVisible());
         EXPECT_TRUE(run.desk.Program().IsConnected());
         // The desktop's, or the one ticked at the first login.
         EXPECT_NE(run.desk.Program().ActualLanguage(), 0);
         for (const auto& m : run.desk.Messages().Messages())
             EXPECT_FALSE(m.text.contains(QStringLiteral("Actual language is not set"))) << run.desk.Diagnose();
         EXPECT_TRUE(run.desk.MenuTexts({QStringLiteral("&Modules")}).contains(QStringLiteral("Account manager")));
         EXPECT_FALSE(Shot(main, QStringLiteral("main-window")).isEmpty());
     }},
    {"every manager of the Modules menu opens its window",
     [](FirstDayRun& run) {
         for (const char* item : {"Account manager", "&Diary", "&File manager", "&Note manager", "&Reminders", "&Task manager"}) {
             SCOPED_TRACE(item);
             const int before = run.desk.MainWindow()->Mdi()->subWindowList().size();
             ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QString::fromLatin1(item)})) << run.desk.Diagnose();
             EXPECT_TRUE(WaitFor([&] { return run.desk.MainWindow()->Mdi()->subWindowList().size() > before; }, DeskWaitMs))
                 << run.desk.Diagnose();
             EXPECT_NE(run.desk.ActiveView(), nullptr);
         }
     }},
    {"the account manager opens from its menu with its search and list",
     [](FirstDayRun& run) {
         QWidget* manager = OpenAccountManager(run.desk);
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         EXPECT_NE(FindButton(manager, QStringLiteral("&Find")), nullptr);
         EXPECT_NE(FindButton(manager, QStringLiteral("&ignore tree selection")), nullptr);
         Shot(manager->window(), QStringLiteral("account-manager"));
     }},
    {"a company made with Record > New, named and saved, is in the database",
     [](FirstDayRun& run) {
         QWidget* form = NewAccount(run.desk, QStringLiteral("&Company account"));
         ASSERT_NE(form, nullptr) << run.desk.Diagnose();
         EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Company"))) << form->windowTitle().toStdString();
         TypeAndSave(form, QStringLiteral("Full name"), QStringLiteral("Alpine Tools Ltd"));
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME = 'Alpine Tools Ltd'"),
                   QStringList {QStringLiteral("1")})
             << run.desk.Diagnose();
         Shot(form, QStringLiteral("company-form"));
         form->close();
     }},
    {"a note made with Record > New > Note in the note manager, given a subject and saved, is in the database",
     [](FirstDayRun& run) {
         QWidget* note = NewNote(run.desk);
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         TypeAndSave(note, QStringLiteral("Subject"), QStringLiteral("Call the bakery"));
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Call the bakery'"), QStringList {QStringLiteral("1")})
             << run.desk.Diagnose();
         note->close();
     }},
    {"a note changed in its window shows when in the note manager's Last changed",
     [](FirstDayRun& run) {
         QWidget* manager = OpenNoteManager(run.desk);
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         // A note made from the manager is listed there.
         QWidget* note = NewNote(run.desk);
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         TypeAndSave(note, QStringLiteral("Subject"), QStringLiteral("Order flour"));
         // Changed: the subject typed again and saved.
         TypeAndSave(note, QStringLiteral("Subject"), QStringLiteral("Order rye flour"));
         EXPECT_EQ(run.installation.Query("SELECT SUBJECT FROM NOTE WHERE SUBJECT STARTING 'Order'"),
                   QStringList {QStringLiteral("Order rye flour")})
             << run.desk.Diagnose();
         note->close();
         CExtGrid* grid = FindGrid(manager);
         ASSERT_NE(grid, nullptr);
         int row = -1;
         EXPECT_TRUE(WaitFor([&] { return (row = GridColumn(*grid, QStringLiteral("Subject")).indexOf(QStringLiteral("Order rye flour"))) >= 0; }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Subject")).join(QStringLiteral(" | ")).toStdString();
         ASSERT_GE(row, 0);
         // The time the database keeps for the record's latest change, as the list shows times.
         const QString expected = LastChangedText(run.installation, "NOTE", "Order rye flour", 4);
         EXPECT_FALSE(expected.isEmpty()) << run.desk.Diagnose();
         EXPECT_EQ(GridCell(*grid, row, QStringLiteral("Last changed")), expected);
         Shot(manager->window(), QStringLiteral("note-manager"));
     }},
    {"a task and a note made on a company's Tasks and Notes pages are listed there and by their managers, with Last changed",
     [](FirstDayRun& run) {
         auto* company = qobject_cast<CRecordSplitFrame*>(NewAccount(run.desk, QStringLiteral("&Company account")));
         ASSERT_NE(company, nullptr) << run.desk.Diagnose();
         TypeAndSave(company, QStringLiteral("Full name"), QStringLiteral("Elm Electrics"));
         ASSERT_NE(company->LowerFolder(), nullptr) << "the pages of a new company's window are shown";
         struct Made {
             const char* page;
             QStringList kind;   // chosen in the menu that Record > New opens on the page
             std::string table;
             QString subject;
             QString manager;    // its item of the Modules menu
             int pageFormat;     // the date format of the page's "Last changed"
         };
         const Made made[] = {
             {"Tasks", {QStringLiteral("&Task")}, "TASK", QStringLiteral("Quote the wiring"), QStringLiteral("&Task manager"), 0},
             {"Notes", {QStringLiteral("&Note")}, "NOTE", QStringLiteral("Wiring offer sent"), QStringLiteral("&Note manager"), 4},
         };
         for (const Made& m : made) {
             SCOPED_TRACE(m.page);
             QWidget* page = ShowLowerPage(company, QString::fromLatin1(m.page));
             ASSERT_NE(page, nullptr) << run.desk.Diagnose();
             const QList<QWidget*> before = run.desk.Windows();
             ASSERT_TRUE(run.desk.ChooseMenuIn(company, {QStringLiteral("&Record"), QStringLiteral("&New")}, m.kind)) << run.desk.Diagnose();
             QWidget* record = run.desk.WaitForNewWindow(before);
             ASSERT_NE(record, nullptr) << run.desk.Diagnose();
             TypeAndSave(record, QStringLiteral("Subject"), m.subject);
             ASSERT_EQ(run.installation.Query("SELECT COUNT(*) FROM " + m.table + " WHERE SUBJECT = '" + m.subject.toStdString() + "'"),
                       QStringList {QStringLiteral("1")})
                 << run.desk.Diagnose();
             record->close();
             // Listed on the page at once, with the time of its change.
             CExtGrid* grid = FindGrid(page);
             ASSERT_NE(grid, nullptr);
             const int row = RowWithSubject(*grid, m.subject);
             ASSERT_GE(row, 0) << GridColumn(*grid, QStringLiteral("Subject")).join(QStringLiteral(" | ")).toStdString();
             const QString onPage = LastChangedText(run.installation, m.table, m.subject.toStdString(), m.pageFormat);
             EXPECT_FALSE(onPage.isEmpty());
             EXPECT_EQ(GridCell(*grid, row, QStringLiteral("Last changed")), onPage);
             Shot(company, QStringLiteral("company-") + QString::fromLatin1(m.page).toLower());
         }
         company->close();
         // Each manager, opened from its menu, lists its record by an empty Find.
         for (const Made& m : made) {
             SCOPED_TRACE(m.manager.toStdString());
             ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), m.manager})) << run.desk.Diagnose();
             QWidget* manager = run.desk.ActiveView();
             ASSERT_TRUE(WaitFor([&] { return FindGrid(manager) != nullptr; }, DeskWaitMs)) << run.desk.Diagnose();
             ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find"))) << run.desk.Diagnose();
             CExtGrid* grid = FindGrid(manager);
             const int row = RowWithSubject(*grid, m.subject);
             ASSERT_GE(row, 0) << GridColumn(*grid, QStringLiteral("Subject")).join(QStringLiteral(" | ")).toStdString() << run.desk.Diagnose();
             EXPECT_EQ(GridCell(*grid, row, QStringLiteral("Last changed")), LastChangedText(run.installation, m.table, m.subject.toStdString(), 4));
         }
     }},
    {"the person form's marital status and country boxes offer the lists of the new database",
     [](FirstDayRun& run) {
         QWidget* form = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(form, nullptr) << run.desk.Diagnose();
         auto* marital = qobject_cast<QComboBox*>(FieldByLabel(form, QStringLiteral("Marital status")));
         auto* country = qobject_cast<QComboBox*>(FieldByLabel(form, QStringLiteral("Country")));
         ASSERT_NE(marital, nullptr) << run.desk.Diagnose();
         ASSERT_NE(country, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(marital->findText(QStringLiteral("Married")), 2);
         EXPECT_GT(country->count(), 240) << "the countries of ISO 3166-1";
         EXPECT_GT(country->findText(QStringLiteral("Austria")), 0);
         // The picture of a new person as it opens: nothing chosen yet.
         form->window()->resize(1000, 640);
         ASSERT_TRUE(zq::test::WaitForLayout(form->window()));
         Shot(form->window(), QStringLiteral("person"));
         // Chosen with the keyboard: "Married", and the last country.
         PressKey(marital, Qt::Key_Down);
         PressKey(marital, Qt::Key_Down);
         PressKey(country, Qt::Key_End);
         const QString chosen = country->currentText();
         TypeAndSave(form, QStringLiteral("First name"), QStringLiteral("Anna"));
         EXPECT_EQ(run.installation.Query("SELECT a.MARITAL_STATUS FROM ACCOUNT a WHERE a.PRENAME = 'Anna'"),
                   QStringList {QStringLiteral("2")})
             << run.desk.Diagnose();
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM ACCOUNT a JOIN GEOGRAPHIC_CLASSIFICATION g ON g.ID = "
                                          "a.RESIDENCE_COUNTRY WHERE a.PRENAME = 'Anna' AND CHAR_LENGTH(g.CODE) = 4"),
                   QStringList {QStringLiteral("1")})
             << chosen.toStdString();
         form->close();
     }},
    {"a mail folder chosen in the program is imported",
     [](FirstDayRun& run) {
         // The user's mail, somewhere on the disk: one message in a Maildir.
         QTemporaryDir mail;
         for (const char* sub : {"cur", "new", "tmp"})
             ASSERT_TRUE(QDir().mkpath(mail.filePath(QString::fromLatin1(sub))));
         QFile message(mail.filePath(QStringLiteral("cur/1700000001.1.host:2,S")));
         ASSERT_TRUE(message.open(QIODevice::WriteOnly));
         message.write("From: Bea Baker <bea@bakery.example>\r\nTo: me@example.com\r\nSubject: Bread order\r\n"
                       "Date: Mon, 01 Apr 2024 09:00:00 +0000\r\nMessage-ID: <bread-1@bakery.example>\r\n\r\nTwelve loaves.\r\n");
         message.close();
         // The picker opens although no mail folder is set; the folder is typed into it.
         run.desk.WhenDialog(QStringLiteral("Select messages"), [&](QDialog& picker) {
             QWidget* folder = FieldByLabel(&picker, QStringLiteral("Mail folder:"));
             ASSERT_NE(folder, nullptr);
             ASSERT_TRUE(TypeInto(folder, mail.path()));
             PressKey(folder, Qt::Key_Return);
             auto* messages = picker.findChild<QAbstractItemView*>(QStringLiteral("messages"));
             ASSERT_NE(messages, nullptr);
             ASSERT_TRUE(WaitFor([&] { return messages->model()->rowCount() == 1; }, DeskWaitMs));
             // Its texts fit, the message's date in the desktop's format among them.
             const QList<CutText> cut = CutTextsIn(&picker);
             EXPECT_TRUE(cut.isEmpty()) << Describe(cut).toStdString();
             Shot(&picker, QStringLiteral("mail-picker"));
             messages->selectAll();
             ClickButton(&picker, QStringLiteral("OK"));
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Import/Export"), QStringLiteral("&Mail folder"),
                                          QStringLiteral("Import selection")}))
             << run.desk.Diagnose();
         // The import dialog shows the message read.
         QWidget* import = nullptr;
         WaitFor([&] {
             for (QWidget* w : run.desk.Windows())
                 if (w->windowTitle().startsWith(QStringLiteral("Import")) && FindButton(w, QStringLiteral("&Import")))
                     import = w;
             return import != nullptr;
         }, DeskWaitMs);
         ASSERT_NE(import, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(import, QStringLiteral("&Import"))) << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] {
             return run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Bread order'") == QStringList {QStringLiteral("1")};
         }, DeskWaitMs)) << run.desk.Diagnose();
         // The folder chosen is kept for the next time.
         QFile layout(run.installation.ConfigDir() + QStringLiteral("/gui.ini"));
         ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
         EXPECT_TRUE(QString::fromUtf8(layout.readAll()).contains(mail.path()));
     }},
    {"a right click on the account list offers its menu",
     [](FirstDayRun& run) {
         QWidget* manager = OpenAccountManager(run.desk);
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         CExtGrid* grid = FindGrid(manager);
         QStringList shown;
         // Nothing is chosen: the last item asked for is not in the menu.
         EXPECT_FALSE(ChooseFromContextMenu(grid->viewport(), {QStringLiteral("(nothing)")}, QPoint(100, 10), &shown));
         EXPECT_TRUE(shown.contains(QStringLiteral("&New"))) << shown.join(QStringLiteral(" | ")).toStdString();
         EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
     }},
    {"three accounts made in the account manager are all listed by an empty search, with no message",
     [](FirstDayRun& run) {
         const QStringList names {QStringLiteral("Birch Bakery"), QStringLiteral("Cedar Cafe"), QStringLiteral("Dune Deli")};
         for (const QString& name : names) {
             QWidget* form = NewAccount(run.desk, QStringLiteral("&Company account"));
             ASSERT_NE(form, nullptr) << run.desk.Diagnose();
             TypeAndSave(form, QStringLiteral("Full name"), name);
             form->close();
         }
         const QStringList stored = run.installation.Query("SELECT COUNT(*) FROM ACCOUNT");
         ASSERT_EQ(stored.size(), 1);
         const int before = static_cast<int>(run.desk.Messages().Messages().size());
         CExtGrid* grid = FindEveryAccount(run.desk);
         ASSERT_NE(grid, nullptr) << run.desk.Diagnose();
         EXPECT_TRUE(WaitForRows(*grid, stored.front().toInt())) << GridRows(*grid) << " of " << stored.front().toStdString();
         const QStringList listed = GridColumn(*grid, QStringLiteral("Full name"));
         for (const QString& name : names)
             EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " in " << listed.join(QStringLiteral(", ")).toStdString();
         EXPECT_EQ(MessagesWith(run.desk, before, QStringLiteral("records found")), 0) << run.desk.Diagnose();
         Shot(run.desk.MainWindow(), QStringLiteral("accounts"));
     }},
    {"the accounts marked in the account manager are exported to .docx with the example template",
     [](FirstDayRun& run) {
         const QString process = QStringLiteral("Word processor (.docx) - export list");
         // The job made under Import / Export > Modify..., the example template kept.
         ASSERT_TRUE(MakeExportJob(run.desk, QStringLiteral("Account list"), process, QString(), QStringLiteral("ACCOUNT")))
             << run.desk.Diagnose();
         CExtGrid* grid = FindEveryAccount(run.desk);
         ASSERT_NE(grid, nullptr) << run.desk.Diagnose();
         const QStringList stored = run.installation.Query("SELECT COUNT(*) FROM ACCOUNT");
         ASSERT_TRUE(WaitForRows(*grid, stored.value(0).toInt())) << GridRows(*grid) << " of " << stored.value(0).toStdString();
         ASSERT_GE(GridRows(*grid), 3);
         ASSERT_NO_FATAL_FAILURE(MarkAllRows(*grid));
         QStringList names;
         for (const QString& name : GridColumn(*grid, QStringLiteral("Full name")))
             if (!name.isEmpty())
                 names << name;
         const auto jobs = run.desk.MenuItems({QStringLiteral("Import / E&xport")});
         const MenuItem* job = FindItem(jobs, QStringLiteral("Account list"));
         ASSERT_NE(job, nullptr) << TextsOf(jobs).join(u',').toStdString();
         ASSERT_TRUE(job->enabled) << "the job asks the account manager, where accounts are marked";
         const int before = static_cast<int>(run.desk.Messages().Messages().size());
         // The job does not start on its own: its options are confirmed.
         run.desk.WhenDialog(process, [](QDialog& options) { ClickButton(&options, QStringLiteral("&Finish")); });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("Import / E&xport"), QStringLiteral("Account list")})) << run.desk.Diagnose();
         ASSERT_TRUE(WaitFor([&] { return MessagesWith(run.desk, before, QStringLiteral("The document is saved as")) > 0; }, 60000))
             << run.desk.Diagnose();
         // Named after the example it was made from.
         const QString folder = run.installation.DataDir() + QStringLiteral("/temp/Exported documents/");
         const QStringList documents = QDir(folder).entryList({QStringLiteral("accounts-list *.docx")}, QDir::Files);
         ASSERT_EQ(documents.size(), 1) << run.desk.Diagnose();
         QFile saved(folder + documents[0]);
         ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
         const QByteArray bytes = saved.readAll();
         EXPECT_EQ(zq::docx::test::EntriesOf(bytes).count(QStringLiteral("word/document.xml")), 1u) << "a readable document";
         const QString text = zq::docx::test::MainPartOf(bytes).documentElement().text();
         for (const QString& name : names)
             EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << text.toStdString();
     }},
    {"a due reminder made on a note is listed by Reminders",
     [](FirstDayRun& run) {
         QWidget* note = NewNote(run.desk);
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         QWidget* subject = FieldByLabel(note, QStringLiteral("Subject"));
         ASSERT_NE(subject, nullptr);
         ASSERT_TRUE(TypeInto(subject, QStringLiteral("Order flour")));
         // "Remind me on" offers the note's day, today: the reminder is due. The
         // click goes to the box itself (its row is wider than its text).
         QAbstractButton* remind = FindButton(note, QStringLiteral("Re&mind me on"));
         ASSERT_NE(remind, nullptr);
         QTest::mouseClick(remind, Qt::LeftButton, Qt::NoModifier, QPoint(6, remind->height() / 2));
         ASSERT_TRUE(remind->isChecked());
         ASSERT_TRUE(ClickButton(note, QStringLiteral("Save")));
         ASSERT_TRUE(WaitFor([&] {
             return run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Order flour' AND BIN_AND(SET0, 2) = 2")
                 == QStringList {QStringLiteral("1")};
         }, DeskWaitMs)) << run.installation.Query("SELECT SUBJECT || ':' || SET0 || ':' || COALESCE(REMIND_DATE, '-') FROM NOTE").join(u' ').toStdString()
             << run.desk.Diagnose();
         note->close();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Reminders")})) << run.desk.Diagnose();
         QWidget* reminders = nullptr;
         ASSERT_TRUE(WaitFor([&] {
             reminders = run.desk.ActiveView();
             return FindButton(reminders, QStringLiteral("All with text containing")) && FindGrid(reminders);
         }, DeskWaitMs)) << run.desk.Diagnose();
         CExtGrid* grid = FindGrid(reminders);
         // The Reminders window may be open from before: its list is read again.
         ASSERT_TRUE(ClickButton(reminders, QStringLiteral("&Refresh")));
         EXPECT_TRUE(WaitFor([&] { return GridColumn(*grid, QStringLiteral("Subject")).contains(QStringLiteral("Order flour")); }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Subject")).join(QStringLiteral(", ")).toStdString() << run.desk.Diagnose();
         Shot(run.desk.MainWindow(), QStringLiteral("reminders"));
     }},
    {"the diary's day and month views paint a light background with readable hours and day numbers",
     [](FirstDayRun& run) {
         CMainFrame* main = run.desk.MainWindow();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Diary")})) << run.desk.Diagnose();
         QWidget* day = nullptr;
         ASSERT_TRUE(WaitFor([&] { return (day = ActiveChild(run.desk, "DiaryDayView")) != nullptr && day->isVisible(); }, DeskWaitMs))
             << run.desk.Diagnose();
         // The column of hours, below the day's title: dark labels and lines on a light ground.
         const PixelCount hours = CountPixels(day->grab().toImage(), QRect(2, day->height() / 8, 70, day->height() * 3 / 4));
         EXPECT_GT(hours.dark, 0) << "the hours are drawn";
         EXPECT_GT(hours.light, 4 * hours.dark) << "on a light background";
         Shot(main, QStringLiteral("diary-day"));

         // Into the day, then Ctrl+Page Down: the month.
         QTest::mouseClick(day, Qt::LeftButton, Qt::NoModifier, QPoint(day->width() / 2, day->height() / 2));
         PressKey(day, Qt::Key_PageDown, Qt::ControlModifier);
         QWidget* month = nullptr;
         ASSERT_TRUE(WaitFor([&] { return (month = ActiveChild(run.desk, "DiaryMonthView")) != nullptr && month->isVisible(); }, DeskWaitMs))
             << run.desk.Diagnose();
         // The top line of the cells of the second and fourth week (below the
         // weekday names), where the day numbers are.
         const int week = month->height() / 6;
         for (const int row : {1, 3}) {
             SCOPED_TRACE(row);
             const PixelCount numbers = CountPixels(month->grab().toImage(), QRect(0, week * row + week / 8, month->width(), week / 6));
             EXPECT_GT(numbers.dark, 0) << "the day numbers are drawn";
             EXPECT_GT(numbers.light, 4 * numbers.dark) << "on a light background";
         }
         Shot(main, QStringLiteral("diary-month"));
     }},
    // The embedded database keeps no logins, also where the machine's
    // database server runs (whose security database an embedded engine may
    // not open): the user list says so, and what to do, before anything
    // reaches a database.
    {"the user list on the embedded database says that logins need the server, and what to do",
     [](FirstDayRun& run) {
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Administration"),
                                          QStringLiteral("&Database"), QStringLiteral("&User list")}))
             << run.desk.Diagnose();
         QWidget* users = run.desk.ActiveView();
         ASSERT_NE(users, nullptr);
         CExtGrid* grid = FindGrid(users);
         ASSERT_TRUE(grid && WaitForRows(*grid, 1)) << run.desk.Diagnose();
         const int before = static_cast<int>(run.desk.Messages().Messages().size());
         ASSERT_TRUE(ClickButton(users, QStringLiteral("&Update local DB permissions for selected users")));
         EXPECT_TRUE(WaitFor([&] { return static_cast<int>(run.desk.Messages().Messages().size()) > before; }, DeskWaitMs))
             << run.desk.Diagnose();
         EXPECT_EQ(MessagesWith(run.desk, before, QStringLiteral("Local database users need the database server: ")), 1)
             << run.desk.Diagnose();
         EXPECT_EQ(MessagesWith(run.desk, before, QStringLiteral("\"An office on one server\"")), 1) << run.desk.Diagnose();
         EXPECT_EQ(static_cast<int>(run.desk.Messages().Messages().size()), before + 1) << run.desk.Diagnose();
     }},
};

using FirstDay = FirstDaySuite;

// One program start for every case, in the order of the table.
TEST_F(FirstDay, TheProgramAsShippedWorksForANewUser)
{
    RunCases(Cases);
}

// The first-run script: the profile password typed (an empty one is asked
// for again) or read from a file (an empty file is refused, nothing is
// left behind but the database); a second run changes nothing.
TEST(FirstRunScript, MakesTheDatabaseAndTheProfileOnly)
{
    QTemporaryDir dir;
    const QString emptyFile = dir.filePath(QStringLiteral("empty"));
    {
        QFile f(emptyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\n");
    }
    QFile::setPermissions(emptyFile, QFile::ReadOwner | QFile::WriteOwner);
    struct ScriptCase {
        const char* name;
        QStringList arguments;
        QByteArray typed;
        int exitCode;
        const char* says;
    };
    const ScriptCase cases[] = {
        {"typed, an empty one first", {}, "\nsecret\nsecret\n", 0, "must not be empty; once more"},
        // Empty, then a password whose repetition is empty, then one typed twice alike.
        {"typed, an empty repetition", {}, "\nsecret\n\nsecret\nsecret\n", 0, "differ, once more"},
        {"an empty password file", {QStringLiteral("--password-file"), emptyFile}, {}, 1, "must not be empty"},
    };
    int n = 0;
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = dir.filePath(QStringLiteral("data%1").arg(++n));
        const ScriptResult r = RunFirstRunScript(data, c.arguments, c.typed);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QLatin1String(c.says))) << r.output.toStdString();
        EXPECT_EQ(QFile::exists(data + QStringLiteral("/zqProfile.ini")), c.exitCode == 0);
        const QStringList made = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(made, c.exitCode == 0 ? (QStringList {QStringLiteral("config"), QStringLiteral("desk.fdb"),
                                                       QStringLiteral("temp"), QStringLiteral("zqProfile.ini")})
                                        : QStringList {QStringLiteral("desk.fdb")});
        if (c.exitCode == 0) {
            EXPECT_TRUE(QDir(data + QStringLiteral("/config")).isEmpty()) << "no setting is written before the program runs";
            const ScriptResult again = RunFirstRunScript(data, {}, "other\nother\n");
            EXPECT_NE(again.exitCode, 0);
            EXPECT_TRUE(again.output.contains(QStringLiteral("exists already"))) << again.output.toStdString();
        }
    }
}

// A desk.fdb an earlier run left that is no whole zqDesk database, as a
// creation cut short leaves it: the script makes no profile on it, says
// what it is and how to start again before any password is asked, and
// leaves the file as it was.
TEST(FirstRunScript, MakesNoProfileOnAFileThatIsNoWholeDatabase)
{
    QTemporaryDir dir;
    for (const zq::test::HalfMade kind : zq::test::HalfMadeKinds()) {
        SCOPED_TRACE(zq::test::HalfMadeName(kind));
        const QString data = dir.filePath(QStringLiteral("data%1").arg(static_cast<int>(kind)));
        ASSERT_TRUE(QDir().mkpath(data));
        const QString file = data + QStringLiteral("/desk.fdb");
        zq::test::MakeHalfMadeDatabase(kind, zq::fb::Target{file.toStdString(), "SYSDBA", {}});
        const qint64 size = QFileInfo(file).size();
        const ScriptResult r = RunFirstRunScript(data, {}, "secret\nsecret\n");
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(file + QStringLiteral(" is no whole zqDesk database (a creation of it was cut "
                                                            "short?); no profile was written for it\n")))
            << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("first-run.sh: remove %1 and run scripts/run.sh again\n").arg(file)))
            << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("password"))) << r.output.toStdString();
        EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("desk.fdb")});
        EXPECT_EQ(QFileInfo(file).size(), size);
    }
}

} // namespace
