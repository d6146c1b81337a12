// The program as shipped, as a new user meets it: an installation made by
// the first-run script alone, the real program started on it, and one table
// of cases that drive it through its windows. Nothing here sets an option, a
// colour, a seed row or a file: what a case needs it makes as a user does.
#include "tests/support/FirstDay.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace zq::firstday;

struct FirstDayRun {
    Installation& installation;
    Desk& desk;
};

struct Case {
    const char* name;
    std::function<void(FirstDayRun&)> run;
};

// The account manager, opened from its menu as a user opens it.
QWidget* OpenAccountManager(Desk& desk)
{
    if (!desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("Account manager")}))
        return nullptr;
    QWidget* manager = desk.ActiveView();
    return WaitUntil([&] { return FindGrid(manager) != nullptr; }) ? manager : nullptr;
}

// A new account of `kind` made with Record > New in the account manager;
// its record window.
QWidget* NewAccount(Desk& desk, const QString& kind)
{
    if (!OpenAccountManager(desk))
        return nullptr;
    const QList<QWidget*> before = desk.Windows();
    if (!desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")}, {kind}))
        return nullptr;
    return desk.WaitForNewWindow(before);
}

// Types into the field a label names and saves the record window with its
// Save button.
void TypeAndSave(QWidget* window, const QString& label, const QString& text)
{
    QWidget* field = FieldByLabel(window, label);
    ASSERT_NE(field, nullptr) << label.toStdString();
    ASSERT_TRUE(TypeInto(field, text));
    ASSERT_TRUE(ClickButton(window, QStringLiteral("Save")));
    WaitUntil([] { return false; }, 100);
}

const Case Cases[] = {
    {"the program starts on the new installation and asks for the user's language",
     [](FirstDayRun& run) {
         CMainFrame* main = run.desk.MainWindow();
         ASSERT_NE(main, nullptr);
         EXPECT_TRUE(main->isVisible());
         EXPECT_TRUE(run.desk.Program().IsConnected());
         EXPECT_NE(run.desk.Program().ActualLanguage(), 0) << "the language ticked at the first login";
         bool asked = false;
         for (const auto& m : run.desk.Messages().Messages())
             asked = asked || m.text.contains(QStringLiteral("Actual language is not set"));
         EXPECT_TRUE(asked) << run.desk.Diagnose();
         EXPECT_TRUE(run.desk.MenuTexts({QStringLiteral("&Modules")}).contains(QStringLiteral("Account manager")));
         EXPECT_FALSE(Shot(main, QStringLiteral("main-window")).isEmpty());
     }},
    {"every manager of the Modules menu opens its window",
     [](FirstDayRun& run) {
         for (const char* item : {"Account manager", "&Diary", "&File manager", "&Note manager", "&Reminders", "&Task manager"}) {
             SCOPED_TRACE(item);
             const int before = run.desk.MainWindow()->Mdi()->subWindowList().size();
             ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QString::fromLatin1(item)})) << run.desk.Diagnose();
             EXPECT_TRUE(WaitUntil([&] { return run.desk.MainWindow()->Mdi()->subWindowList().size() > before; }))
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
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Note manager")})) << run.desk.Diagnose();
         const QList<QWidget*> before = run.desk.Windows();
         // Record > New in the note manager asks which kind of note.
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")},
                                         {QStringLiteral("&New"), QStringLiteral("&Note")}))
             << run.desk.Diagnose();
         QWidget* note = run.desk.WaitForNewWindow(before);
         ASSERT_NE(note, nullptr) << run.desk.Diagnose();
         TypeAndSave(note, QStringLiteral("Subject"), QStringLiteral("Call the bakery"));
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Call the bakery'"), QStringList {QStringLiteral("1")})
             << run.desk.Diagnose();
         note->close();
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
         // Chosen with the keyboard: "Married", and the last country.
         PressKey(marital, Qt::Key_Down);
         PressKey(marital, Qt::Key_Down);
         PressKey(country, Qt::Key_End);
         const QString chosen = country->currentText();
         form->window()->resize(1000, 640);
         WaitUntil([] { return false; }, 100);
         Shot(form->window(), QStringLiteral("person"));
         TypeAndSave(form, QStringLiteral("First name"), QStringLiteral("Anna"));
         EXPECT_EQ(run.installation.Query("SELECT a.MARITAL_STATUS FROM ACCOUNT a WHERE a.PRENAME = 'Anna'"),
                   QStringList {QStringLiteral("2")})
             << run.desk.Diagnose();
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM ACCOUNT a JOIN GEOGRAPHIC_CLASSIFICATION g ON g.ID = "
                                          "a.RESIDENCE_COUNTRY WHERE a.PRENAME = 'Anna' AND CHAR_LENGTH(g.CODE) = 2"),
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
             ASSERT_TRUE(WaitUntil([&] { return messages->model()->rowCount() == 1; }));
             messages->selectAll();
             ClickButton(&picker, QStringLiteral("OK"));
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Import/Export"), QStringLiteral("&Mail folder"),
                                          QStringLiteral("Import selection")}))
             << run.desk.Diagnose();
         // The import dialog shows the message read.
         QWidget* import = nullptr;
         WaitUntil([&] {
             for (QWidget* w : run.desk.Windows())
                 if (w->windowTitle().startsWith(QStringLiteral("Import")) && FindButton(w, QStringLiteral("&Import")))
                     import = w;
             return import != nullptr;
         });
         ASSERT_NE(import, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(ClickButton(import, QStringLiteral("&Import"))) << run.desk.Diagnose();
         EXPECT_TRUE(WaitUntil([&] {
             return run.installation.Query("SELECT COUNT(*) FROM NOTE WHERE SUBJECT = 'Bread order'") == QStringList {QStringLiteral("1")};
         })) << run.desk.Diagnose();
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
};

class FirstDay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_installation = new Installation;
        if (s_installation->Made()) {
            s_desk = new Desk(*s_installation);
            s_started = s_desk->Start();
        }
    }

    static void TearDownTestSuite()
    {
        delete s_desk;
        s_desk = nullptr;
        delete s_installation;
        s_installation = nullptr;
    }

    static Installation* s_installation;
    static Desk* s_desk;
    static bool s_started;
};

Installation* FirstDay::s_installation = nullptr;
Desk* FirstDay::s_desk = nullptr;
bool FirstDay::s_started = false;

// One program start for every case, in the order of the table.
TEST_F(FirstDay, TheProgramAsShippedWorksForANewUser)
{
    ASSERT_TRUE(s_installation->Made()) << s_installation->Output().toStdString();
    ASSERT_TRUE(s_started) << s_desk->Diagnose();
    FirstDayRun run {*s_installation, *s_desk};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        c.run(run);
    }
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

} // namespace
