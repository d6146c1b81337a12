// An office on one server, set up with the shipped tools and used through the
// program's windows. zqCreateDb makes the database on the local server with
// its administrator; the administrator, at his desk, makes a colleague's user
// and login in the access administration; the colleague, at a computer of his
// own (this test program started again), makes his profile with
// zqProfileTool, logs in, and sees the company the administrator saves after
// that in the account manager.
#include "tests/support/FirstDay.h"
#include "tests/support/ScratchDatabase.h"

#include "ui/grid/CExtGrid.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace zq::firstday;

// What the administrator's computer tells the colleague's.
const QString DatabaseKey = QStringLiteral("ZQ_OFFICE_DATABASE");
const QString LoginKey = QStringLiteral("ZQ_OFFICE_LOGIN");
const QString PasswordKey = QStringLiteral("ZQ_OFFICE_PASSWORD");
const QString CompanyKey = QStringLiteral("ZQ_OFFICE_COMPANY");
// The folder where each leaves a mark for the other: "ready" (the colleague
// is logged in and his list shows no such company), "saved" (the
// administrator saved it).
const QString MarksKey = QStringLiteral("ZQ_OFFICE_MARKS");

constexpr int ColleagueMs = 240000;

bool WaitForMark(const QString& marks, const QString& name, int timeoutMs, QProcess* other = nullptr)
{
    return WaitFor(
        [&] { return QFile::exists(marks + u'/' + name) || (other && other->state() == QProcess::NotRunning); },
        timeoutMs)
        && QFile::exists(marks + u'/' + name);
}

void SetMark(const QString& marks, const QString& name)
{
    QFile mark(marks + u'/' + name);
    mark.open(QIODevice::WriteOnly);
}

// A dialog's OK button, whichever accelerator it shows.
void ClickOk(QDialog& dialog)
{
    if (!ClickButton(&dialog, QStringLiteral("OK")))
        ClickButton(&dialog, QStringLiteral("&OK"));
}

// The user list's New > User as the administrator chooses it: the name typed
// into "Enter new unique user name"; the new user's record window.
QWidget* NewUser(Desk& desk, const QString& name)
{
    if (!desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Database"),
                          QStringLiteral("&User list")}))
        return nullptr;
    QWidget* users = desk.ActiveView();
    CExtGrid* grid = users ? FindGrid(users) : nullptr;
    if (!grid || !WaitForRows(*grid, 1))
        return nullptr;
    desk.WhenDialog(QStringLiteral("Enter new unique user name"), [name](QDialog& d) {
        TypeInto(d.findChild<QLineEdit*>(), name);
        ClickOk(d);
    });
    const QList<QWidget*> before = desk.Windows();
    if (!ChooseFromContextMenu(grid->viewport(), {QStringLiteral("&New"), QStringLiteral("&User")},
                               CellPoint(*grid, 0, false)))
        return nullptr;
    return desk.WaitForNewWindow(before, 30000);
}

// The administrator's side: the office's database, his desk, the colleague's
// login made in the access administration, then a company saved while the
// colleague's program runs.
TEST(OfficeOnServer, AColleagueMadeInTheProgramLogsInAndSeesWhatTheAdministratorSaves)
{
    ZQ_REQUIRE_SERVER();
    const QString tag = QString::number(::getpid());
    Office office(QStringLiteral("ZQ_CHIEF_") + tag);
    ASSERT_TRUE(office.Made()) << office.Output().toStdString();
    const QString colleague = QStringLiteral("ZQ_ANNA_") + tag;
    office.DropLoginAtEnd(colleague);

    // The administrator's profile, made as each colleague's is.
    Installation chief(office.Database(), office.Admin(), office.AdminPassword());
    ASSERT_TRUE(chief.Made()) << chief.Output().toStdString();
    Desk desk(chief);
    ASSERT_TRUE(desk.Start()) << desk.Diagnose();

    // The colleague's user, then his login with "Local database access
    // allowed" in the user's record window, the password typed twice.
    QWidget* form = NewUser(desk, colleague);
    ASSERT_NE(form, nullptr) << desk.Diagnose();
    const QString password = QStringLiteral("Anna's %1").arg(tag);
    desk.WhenDialog(QStringLiteral("Enter password for local DB user"), [password](QDialog& d) {
        TypeInto(FieldByLabel(&d, QStringLiteral("Password")), password);
        TypeInto(FieldByLabel(&d, QStringLiteral("Confirm")), password);
        ClickOk(d);
    });
    const std::size_t messagesBefore = desk.Messages().Messages().size();
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Local database access allowed"))) << desk.Diagnose();
    const std::string login = colleague.toStdString();
    EXPECT_TRUE(WaitFor([&] {
        return office.Query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + login + "'")
            == QStringList {QStringLiteral("1")};
    }, 60000)) << desk.Diagnose();
    // His rights came with it, and nothing was refused on the way.
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '" + login
                           + "' AND RDB$RELATION_NAME = 'ACCOUNT' AND RDB$PRIVILEGE = 'S'"),
              QStringList {QStringLiteral("1")});
    EXPECT_EQ(desk.Messages().Messages().size(), messagesBefore) << desk.Diagnose();
    Shot(form, QStringLiteral("office-colleague-login"));
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Save"))) << desk.Diagnose();
    CloseWindow(form);

    // The colleague at his own computer.
    QTemporaryDir marks;
    const QString company = QStringLiteral("Harbour Supplies ") + tag;
    QProcessEnvironment told;
    told.insert(DatabaseKey, office.Database());
    told.insert(LoginKey, colleague);
    told.insert(PasswordKey, password);
    told.insert(CompanyKey, company);
    told.insert(MarksKey, marks.path());
    std::unique_ptr<QProcess> second = StartSecondComputer(
        QStringLiteral("OfficeOnServer.TheColleaguesComputer"), told);
    ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("ready"), ColleagueMs, second.get())) << OutputOf(*second);

    QWidget* record = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
    ASSERT_NE(record, nullptr) << desk.Diagnose();
    ASSERT_TRUE(TypeInto(FieldByLabel(record, QStringLiteral("Full name")), company));
    ASSERT_TRUE(ClickButton(record, QStringLiteral("Save")));
    EXPECT_TRUE(WaitFor([&] {
        return office.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME = '" + company.toStdString() + "'")
            == QStringList {QStringLiteral("1")};
    }, DeskWaitMs)) << desk.Diagnose();
    SetMark(marks.path(), QStringLiteral("saved"));

    ASSERT_TRUE(WaitFor([&] { return second->state() == QProcess::NotRunning; }, ColleagueMs)) << OutputOf(*second);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit) << OutputOf(*second);
    EXPECT_EQ(second->exitCode(), 0) << OutputOf(*second);
    EXPECT_TRUE(OutputOf(*second).find("[  PASSED  ] 1 test") != std::string::npos) << OutputOf(*second);
    CloseWindow(record);
}

// The colleague's computer: started by the test above, never on its own.
TEST(OfficeOnServer, TheColleaguesComputer)
{
    const QProcessEnvironment told = QProcessEnvironment::systemEnvironment();
    if (!told.contains(MarksKey))
        GTEST_SKIP() << "the colleague's computer of the test above";
    const QString marks = told.value(MarksKey);
    const QString company = told.value(CompanyKey);

    // His own profile for his login, then the program as he starts it.
    Installation own(told.value(DatabaseKey), told.value(LoginKey), told.value(PasswordKey));
    ASSERT_TRUE(own.Made()) << own.Output().toStdString();
    Desk desk(own);
    ASSERT_TRUE(desk.Start()) << desk.Diagnose();
    EXPECT_EQ(own.Query("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE"), QStringList {told.value(LoginKey)});
    QWidget* manager = OpenManager(desk, QStringLiteral("Account manager"));
    CExtGrid* grid = FindEverything(manager);
    ASSERT_NE(grid, nullptr) << desk.Diagnose();
    SetMark(marks, QStringLiteral("ready"));

    ASSERT_TRUE(WaitForMark(marks, QStringLiteral("saved"), ColleagueMs)) << "the administrator saved nothing";
    // He searches again, as a user does to see what colleagues added, now
    // and then until it shows.
    QElapsedTimer sinceFind;
    EXPECT_TRUE(WaitFor([&] {
        if (GridColumn(*grid, QStringLiteral("Full name")).contains(company))
            return true;
        if (!sinceFind.isValid() || sinceFind.elapsed() > 2000) {
            ClickButton(manager, QStringLiteral("&Find"));
            sinceFind.start();
        }
        return false;
    }, 60000)) << GridColumn(*grid, QStringLiteral("Full name")).join(u',').toStdString() << desk.Diagnose();
    Shot(manager->window(), QStringLiteral("office-colleague-sees-company"));
}

} // namespace
