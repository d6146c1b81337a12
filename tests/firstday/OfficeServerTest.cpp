// An office on one server, set up with the shipped tools and used through the
// program's windows. zqCreateDb makes the database on the local server with
// its administrator; the administrator, at his desk, makes a colleague's user
// and login in the access administration; the colleague, at a computer of his
// own (this test program started again), makes his profile with
// zqProfileTool, logs in, and sees the company the administrator saves after
// that in the account manager.
#include "tests/support/FirstDay.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TableReservation.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "host/views/CRecordNotifier.h"
#include "platform/dbadmin/CZqDbAdmin.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/frames/FrameIds.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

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

void SetMark(const QString& marks, const QString& name, const QByteArray& content = {})
{
    // Written whole under another name first: the other side never reads half.
    const QString path = marks + u'/' + name;
    QFile mark(path + QStringLiteral(".new"));
    if (mark.open(QIODevice::WriteOnly) && mark.write(content) == content.size() && mark.flush()) {
        mark.close();
        QFile::rename(mark.fileName(), path);
    }
}

QString ReadMark(const QString& marks, const QString& name)
{
    QFile mark(marks + u'/' + name);
    return mark.open(QIODevice::ReadOnly) ? QString::fromUtf8(mark.readAll()) : QString();
}

// The colleague's computer ran its test to the end, and it passed.
::testing::AssertionResult RanAndPassed(QProcess& second)
{
    if (!WaitFor([&] { return second.state() == QProcess::NotRunning; }, ColleagueMs))
        return ::testing::AssertionFailure() << "still running\n" << OutputOf(second);
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0
        || OutputOf(second).find("[  PASSED  ] 1 test") == std::string::npos)
        return ::testing::AssertionFailure() << "ended with " << second.exitCode()
                                             << (second.exitStatus() == QProcess::NormalExit ? "" : " (crashed)") << "\n"
                                             << OutputOf(second);
    return ::testing::AssertionSuccess();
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

// Every text the program showed since `from`, one per line, for a check.
QString ShownSince(Desk& desk, std::size_t from)
{
    QStringList texts;
    const auto messages = desk.Messages().Messages();
    for (std::size_t i = from; i < messages.size(); ++i)
        texts << messages[i].text;
    return texts.join(u'\n');
}

// Types into a grid cell as the user does: its editor opened as Enter does,
// the text, Enter; TRUE when the grid took it.
bool TypeInCell(CExtGrid& grid, int row, const QString& column, const QString& text)
{
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (Plain(grid.Column(c).Title()) != column)
            continue;
        grid.BeginEdit(row + 1, grid.Column(c).position + 1, false, grid.CtrlId(), zq::grid::EditByEnter);
        if (!TypeInto(grid.Editor(), text))
            return false;
        PressKey(grid.Editor(), Qt::Key_Return);
        return WaitFor([&] { return grid.Editor() == nullptr && GridCell(grid, row, column) == text; }, DeskWaitMs);
    }
    return false;
}

// The colleague's login, ticked in his user's record window and the password
// typed twice; TRUE once the server lists it (in upper case, as it keeps it).
bool AllowLogin(Desk& desk, Office& office, QWidget* form, const QString& login, const QString& password)
{
    desk.WhenDialog(QStringLiteral("Enter password for local DB user"), [password](QDialog& d) {
        TypeInto(FieldByLabel(&d, QStringLiteral("Password")), password);
        TypeInto(FieldByLabel(&d, QStringLiteral("Confirm")), password);
        ClickOk(d);
    });
    if (!ClickButton(form, QStringLiteral("Local database access allowed")))
        return false;
    return WaitFor([&] {
        return office.Query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + login.toUpper().toStdString()
                            + "'")
            == QStringList {QStringLiteral("1")};
    }, 60000);
}

// The connections the server lists for a login (its name in any case: the
// server keeps it in upper case).
QStringList Attachments(Office& office, const QString& login)
{
    return office.Query("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '" + login.toUpper().toStdString() + "'");
}

// The office's database and the administrator at his desk, on his profile
// made as each colleague's is.
struct AdministratorsDesk {
    explicit AdministratorsDesk(const QString& admin)
        : office(admin), chief(office.Database(), office.Admin(), office.AdminPassword()), desk(chief)
    {
    }
    // The database, the profile and the program started; a failure says why.
    ::testing::AssertionResult Start()
    {
        if (!office.Made())
            return ::testing::AssertionFailure() << office.Output().toStdString();
        if (!chief.Made())
            return ::testing::AssertionFailure() << chief.Output().toStdString();
        if (!desk.Start())
            return ::testing::AssertionFailure() << desk.Diagnose();
        return ::testing::AssertionSuccess();
    }
    Office office;
    Installation chief;
    Desk desk;
};

// A colleague at his own computer (this test program started again, told
// by the administrator's): his own profile for his login, then the program
// as he starts it.
struct ColleaguesDesk {
    explicit ColleaguesDesk(const QProcessEnvironment& told)
        : marks(told.value(MarksKey)),
          own(told.value(DatabaseKey), told.value(LoginKey), told.value(PasswordKey)), desk(own)
    {
    }
    // The profile made and the program started; a failure says why.
    ::testing::AssertionResult Start()
    {
        if (!own.Made())
            return ::testing::AssertionFailure() << own.Output().toStdString();
        if (!desk.Start())
            return ::testing::AssertionFailure() << desk.Diagnose();
        return ::testing::AssertionSuccess();
    }
    QString marks;
    Installation own;
    Desk desk;
};

// What the administrator's computer tells the colleague's.
QProcessEnvironment Told(const Office& office, const QString& login, const QString& password, const QString& company,
                         const QString& marks)
{
    QProcessEnvironment told;
    told.insert(DatabaseKey, office.Database());
    told.insert(LoginKey, login);
    told.insert(PasswordKey, password);
    told.insert(CompanyKey, company);
    told.insert(MarksKey, marks);
    return told;
}

// The administrator's side: the office's database, his desk, the colleague's
// login made in the access administration, then a company saved while the
// colleague's program runs.
TEST(OfficeOnServer, AColleagueMadeInTheProgramLogsInAndSeesWhatTheAdministratorSaves)
{
    ZQ_REQUIRE_SERVER();
    const QString tag = QString::number(::getpid());
    AdministratorsDesk at(QStringLiteral("ZQ_CHIEF_") + tag);
    ASSERT_TRUE(at.Start());
    Office& office = at.office;
    Desk& desk = at.desk;
    const QString colleague = QStringLiteral("ZQ_ANNA_") + tag;
    office.DropLoginAtEnd(colleague);

    // The colleague's user, then his login with "Local database access
    // allowed" in the user's record window, the password typed twice.
    QWidget* form = NewUser(desk, colleague);
    ASSERT_NE(form, nullptr) << desk.Diagnose();
    const QString password = QStringLiteral("Anna's %1").arg(tag);
    const std::size_t messagesBefore = desk.Messages().Messages().size();
    EXPECT_TRUE(AllowLogin(desk, office, form, colleague, password)) << desk.Diagnose();
    const std::string login = colleague.toStdString();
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
    std::unique_ptr<QProcess> second = StartSecondComputer(QStringLiteral("OfficeOnServer.TheColleaguesComputer"),
                                                           Told(office, colleague, password, company, marks.path()));
    ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("ready"), ColleagueMs, second.get())) << OutputOf(*second);

    // A group, made in the group list: New, its name typed into its cell.
    const QString group = QStringLiteral("SALES_") + tag;
    ASSERT_TRUE(desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Administration"),
                                 QStringLiteral("&Database"), QStringLiteral("&Group list")}))
        << desk.Diagnose();
    QWidget* groups = desk.ActiveView();
    CExtGrid* groupGrid = groups ? FindGrid(groups) : nullptr;
    ASSERT_NE(groupGrid, nullptr) << desk.Diagnose();
    const int groupsBefore = GridRows(*groupGrid);
    zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(groups), zq::win::WM_COMMAND_ID, zq::frames::CmdNew, 0);
    ASSERT_TRUE(WaitForRows(*groupGrid, groupsBefore + 1)) << desk.Diagnose();
    ASSERT_TRUE(TypeInCell(*groupGrid, GridRows(*groupGrid) - 1, QStringLiteral("Name"), group)) << desk.Diagnose();
    const std::string groupID = "(SELECT ID FROM AGROUP WHERE NAME = '" + group.toStdString() + "')";
    ASSERT_EQ(office.Query("SELECT COUNT(*) FROM AGROUP WHERE NAME = '" + group.toStdString() + "'"),
              QStringList {QStringLiteral("1")});

    // The company, the group's: Change owner in its window, the group chosen.
    QWidget* record = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
    ASSERT_NE(record, nullptr) << desk.Diagnose();
    ASSERT_TRUE(TypeInto(FieldByLabel(record, QStringLiteral("Full name")), company));
    desk.WhenDialog(QStringLiteral("Set permissions"), [group](QDialog& d) {
        ChooseInCombo(FieldByLabel(&d, QStringLiteral("Group")), group);
        ClickOk(d);
    });
    ASSERT_TRUE(desk.ChooseMenuIn(record, {QStringLiteral("&Record"), QStringLiteral("Change &owner")})) << desk.Diagnose();
    ASSERT_TRUE(ClickButton(record, QStringLiteral("Save")));
    EXPECT_TRUE(WaitFor([&] {
        return office.Query("SELECT COUNT(*) FROM ACCOUNT A JOIN REGISTRATION R ON R.ID = A.REG_ID WHERE A.NAME = '"
                            + company.toStdString() + "' AND R.OWNERG = " + groupID)
            == QStringList {QStringLiteral("1")};
    }, DeskWaitMs)) << desk.Diagnose();
    SetMark(marks.path(), QStringLiteral("saved"));

    EXPECT_TRUE(RanAndPassed(*second));
    CloseWindow(record);
}

// The colleague's computer: started by the test above, never on its own.
TEST(OfficeOnServer, TheColleaguesComputer)
{
    const QProcessEnvironment told = QProcessEnvironment::systemEnvironment();
    if (!told.contains(MarksKey))
        GTEST_SKIP() << "the colleague's computer of the test above";
    const QString company = told.value(CompanyKey);
    ColleaguesDesk at(told);
    ASSERT_TRUE(at.Start());
    const QString& marks = at.marks;
    Installation& own = at.own;
    Desk& desk = at.desk;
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

// A departing colleague: the administrator removes his login while the
// colleague's program is open. The server ends his connections at once; his
// next save is refused with the reason, and what he saved before is kept.
// When he leaves the program and answers Yes to saving, he is told the
// reason once more and the program ends.
// His user is named in mixed case, as the administrator typed it; the server
// keeps his login in upper case. On the way the administrator is kept from
// removing his own login.
TEST(OfficeOnServer, ARemovedColleagueIsCutOffAtOnceAndKeepsWhatHeSaved)
{
    ZQ_REQUIRE_SERVER();
    const QString tag = QString::number(::getpid());
    AdministratorsDesk at(QStringLiteral("ZQ_BOSS_") + tag);
    ASSERT_TRUE(at.Start());
    Office& office = at.office;
    Desk& desk = at.desk;
    const QString colleague = QStringLiteral("Bert_") + tag;
    office.DropLoginAtEnd(colleague);

    QWidget* form = NewUser(desk, colleague);
    ASSERT_NE(form, nullptr) << desk.Diagnose();
    const QString password = QStringLiteral("Bert %1").arg(tag);
    ASSERT_TRUE(AllowLogin(desk, office, form, colleague, password)) << desk.Diagnose();
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Save"))) << desk.Diagnose();

    // His own login the administrator may not remove: a refusal that says
    // why, not a question; the login stays.
    ASSERT_TRUE(desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Administration"),
                                 QStringLiteral("&Database"), QStringLiteral("&User list")}))
        << desk.Diagnose();
    QWidget* users = desk.ActiveView();
    CExtGrid* grid = users ? FindGrid(users) : nullptr;
    ASSERT_NE(grid, nullptr) << desk.Diagnose();
    ASSERT_TRUE(WaitForRows(*grid, 2)) << desk.Diagnose();
    const int own = GridColumn(*grid, QStringLiteral("Name")).indexOf(office.Admin());
    ASSERT_GE(own, 0) << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString();
    std::size_t shown = desk.Messages().Messages().size();
    // Space on his row's "Local access allowed" cell.
    int localAccess = -1;
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (Plain(grid->Column(c).Title()) == QStringLiteral("Local access allowed"))
            localAccess = grid->Column(c).position;
    ASSERT_GE(localAccess, 0);
    grid->BeginEdit(own + 1, localAccess + 1, false, 10001, zq::grid::EditBySpace);
    EXPECT_TRUE(WaitFor([&] { return desk.Messages().Messages().size() > shown; }, DeskWaitMs)) << desk.Diagnose();
    EXPECT_TRUE(ShownSince(desk, shown).contains(QStringLiteral("is your own login"))) << ShownSince(desk, shown).toStdString();
    EXPECT_FALSE(ShownSince(desk, shown).contains(QStringLiteral("Are you sure"))) << ShownSince(desk, shown).toStdString();
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + office.Admin().toUpper().toStdString()
                           + "'"),
              QStringList {QStringLiteral("1")});
    // Nor through the database with plain SQL, with his administration role.
    {
        CZqDbAdmin sql;
        sql.SetDatabase(office.Database().mid(office.Database().indexOf(u':') + 1).toStdString());
        try {
            sql.Connect("localhost", office.Admin().toStdString(), office.AdminPassword().toStdString());
            sql.DropUser(office.Admin().toStdString());
            ADD_FAILURE() << "the administrator's login was dropped";
        } catch (const CZqDbAdminError& e) {
            EXPECT_NE(std::string(e.what()).find("The login of the database administrator cannot be removed"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + office.Admin().toUpper().toStdString()
                           + "'"),
              QStringList {QStringLiteral("1")});
    // Nor delete himself, and he is not told to remove his login first.
    shown = desk.Messages().Messages().size();
    grid->SetCurRow(own);
    zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(users), zq::win::WM_COMMAND_ID, zq::frames::CmdDelete, 0);
    EXPECT_TRUE(WaitFor([&] { return desk.Messages().Messages().size() > shown; }, DeskWaitMs)) << desk.Diagnose();
    EXPECT_TRUE(ShownSince(desk, shown).contains(QStringLiteral("cannot be deleted"))) << ShownSince(desk, shown).toStdString();
    EXPECT_FALSE(ShownSince(desk, shown).contains(QStringLiteral("first"))) << ShownSince(desk, shown).toStdString();
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM AUSER WHERE UPPER(NAME) = '" + office.Admin().toUpper().toStdString() + "'"),
              QStringList {QStringLiteral("1")});

    // The colleague at his computer saves a company and starts another.
    QTemporaryDir marks;
    const QString company = QStringLiteral("Kept Yard ") + tag;
    std::unique_ptr<QProcess> second = StartSecondComputer(
        QStringLiteral("OfficeOnServer.TheRemovedColleaguesComputer"),
        Told(office, colleague, password, company, marks.path()));
    ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("ready"), ColleagueMs, second.get())) << OutputOf(*second);
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME = '" + company.toStdString() + "'"),
              QStringList {QStringLiteral("1")});
    EXPECT_NE(Attachments(office, colleague), QStringList {QStringLiteral("0")});

    // The administrator removes his login in his user's record window.
    shown = desk.Messages().Messages().size();
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Local database access allowed"))) << desk.Diagnose();
    EXPECT_TRUE(ShownSince(desk, shown).contains(QStringLiteral("Are you sure you want to remove local DB user")))
        << ShownSince(desk, shown).toStdString();
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + colleague.toUpper().toStdString()
                           + "'"),
              QStringList {QStringLiteral("0")});
    // At once: no connection of his is left, the program's watchdog's neither.
    EXPECT_EQ(Attachments(office, colleague), QStringList {QStringLiteral("0")});
    SetMark(marks.path(), QStringLiteral("removed"));

    EXPECT_TRUE(RanAndPassed(*second));
    // What he saved is there, his refused change is not, and he has no connection.
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME = '" + company.toStdString() + "'"),
              QStringList {QStringLiteral("1")});
    EXPECT_EQ(office.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME STARTING WITH 'Refused '"),
              QStringList {QStringLiteral("0")});
    EXPECT_EQ(Attachments(office, colleague), QStringList {QStringLiteral("0")});
    CloseWindow(form);
}

// The removed colleague's computer: started by the test above, never on its own.
TEST(OfficeOnServer, TheRemovedColleaguesComputer)
{
    const QProcessEnvironment told = QProcessEnvironment::systemEnvironment();
    if (!told.contains(MarksKey))
        GTEST_SKIP() << "the removed colleague's computer of the test above";
    ColleaguesDesk at(told);
    ASSERT_TRUE(at.Start());
    const QString& marks = at.marks;
    Installation& own = at.own;
    Desk& desk = at.desk;

    // A company he saves while he may.
    QWidget* record = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
    ASSERT_NE(record, nullptr) << desk.Diagnose();
    ASSERT_TRUE(TypeInto(FieldByLabel(record, QStringLiteral("Full name")), told.value(CompanyKey)));
    ASSERT_TRUE(ClickButton(record, QStringLiteral("Save"))) << desk.Diagnose();
    ASSERT_TRUE(WaitFor([&] {
        return own.Query("SELECT COUNT(*) FROM ACCOUNT WHERE NAME = '" + told.value(CompanyKey).toStdString() + "'")
            == QStringList {QStringLiteral("1")};
    }, DeskWaitMs)) << desk.Diagnose();
    // Then he changes it, and has not saved when his login goes.
    ASSERT_TRUE(TypeInto(FieldByLabel(record, QStringLiteral("Full name")), QStringLiteral("Refused ") + told.value(CompanyKey)));
    // And a company he begins from the main window and has not saved either.
    ASSERT_TRUE(ClickWindow(desk.MainWindow())) << desk.Diagnose();
    QWidget* begun = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
    ASSERT_NE(begun, nullptr) << desk.Diagnose();
    ASSERT_TRUE(TypeInto(FieldByLabel(begun, QStringLiteral("Full name")), QStringLiteral("Refused at exit ") + told.value(CompanyKey)));
    const std::size_t before = desk.Messages().Messages().size();
    SetMark(marks, QStringLiteral("ready"));
    ASSERT_TRUE(WaitForMark(marks, QStringLiteral("removed"), ColleagueMs)) << "the login was not removed";

    // His program notices by itself (its watchdog's connection was ended too).
    const QString removed = QStringLiteral("your access to the database was removed");
    EXPECT_TRUE(WaitFor([&] { return ShownSince(desk, before).contains(removed); }, 60000))
        << ShownSince(desk, before).toStdString() << desk.Diagnose();
    // His save is refused with the same words; the form keeps what he typed.
    const std::size_t beforeSave = desk.Messages().Messages().size();
    ClickButton(record, QStringLiteral("Save"));
    EXPECT_TRUE(WaitFor([&] { return ShownSince(desk, beforeSave).contains(removed); }, DeskWaitMs))
        << ShownSince(desk, beforeSave).toStdString() << desk.Diagnose();
    EXPECT_TRUE(FindButton(record, QStringLiteral("Save"))->isEnabled()) << "the change shows as not saved";
    Shot(record, QStringLiteral("office-colleague-removed"));
    // He can leave it: closed without saving.
    zq::MessageAnswerer discard(IDNO);
    EXPECT_TRUE(CloseWindow(record)) << desk.Diagnose();
    bool asked = false;
    for (const auto& m : discard.Messages())
        asked = asked || m.text == QStringLiteral("Do you want to save changes ?");
    EXPECT_TRUE(asked);

    // He leaves the program, answering Yes to saving the company he began:
    // told why it cannot be saved, and the program ends.
    zq::MessageAnswerer leave(IDOK);
    leave.SetAnswerFor(QStringLiteral("Data changed"), IDYES);
    ASSERT_TRUE(desk.ChooseMenu({QStringLiteral("&DB"), QStringLiteral("&Exit")})) << desk.Diagnose();
    QStringList shown;
    const auto ended = [&] {
        shown.clear();
        for (const auto& m : leave.Messages())
            shown << m.text;
        return !desk.Program().IsConnected() && !desk.MainWindow()->isVisible();
    };
    EXPECT_TRUE(WaitFor(ended, DeskWaitMs)) << shown.join(u'|').toStdString() << "\n" << desk.Diagnose();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Exit application ?"));
    EXPECT_EQ(shown[1], QStringLiteral("Do you want to save changes ?"));
    EXPECT_TRUE(shown[2].contains(removed)) << shown[2].toStdString();
}

// ---- windows whose record goes while their command's message is open ---------

// The commands of a company's record window the colleague uses, each showing
// a message or a dialog while it runs: the company's deletion (or the end of
// his connection) is noticed while it is open.
struct WindowCommand {
    const char* name;
    bool typed;  // he types into the window's form first
    bool stays;  // the window stays after, with what he typed (in the form or a cell)
    std::function<bool(Desk&, QWidget*)> run;
    // What the window holds before (a person on its Accounts page).
    std::function<bool(Desk&, QWidget*)> prepare = {};
};

// The Accounts page of a company's window, shown, and its list.
CExtGrid* AccountsPage(QWidget* window)
{
    QWidget* page = ShowRecordPage(window, QStringLiteral("Accounts"));
    return page ? FindGrid(page) : nullptr;
}

const QString Buyer = QStringLiteral("Buyer");

// He closes the window and lets go of what he typed (in its form: No to
// saving; in a cell: OK to losing it).
bool CloseWithoutSaving(QWidget* window)
{
    zq::MessageAnswerer discard(IDOK);
    discard.SetAnswerFor(QStringLiteral("Data changed"), IDNO);
    return CloseWindow(window);
}

const WindowCommand CommandsUnderAMessage[] = {
    {"new-note", false, false,
     [](Desk&, QWidget* window) {
         // The right-click menu of the Notes page, as he files a note under it.
         QWidget* page = ShowRecordPage(window, QStringLiteral("Notes"));
         CExtGrid* grid = page ? FindGrid(page) : nullptr;
         return grid
             && ChooseFromContextMenu(grid->viewport(), {QStringLiteral("&New"), QStringLiteral("&Note")},
                                      CellPoint(*grid, 0, false));
     }},
    {"save", true, true, [](Desk&, QWidget* window) { return ClickButton(window, QStringLiteral("Save")); }},
    {"change-owner", false, false,
     [](Desk& desk, QWidget* window) {
         return desk.ChooseMenuIn(window, {QStringLiteral("&Record"), QStringLiteral("Change &owner")});
     }},
    {"delete", false, false,
     [](Desk& desk, QWidget* window) {
         return desk.ChooseMenuIn(window, {QStringLiteral("&Record"), QStringLiteral("&Delete")});
     }},
    {"relation-note", false, true,
     [](Desk&, QWidget* window) {
         // The note of the person's relation typed into its cell, Enter: the
         // note stays in its cell when it cannot be written.
         CExtGrid* grid = AccountsPage(window);
         if (!grid || GridRows(*grid) != 1)
             return false;
         TypeInCell(*grid, 0, QStringLiteral("Relation note"), QStringLiteral("Seller"));
         return true;
     },
     [](Desk& desk, QWidget* window) {
         // A person filed under the company on its Accounts page.
         CExtGrid* members = AccountsPage(window);
         if (!members)
             return false;
         const QList<QWidget*> before = desk.Windows();
         if (!ChooseFromContextMenu(members->viewport(), {QStringLiteral("&New"), QStringLiteral("&Person account")},
                                    CellPoint(*members, 0, false)))
             return false;
         QWidget* person = desk.WaitForNewWindow(before);
         if (!person || !TypeInto(FieldByLabel(person, QStringLiteral("Last name")), Buyer)
             || !ClickButton(person, QStringLiteral("Save")))
             return false;
         CloseWindow(person);
         CExtGrid* grid = AccountsPage(window);
         return grid && WaitForRows(*grid, 1);
     }},
};

const QString Gone = QStringLiteral("This record no longer exists !");
const QString Removed = QStringLiteral("your access to the database was removed");

// The administrator deletes each company of the colleague's while a command
// of its window waits under a message (he holds the deletion's first steps
// until the message is up, as a deletion at another desk may be under way,
// then commits); then he removes the colleague's login while a dialog of a
// window is open. The colleague's program lives through all of it.
TEST(OfficeOnServer, AWindowWhoseRecordGoesUnderItsCommandsMessageClosesAfterIt)
{
    ZQ_REQUIRE_SERVER();
    const QString tag = QString::number(::getpid());
    AdministratorsDesk at(QStringLiteral("ZQ_HEAD_") + tag);
    ASSERT_TRUE(at.Start());
    Office& office = at.office;
    Desk& desk = at.desk;
    const QString colleague = QStringLiteral("ZQ_CARL_") + tag;
    office.DropLoginAtEnd(colleague);
    QWidget* form = NewUser(desk, colleague);
    ASSERT_NE(form, nullptr) << desk.Diagnose();
    const QString password = QStringLiteral("Carl %1").arg(tag);
    ASSERT_TRUE(AllowLogin(desk, office, form, colleague, password)) << desk.Diagnose();
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Save"))) << desk.Diagnose();

    QTemporaryDir marks;
    std::unique_ptr<QProcess> second = StartSecondComputer(
        QStringLiteral("OfficeOnServer.TheColleagueWhoseRecordsGoUnderHisMessages"),
        Told(office, colleague, password, QStringLiteral("Going ") + tag, marks.path()));
    const zq::fb::Target admin {office.Database().toStdString(), office.Admin().toStdString(),
                                office.AdminPassword().toStdString()};
    for (const WindowCommand& command : CommandsUnderAMessage) {
        const QString name = QString::fromLatin1(command.name);
        SCOPED_TRACE(command.name);
        ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("ready-") + name, ColleagueMs, second.get()))
            << OutputOf(*second);
        const std::string rID = ReadMark(marks.path(), QStringLiteral("ready-") + name).toStdString();
        ASSERT_FALSE(rID.empty());
        // The first steps of the program's deletion, in the administrator's
        // transaction at his other desk, held until the colleague's message shows.
        zq::test::TableReservation deletion(admin, "SET TRANSACTION READ COMMITTED WAIT");
        ASSERT_TRUE(deletion.Held()) << deletion.Error();
        ASSERT_TRUE(deletion.Execute("UPDATE REGISTRATION SET \"TYPE\" = BIN_OR(COALESCE(\"TYPE\", 0), 1) WHERE ID = " + rID))
            << deletion.Error();
        ASSERT_TRUE(deletion.Execute("DELETE FROM ACCOUNT WHERE REG_ID = " + rID)) << deletion.Error();
        SetMark(marks.path(), QStringLiteral("held-") + name);
        ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("message-") + name, ColleagueMs, second.get()))
            << OutputOf(*second);
        ASSERT_TRUE(deletion.Commit()) << deletion.Error();
        SetMark(marks.path(), QStringLiteral("deleted-") + name);
    }
    // His connections end while a dialog of his is open.
    ASSERT_TRUE(WaitForMark(marks.path(), QStringLiteral("message-ended"), ColleagueMs, second.get())) << OutputOf(*second);
    ASSERT_TRUE(ClickButton(form, QStringLiteral("Local database access allowed"))) << desk.Diagnose();
    EXPECT_EQ(Attachments(office, colleague), QStringList {QStringLiteral("0")});
    SetMark(marks.path(), QStringLiteral("removed"));

    EXPECT_TRUE(RanAndPassed(*second));
    CloseWindow(form);
}

// The colleague's computer of the test above, never on its own. Messages
// and dialogs show for real, as he sees them: their loops run under his
// windows' commands.
TEST(OfficeOnServer, TheColleagueWhoseRecordsGoUnderHisMessages)
{
    const QProcessEnvironment told = QProcessEnvironment::systemEnvironment();
    if (!told.contains(MarksKey))
        GTEST_SKIP() << "the colleague's computer of the test above";
    ColleaguesDesk at(told);
    ASSERT_TRUE(at.Start());
    const QString& marks = at.marks;
    Installation& own = at.own;
    Desk& desk = at.desk;

    // A company of his, saved; its window open, as he left it.
    const auto newCompany = [&](const QString& name) -> QWidget* {
        QWidget* window = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
        if (!window || !TypeInto(FieldByLabel(window, QStringLiteral("Full name")), name)
            || !ClickButton(window, QStringLiteral("Save")))
            return nullptr;
        const std::string sql = "SELECT REG_ID FROM ACCOUNT WHERE NAME = '" + name.toStdString() + "'";
        return WaitFor([&] { return own.Query(sql).size() == 1; }, DeskWaitMs) ? window : nullptr;
    };
    const auto rIDOf = [&](const QString& name) {
        const QStringList found = own.Query("SELECT REG_ID FROM ACCOUNT WHERE NAME = '" + name.toStdString() + "'");
        return found.size() == 1 ? found.front() : QString();
    };
    // Every further message or dialog of a command answered as Enter or
    // Escape leaves it: what he is told is recorded all the same.
    const auto answerTheRest = [&] {
        for (int i = 0; i < 4; ++i)
            desk.WhenDialog(QString(), [](QDialog& d) { d.reject(); });
    };

    for (const WindowCommand& command : CommandsUnderAMessage) {
        const QString name = QString::fromLatin1(command.name);
        SCOPED_TRACE(command.name);
        const QString company = told.value(CompanyKey) + u' ' + name;
        QPointer<QWidget> window = newCompany(company);
        ASSERT_TRUE(window) << desk.Diagnose();
        if (command.prepare) {
            ASSERT_TRUE(command.prepare(desk, window)) << desk.Diagnose();
        }
        const QString rID = rIDOf(company);
        ASSERT_FALSE(rID.isEmpty());
        if (command.typed) {
            ASSERT_TRUE(TypeInto(FieldByLabel(window, QStringLiteral("Full name")), company + QStringLiteral(" typed")));
        }
        SetMark(marks, QStringLiteral("ready-") + name, rID.toUtf8());
        ASSERT_TRUE(WaitForMark(marks, QStringLiteral("held-") + name, ColleagueMs)) << "the administrator held nothing";

        const zq::MessageAnswerer shown(0);  // shown for real
        bool heard = false;
        bool stayed = false;
        desk.WhenDialog(QString(), [&](QDialog& open) {
            SetMark(marks, QStringLiteral("message-") + name);
            // His program hears of the deletion while this is open (the
            // watchdog looks every few seconds): it waits for the command.
            heard = WaitForMark(marks, QStringLiteral("deleted-") + name, ColleagueMs)
                && WaitFor([&] { return zq::host::views::Notifier().IsPending(rID.toLongLong()) || !window || !window->isVisible(); },
                           60000);
            stayed = window && window->isVisible();
            open.reject();
        });
        answerTheRest();
        command.run(desk, window);
        EXPECT_TRUE(heard) << desk.Diagnose();
        EXPECT_TRUE(stayed) << "the window went while its command's message was open";
        // Once the command has returned: told once that the company is gone;
        // the window closes, or stays with what he typed.
        EXPECT_TRUE(WaitFor([&] { return !zq::host::views::Notifier().IsPending(rID.toLongLong()); }, DeskWaitMs));
        if (command.stays) {
            zq::test::HandlePending();
            EXPECT_TRUE(window && window->isVisible()) << "what he typed stays";
        } else {
            EXPECT_TRUE(WaitFor([&] { return !window || !window->isVisible(); }, DeskWaitMs)) << desk.Diagnose();
        }
        int said = 0;
        QStringList texts;
        for (const auto& m : shown.Messages()) {
            said += m.text == Gone ? 1 : 0;
            texts << m.text;
        }
        EXPECT_EQ(said, 1) << texts.join(u'|').toStdString();
        desk.ForgetDialogs();
        if (window) {
            EXPECT_TRUE(CloseWithoutSaving(window)) << desk.Diagnose();
        }
        EXPECT_TRUE(desk.Program().IsConnected());
    }

    // The administrator removes his login while the owner dialog of a
    // company's window is open: told why, his program lives, and the window
    // can be closed after.
    QPointer<QWidget> window = newCompany(told.value(CompanyKey) + QStringLiteral(" kept"));
    ASSERT_TRUE(window) << desk.Diagnose();
    {
        const zq::MessageAnswerer shown(0);
        bool told = false;
        bool stayed = false;
        desk.WhenDialog(QStringLiteral("Set permissions"), [&](QDialog& open) {
            SetMark(marks, QStringLiteral("message-ended"));
            told = WaitForMark(marks, QStringLiteral("removed"), ColleagueMs) && WaitFor([&] {
                for (const auto& m : shown.Messages())
                    if (m.text.contains(Removed))
                        return true;
                return false;
            }, 60000);
            zq::test::HandlePending();
            stayed = window && window->isVisible();
            open.reject();
        });
        answerTheRest();
        EXPECT_TRUE(desk.ChooseMenuIn(window, {QStringLiteral("&Record"), QStringLiteral("Change &owner")}))
            << desk.Diagnose();
        EXPECT_TRUE(told) << desk.Diagnose();
        EXPECT_TRUE(stayed);
        zq::test::HandlePending();
        desk.ForgetDialogs();
    }
    if (window) {
        EXPECT_TRUE(CloseWithoutSaving(window)) << desk.Diagnose();
    }
    const zq::MessageAnswerer leave(IDOK);
    ASSERT_TRUE(desk.ChooseMenu({QStringLiteral("&DB"), QStringLiteral("&Exit")})) << desk.Diagnose();
    EXPECT_TRUE(WaitFor([&] { return !desk.Program().IsConnected(); }, DeskWaitMs)) << desk.Diagnose();
}

} // namespace
