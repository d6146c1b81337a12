// The first hour with exports, mail and help, as a new user meets them: an
// installation made by the first-run script alone, the real program started
// on it with the desktop running in German (the locale is the only thing set,
// in the program's environment, as a user's desktop has it), and one table
// of cases driven through the main window's menus and dialogs.
#include "tests/support/CutTexts.h"
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"

#include "host/app/CHelpWindow.h"
#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "tests/support/BuildPaths.h"
#include "platform/docx/tests/DocxTestSupport.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zq::firstday;

using FirstHourRun = SuiteRun;
using Case = SuiteCase<FirstHourRun>;

// Gathers the texts of the messages the desk holds at this moment, in their order, so that a case
// can search through them and not just through the last one.
QStringList MessageTexts(Desk& desk)
{
    QStringList texts;
    for (const auto& m : desk.Messages().Messages())
        texts << m.text;
    return texts;
}

// Clicks a list's data row as a user picks it.
void ClickRow(CExtGrid& grid, int row)
{
    // The click goes to the viewport because an item view takes its mouse events there, and
    // visualRect gives viewport coordinates. The row has to be laid out and in view: otherwise the
    // rectangle is empty and its centre hits no cell.
    const QRect cell = grid.visualRect(grid.model()->index(row, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    zq::test::HandlePending();
}

// The text a list row shows (not the value it holds) under a column.
QString ShownCell(const CExtGrid& grid, int row, const QString& column)
{
    // Two numberings meet here: i runs over the grid's columns, while position is the model's
    // column and is negative for one that cannot be read this way. Titles go through Plain before
    // they are compared with the wanted name.
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const auto& c = grid.Column(i);
        if (c.position >= 0 && Plain(c.Title()) == column)
            return grid.model()->index(row, c.position).data(Qt::DisplayRole).toString();
    }
    // An unknown column gives a null string, so a caller has to test for expected text: a check
    // that something is absent would pass here too.
    return QString();
}

// The note manager, opened from its menu, after a search for everything.
CExtGrid* FindNotes(Desk& desk, int rows)
{
    // Each failed step, from the menu to the wait for rows, ends in nullptr, so callers assert on
    // the result once. The rows argument is the number of notes the cases have made so far.
    if (!desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Note manager")}))
        return nullptr;
    QWidget* manager = desk.ActiveView();
    if (!manager || !ClickButton(manager, QStringLiteral("&Find")))
        return nullptr;
    CExtGrid* grid = FindGrid(manager);
    return grid && WaitForRows(*grid, rows) ? grid : nullptr;
}

// Serves twice: as the process chosen when the job is made, and as the title of the options dialog
// awaited when the job runs.
const QString ListProcess = QStringLiteral("Word processor (.docx) - export list");

// The cases share one running program and one database, so their order matters. The second makes
// the job "Notes list" that the third starts from the menu, and the third leaves a note that the
// fourth counts. An ASSERT inside a nested dialog handler leaves only that handler, not the case
// around it.
const Case Cases[] = {
    {"the first login takes the desktop's language, which the database has",
     [](FirstHourRun& run) {
         // The language's ID is looked up in the database instead of being written here. Comparing
         // whole lists also fails when 'de' has no row or more than one.
         EXPECT_EQ(run.installation.Query("SELECT ID FROM LANGUAGE_DOMAIN WHERE \"DOMAIN\" = 'de'"),
                   QStringList {QString::number(run.desk.Program().ActualLanguage())});
         // Nothing was asked.
         for (const QString& text : MessageTexts(run.desk))
             EXPECT_FALSE(text.contains(QStringLiteral("language"), Qt::CaseInsensitive)) << text.toStdString();
         // The language alone could be right by chance, for instance as a default. The log line
         // shows that it came from the locale that SetUpTestSuite puts in LANG.
         QFile log(run.installation.LogFile());
         ASSERT_TRUE(log.open(QIODevice::ReadOnly));
         EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("taken from the desktop's locale de_DE.UTF-8")));
     }},
    {"a new export job is offered the example template of its kind and records",
     [](FirstHourRun& run) {
         // Every example is in the program's folder.
         for (const char* records : {"accounts", "tasks", "notes"})
             for (const char* kind : {"list.docx", "detail.docx", "envelope.docx", "envelope.txt"})
                 EXPECT_TRUE(QFile::exists(zq::test::ProgramDir() + QStringLiteral("templates/%1-%2").arg(QLatin1String(records), QLatin1String(kind))))
                     << records << "-" << kind;
         // Filled inside the dialog handlers and checked after both dialogs have closed, so a
         // wrong value does not leave a dialog open halfway.
         QString offered, chooserFolder, chooserFile;
         ASSERT_TRUE(MakeUserJob(run.desk, QStringLiteral("Notes list"), ListProcess, [&](QDialog& options) {
             auto* translator = qobject_cast<QComboBox*>(FieldByLabel(&options, QStringLiteral("Translator:")));
             ASSERT_NE(translator, nullptr);
             // The kind of record is chosen before the template field is read, since the offer
             // depends on it. If "NOTE" is not in the list, findText gives -1 and the box ends up
             // with no choice.
             translator->setCurrentIndex(translator->findText(QStringLiteral("NOTE")));
             // Takes the first line edit found in the dialog, so another one placed ahead of the
             // template field would be read instead.
             auto* templ = options.findChild<QLineEdit*>();
             ASSERT_NE(templ, nullptr);
             offered = templ->text();
             // "&Template" opens among the examples, the offered one chosen.
             run.desk.WhenDialog(QStringLiteral("Choose a template"), [&](QDialog& chooser) {
                 auto* files = qobject_cast<QFileDialog*>(&chooser);
                 ASSERT_NE(files, nullptr);
                 chooserFolder = files->directory().absolutePath();
                 // With nothing selected, value(0) gives an empty string where an index would be
                 // out of range, and the check on the file name then fails cleanly.
                 chooserFile = files->selectedFiles().value(0);
                 // Cancelling leaves the offered template in place, so the job is finished with
                 // the example itself.
                 chooser.reject();
             });
             // The chooser's handler is registered before this click, because a modal dialog keeps
             // the click from returning until it is closed.
             ClickButton(&options, QStringLiteral("&Template"));
             Shot(&options, QStringLiteral("export-options"));
             ClickButton(&options, QStringLiteral("&Finish"));
         })) << run.desk.Diagnose();
         // The field holds a path relative to the program's folder, while the chooser reports
         // absolute ones. That is why the next two checks build on ProgramDir or look at the end
         // of the path only.
         EXPECT_EQ(offered, QStringLiteral("templates/notes-list.docx"));
         EXPECT_EQ(chooserFolder, QDir(zq::test::ProgramDir() + QStringLiteral("templates")).absolutePath());
         EXPECT_TRUE(chooserFile.endsWith(QStringLiteral("/templates/notes-list.docx"))) << chooserFile.toStdString();
         EXPECT_TRUE(run.desk.MenuTexts({QStringLiteral("Import / E&xport")}).contains(QStringLiteral("Notes list")))
             << run.desk.Diagnose();
     }},
    {"the export ends naming its document, with the date of a bare START-like column, and offers the folder",
     [](FirstHourRun& run) {
         // A note made as a user makes one (Record > New in the note manager).
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Note manager")})) << run.desk.Diagnose();
         // Taken before the menu choice, so that the note's window can be told from those already
         // open.
         const QList<QWidget*> before = run.desk.Windows();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")},
                                         {QStringLiteral("&New"), QStringLiteral("&Note")}))
             << run.desk.Diagnose();
         QWidget* note = run.desk.WaitForNewWindow(before);
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(FieldByLabel(note, QStringLiteral("Subject")), QStringLiteral("Order flour")));
         ASSERT_TRUE(ClickButton(note, QStringLiteral("Save")));
         // The database is polled because the row may arrive after the click returns. The window
         // is closed and the date read only once the note is really stored.
         ASSERT_TRUE(WaitFor([&] {
             return run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Order flour'") == QStringList {QStringLiteral("1")};
         }, DeskWaitMs)) << run.desk.Diagnose();
         note->close();
         // The inner cast drops the time and the outer one makes ISO text, such as 2024-04-02 from
         // 2024-04-02 09:00. Using the stored date instead of today's keeps the later comparison
         // right when the run passes midnight.
         const QDate made = QDate::fromString(
             run.installation.Query("SELECT CAST(CAST(\"DATE\" AS DATE) AS VARCHAR(10)) FROM NOTE WHERE SUBJECT = 'Order flour'").value(0), Qt::ISODate);
         ASSERT_TRUE(made.isValid());

         CExtGrid* grid = FindNotes(run.desk, 1);
         ASSERT_NE(grid, nullptr) << run.desk.Diagnose();
         ClickRow(*grid, 0);
         // Emptied just before the export, so that the wait for a first message and LastText below
         // can only mean what the export reports.
         run.desk.Messages().Clear();
         // A job that does not start on its own shows its options first; the user confirms them.
         run.desk.WhenDialog(ListProcess, [](QDialog& options) { ClickButton(&options, QStringLiteral("&Finish")); });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("Import / E&xport"), QStringLiteral("Notes list")})) << run.desk.Diagnose();
         // The message is the sign that the export has ended. The document is looked for only
         // after it, with up to a minute allowed.
         ASSERT_TRUE(WaitFor([&] { return run.desk.Messages().Count() > 0; }, 60000)) << run.desk.Diagnose();
         // One message: where the document is, and why nothing opened it
         // where the desktop has no program for it.
         const QString text = run.desk.Messages().LastText();
         const QString folder = run.installation.DataDir() + QStringLiteral("/temp/Exported documents/");
         EXPECT_TRUE(text.contains(QStringLiteral("The document is saved as\n") + folder)) << text.toStdString();
         EXPECT_TRUE(text.endsWith(QStringLiteral("Open its folder?"))) << text.toStdString();
         // The pattern expects a space and a varying part after the template's name. Exactly one
         // match is required, so another export of this job into the same installation would break
         // the check.
         const QStringList documents = QDir(folder).entryList({QStringLiteral("notes-list *.docx")}, QDir::Files);
         ASSERT_EQ(documents.size(), 1) << run.desk.Diagnose();
         EXPECT_TRUE(text.contains(documents[0]));
         QFile log(run.installation.LogFile());
         ASSERT_TRUE(log.open(QIODevice::ReadOnly));
         const QString logged = QString::fromUtf8(log.readAll());
         // Whether a program for documents exists depends on the machine running the test. The log
         // decides: the message has to open with the reason only where the log says that nothing
         // opened the document.
         if (logged.contains(QStringLiteral("No program on this desktop opened"))) {
             EXPECT_TRUE(text.startsWith(QStringLiteral("No program on this desktop opened"))) << text.toStdString();
         }
         // The document lists the note with its date, which the example asks
         // for without a pattern (DATETIME, as a bare START).
         QFile saved(folder + documents[0]);
         ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
         // A .docx is a zip archive whose main text is the entry word/document.xml. A missing
         // entry gives an empty body, and the checks below fail.
         const QString body = QString::fromUtf8(zq::docx::test::EntriesOf(saved.readAll())[QStringLiteral("word/document.xml")]);
         EXPECT_TRUE(body.contains(QStringLiteral("Order flour")));
         // The expected date is formatted with this process's default locale and not written out,
         // so it follows the locale's own short pattern.
         EXPECT_TRUE(body.contains(QLocale().toString(made, QLocale::ShortFormat))) << QLocale().toString(made, QLocale::ShortFormat).toStdString();
     }},
    {"the mail import names what it does, shows one line a message and stores the attachments",
     [](FirstHourRun& run) {
         // Lives until the case ends, which keeps the message on disk for both the picker and the
         // import.
         QTemporaryDir mail;
         for (const char* sub : {"cur", "new", "tmp"})
             ASSERT_TRUE(QDir().mkpath(mail.filePath(QString::fromLatin1(sub))));
         // The folder follows the Maildir layout: cur holds delivered messages, and the suffix
         // ":2,S" carries the flag for one already seen.
         QFile message(mail.filePath(QStringLiteral("cur/1700000002.1.host:2,S")));
         ASSERT_TRUE(message.open(QIODevice::WriteOnly));
         // Two parts between the "b1" boundaries: a text of two lines, needed for the one-line
         // check at the end, and order.txt, marked as an attachment by its Content-Disposition.
         // The empty lines end each block of headers.
         message.write("From: Bea Baker <bea@bakery.example>\r\nTo: me@example.com\r\nSubject: Rye order\r\n"
                       "Date: Tue, 02 Apr 2024 09:00:00 +0000\r\nMessage-ID: <rye-1@bakery.example>\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                       "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSix rye loaves.\r\nPlease deliver on Friday.\r\n"
                       "--b1\r\nContent-Type: text/plain; name=\"order.txt\"\r\nContent-Disposition: attachment; filename=\"order.txt\"\r\n\r\n"
                       "6 x rye\r\n--b1--\r\n");
         // Closing writes out what QFile still buffers, so the picker finds the whole message.
         message.close();
         run.desk.WhenDialog(QStringLiteral("Select messages"), [&](QDialog& picker) {
             QWidget* folder = FieldByLabel(&picker, QStringLiteral("Mail folder:"));
             ASSERT_NE(folder, nullptr);
             ASSERT_TRUE(TypeInto(folder, mail.path()));
             // Return confirms the typed folder. The rows are awaited afterwards, since the list
             // may fill later.
             PressKey(folder, Qt::Key_Return);
             auto* messages = picker.findChild<QAbstractItemView*>(QStringLiteral("messages"));
             ASSERT_NE(messages, nullptr);
             ASSERT_TRUE(WaitFor([&] { return messages->model()->rowCount() == 1; }, DeskWaitMs));
             // Its texts fit, the message's date in the German desktop's format among them.
             const QList<CutText> cut = CutTextsIn(&picker);
             EXPECT_TRUE(cut.isEmpty()) << Describe(cut).toStdString();
             messages->selectAll();
             ClickButton(&picker, QStringLiteral("OK"));
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Import/Export"), QStringLiteral("&Mail folder"),
                                          QStringLiteral("Import selection")}))
             << run.desk.Diagnose();
         QWidget* import = nullptr;
         // The window is recognised by an Import button together with a tab bar. The result of the
         // wait is not used, because the assertion on import covers a timeout.
         WaitFor([&] {
             for (QWidget* w : run.desk.Windows())
                 if (FindButton(w, QStringLiteral("&Import")) && w->findChild<QTabBar*>())
                     import = w;
             return import != nullptr;
         }, DeskWaitMs);
         ASSERT_NE(import, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(import->windowTitle(), QStringLiteral("Import messages from the mail folder"));
         Shot(import, QStringLiteral("mail-import"));
         ASSERT_TRUE(ClickButton(import, QStringLiteral("&Import"))) << run.desk.Diagnose();
         ASSERT_TRUE(WaitFor([&] {
             return run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Rye order'") == QStringList {QStringLiteral("1")};
         }, DeskWaitMs)) << run.desk.Diagnose();
         // The attachment was stored with the message, nobody asked for it.
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM JFILE3 WHERE NAME = 'order.txt'"), QStringList {QStringLiteral("1")})
             << run.desk.Diagnose();
         // The note's row shows its text on one line.
         CExtGrid* grid = FindNotes(run.desk, 2);
         ASSERT_NE(grid, nullptr) << run.desk.Diagnose();
         // Rows are searched by subject because the order of the list is not fixed here. -1 stands
         // for not found and stops the case before it is used as a row.
         int row = -1;
         for (int r = 0; r < GridRows(*grid); ++r)
             if (GridCell(*grid, r, QStringLiteral("Subject")) == QStringLiteral("Rye order"))
                 row = r;
         ASSERT_GE(row, 0);
         // GridCell reads the value the row holds, with its line break, and ShownCell reads what
         // is displayed. Both are checked, so joining the lines has to happen in the display and
         // not in the stored text.
         EXPECT_TRUE(GridCell(*grid, row, QStringLiteral("Text")).contains(QLatin1Char('\n'))) << "the text as stored";
         const QString shown = ShownCell(*grid, row, QStringLiteral("Text"));
         EXPECT_TRUE(shown.startsWith(QStringLiteral("Six rye loaves. Please deliver on Friday."))) << shown.toStdString();
         EXPECT_FALSE(shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')));
         Shot(grid->window(), QStringLiteral("notes-one-line"));
     }},
    {"Help (F1) shows the user's guide in the program with its pictures, never through the desktop's program for Markdown",
     [](FirstHourRun& run) {
         // The help file is beside the program.
         EXPECT_TRUE(QFile::exists(zq::test::ProgramDir() + QStringLiteral("user-guide.md")));
         // This desktop's xdg-open would hand Markdown to an editor in the
         // terminal: a stand-in on the user's PATH records every call.
         QTemporaryDir bin;
         const QString called = bin.filePath(QStringLiteral("called"));
         {
             QFile opener(bin.filePath(QStringLiteral("xdg-open")));
             ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
             // Appends its first argument as one line per call, so the file gives both the number
             // of calls and what was handed over. Exit code 0 tells the caller that the opening
             // worked.
             opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + called.toUtf8() + "'\nexit 0\n");
             // Closed before anything can start it: Linux refuses to execute a file that is still
             // open for writing.
             opener.close();
             opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }
         // The opener stays first on PATH for this case only, also when an
         // assertion ends it early.
         struct PathKept {
             // Read when the object is created, so path has to be declared before PATH is changed.
             // Being declared after bin, it is also destroyed first, and PATH is restored before
             // the folder is removed.
             QByteArray saved = qgetenv("PATH");
             ~PathKept() { qputenv("PATH", saved); }
         } const path;
         // The old PATH stays behind the new folder, so other programs are still found.
         qputenv("PATH", bin.path().toLocal8Bit() + ':' + path.saved);
         // No file means the opener was never called and gives an empty list. Skipping empty parts
         // drops the piece after the last line break, so "a\nb\n" counts as two calls.
         const auto calls = [&called] {
             QFile f(called);
             return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
         };
         run.desk.Messages().Clear();
         // The key goes to the window and not to a chosen widget, so it reaches the program's
         // shortcut as a real key press would.
         QTest::keyClick(run.desk.MainWindow()->windowHandle(), Qt::Key_F1);
         QWidget* help = nullptr;
         const bool shown = WaitFor([&] {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->objectName() == QStringLiteral("helpWindow") && w->isVisible())
                     help = w;
             return help != nullptr;
         }, DeskWaitMs);
         EXPECT_TRUE(shown) << run.desk.Diagnose();
         EXPECT_EQ(calls(), QStringList()) << "F1 handed the guide to the desktop";
         // A condition and not an assertion, so the check for messages at the end still runs when
         // no help window came.
         if (help) {
             auto* text = help->findChild<QTextBrowser*>();
             ASSERT_NE(text, nullptr);
             EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("zqDesk user's guide"))) << text->toPlainText().left(200).toStdString();
             EXPECT_TRUE(help->windowTitle().contains(QStringLiteral("user-guide.md")));
             // Every picture of the guide is found and fits the window.
             QStringList pictures;
             // Pictures in a QTextDocument are fragments with an image format inside the text
             // blocks, so each block's fragments are walked to find them.
             for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
                 for (auto it = block.begin(); !it.atEnd(); ++it)
                     if (it.fragment().charFormat().isImageFormat()) {
                         const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                         pictures << picture.name();
                         EXPECT_FALSE(HelpPicture(*text->document(), picture.name()).isNull()) << picture.name().toStdString();
                         EXPECT_LE(picture.width(), text->viewport()->width()) << picture.name().toStdString();
                         // The lower limit is half the viewport or 200, whichever is smaller: a
                         // viewport of 900 gives 200, one of 300 gives 150. A picture without a
                         // set width reports 0 and fails.
                         EXPECT_GT(picture.width(), std::min(text->viewport()->width() / 2, 200)) << picture.name().toStdString();
                     }
             // Without a minimum, a guide in which no pictures were found would pass the loop
             // unchecked.
             EXPECT_GE(pictures.size(), 5) << pictures.join(u',').toStdString();
             Shot(help, QStringLiteral("help"));
             // The desktop's viewer, from the help window: it gets the guide
             // as shown (HTML), not the Markdown source.
             ASSERT_TRUE(ClickButton(help, QStringLiteral("Open in the desktop's &viewer")));
             // The opener runs as a process of its own, so its record is awaited. F1 has to have
             // added none, which makes this button's call the only one.
             EXPECT_TRUE(WaitFor([&] { return calls().size() == 1; }, 5000));
             EXPECT_TRUE(calls().value(0).endsWith(QStringLiteral("user-guide.html"))) << calls().join(u',').toStdString();
             help->close();
         }
         // The list was cleared before F1, so neither the key nor the viewer button may have
         // raised a message.
         EXPECT_TRUE(run.desk.Messages().Messages().empty()) << run.desk.Diagnose();
     }},
};

// Adds only the German environment to the shared suite, which supplies the installation and the
// running desk that the cases work on.
class FirstHourExports : public FirstDaySuite
{
protected:
    static void SetUpTestSuite()
    {
        // The user's desktop runs in German.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            qunsetenv(name);
        // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE outranks it for translations, so they
        // are removed first or the developer's own settings could win. All this comes before the
        // base set-up, because a program reads its locale when it starts.
        qputenv("LANG", "de_DE.UTF-8");
        FirstDaySuite::SetUpTestSuite();
    }
};

// One program start for every case, in the order of the table.
TEST_F(FirstHourExports, TheFirstHourWithExportsMailAndHelp)
{
    // The whole table is a single gtest test, so a gtest filter takes all the cases or none, which
    // suits cases that build on each other.
    RunCases(Cases);
}

} // namespace
