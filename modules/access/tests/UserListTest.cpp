// The user list on the host with zqGuard and zqAdmin, on an embedded scratch
// database: its rows, marks, colours, new users, the administrator rule, and
// local database users where there is no server.
#include "AccessTestSupport.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordTexts.h"
#include "tests/support/RecordWindows.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace zq::accesstest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

constexpr std::int64_t Clara = 900001, Dora = 900002, Erik = 900003;
constexpr std::int64_t Sales = 910001, Admins = 910002;
const QString AdminOnly = QStringLiteral("Only the database administrator may change users");

void Seed(zq::fb::FbSession& s)
{
    SeedUser(s, Clara, "Clara", ThisDatabase, 16);     // the owner's group may write
    SeedUser(s, Dora, "Dora", "7", 2 | 16 | 128);      // a home database no ABASE row has
    SeedUser(s, Erik, "Erik", ThisDatabase, 0, true);  // marked deleted
    SeedGroup(s, Sales, "Sales");
    SeedGroup(s, Admins, "Admins");
    SeedMembership(s, 920001, Clara, Sales);
    SeedMembership(s, 920002, Clara, Admins);
    SeedMembership(s, 920003, Dora, Admins);
    // The administrator's person account, with a name wider than the
    // Account column is to begin with.
    s.execute("UPDATE ACCOUNT SET NAME = 'Administrator of the whole database', LASTNAME = 'Administrator of the "
              "whole database' WHERE REG_ID IN (SELECT ID FROM REGISTRATION WHERE REG_ID IN (SELECT ACCOUNT_RID FROM "
              "AUSER))");
}

class UserList : public ::testing::Test
{
protected:
    explicit UserList(bool administrator = true) : host(Options(administrator)) {}
    static ModuleHostOptions Options(bool administrator)
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqGuard")};
        o.seed = [administrator](zq::fb::FbSession& s) {
            Seed(s);
            if (!administrator)
                s.execute("UPDATE AOPTION SET \"VALUE\" = 'SOMEBODY_ELSE' WHERE NAME = 'DBADMIN'");
        };
        return o;
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        ASSERT_TRUE(list.Open(host));
        host.Answers().Clear();
    }
    std::int64_t Users() { return host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM AUSER"), true); }
    std::int64_t Me() { return host.Facade().m_currentUserID; }

    ModuleTestHost host;
    UserListWindow list;
};

TEST_F(UserList, RowsShowRightsHomeDatabaseMaskAccountAndGroups)
{
    ASSERT_GT(Me(), 0);
    for (const std::int64_t id : {Clara, Dora, Erik, Me()})
        EXPECT_GE(list.Row(id), 0) << id;
    EXPECT_EQ(list.grid->Data().RowCount(), static_cast<int>(host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM AUSER"), true)));

    struct Case { std::int64_t id; const char* name; const char* home; const char* mask; const char* groups; };
    const Case cases[] = {
        {Clara, "Clara", "Local database", "-w-", "Admins; Sales"},
        {Dora, "Dora", "7 ???", "www", "Admins"},
        {Erik, "Erik", "Local database", "---", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.Text(c.id, ColName), QString::fromLatin1(c.name));
        EXPECT_EQ(list.Text(c.id, ColNote), QStringLiteral("note of %1").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(list.Text(c.id, ColHomeDB), QString::fromLatin1(c.home));
        EXPECT_EQ(list.Text(c.id, ColMask), QString::fromLatin1(c.mask));
        // The memberships in the order of the table's ID list.
        QStringList groups = list.Text(c.id, ColGroups).split(QStringLiteral("; "), Qt::SkipEmptyParts);
        groups.sort();
        EXPECT_EQ(groups.join(QStringLiteral("; ")), QString::fromLatin1(c.groups));
        EXPECT_TRUE(list.Text(c.id, ColSecurity).startsWith(QStringLiteral("w "))) << list.Text(c.id, ColSecurity).toStdString();
        EXPECT_EQ(list.Text(c.id, ColAccount), QString());
        // No server keeps logins for an embedded database.
        EXPECT_EQ(list.Check(c.id, ColLocalAccess), 0);
        EXPECT_EQ(list.grid->Data().GetRow(list.Row(c.id)).rID, SeededRID(c.id));
    }
    // The administrator's own row: bold, with his person account.
    const auto& mine = list.grid->Data().GetRow(list.Row(Me()));
    EXPECT_EQ(mine.fontStyle, zq::grid::CellBold);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).fontStyle, 0);
    const s_AUser me = host.Facade().m_tabAUser.Get(host.Database(), Me());
    ASSERT_FALSE(me.ACCOUNT_RID.isEmpty());
    EXPECT_EQ(list.Text(Me(), ColAccount), host.Facade().RID2Text(me.ACCOUNT_RID, 1021, 0).GetText());
    EXPECT_FALSE(list.Text(Me(), ColAccount).isEmpty());
    // The Account column shows it whole, in the bold of the administrator's row.
    QFont bold = list.grid->font();
    bold.setBold(true);
    EXPECT_GE(list.grid->horizontalHeader()->sectionSize(list.grid->Column(ColAccount).position),
              QFontMetrics(bold).horizontalAdvance(list.Text(Me(), ColAccount)))
        << list.Text(Me(), ColAccount).toStdString();
    // White, and light red for the deleted registration.
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0xFFFFFFu);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Erik)).backColor, 0x8080FFu);
    // An embedded database lists without a message or an error for each row.
    EXPECT_EQ(host.Answers().Count(), 0);
    EXPECT_FALSE(host.Logged(QStringLiteral("CLocalLogins::Exists")));
    list.window->window()->resize(1400, 360);
    QCoreApplication::processEvents();
    zq::test::Screenshot(list.window, QStringLiteral("access-user-list"));
}

TEST_F(UserList, MarksColourRowsAndARefreshClearsThem)
{
    list.Toggle(Clara, ColCheck);
    list.Toggle(Erik, ColCheck);
    EXPECT_EQ(list.Check(Clara, ColCheck), 1);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0xFFA0A0u);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Erik)).backColor, 0xFFA0A0u) << "a mark wins over deleted";
    // The marked rows are the selection when the current row is marked.
    list.grid->SetCurRow(list.Row(Erik));
    ZqIDList selected;
    ASSERT_EQ(list.view->GetSelectedRIDs(selected), 1);
    EXPECT_EQ(selected, (ZqIDList {SeededRID(Clara), SeededRID(Erik)}));

    ASSERT_TRUE(list.Command(33051));
    EXPECT_EQ(list.Check(Clara, ColCheck), 0);
    EXPECT_EQ(list.Check(Erik, ColCheck), 0);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0xFFFFFFu);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Erik)).backColor, 0x8080FFu);

    // Hide selection takes the marked rows out of the list only.
    list.Toggle(Clara, ColCheck);
    list.Toggle(Dora, ColCheck);
    list.grid->SetCurRow(list.Row(Dora));
    const std::int64_t users = Users();
    ASSERT_TRUE(list.Command(33074));
    EXPECT_LT(list.Row(Clara), 0);
    EXPECT_LT(list.Row(Dora), 0);
    EXPECT_GE(list.Row(Erik), 0);
    EXPECT_EQ(Users(), users);
    ASSERT_TRUE(list.Command(33051));
    EXPECT_GE(list.Row(Clara), 0);
}

TEST_F(UserList, AChangedUserIsShownAgain)
{
    host.Execute("UPDATE AUSER SET NOTE = 'moved', UMASK = 2 WHERE ID = 900001");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    host.NotifyRecordChanged(SeededRID(Clara));
    EXPECT_TRUE(zq::test::WaitFor([&] { return list.Text(Clara, ColNote) == QStringLiteral("moved"); }));
    EXPECT_EQ(list.Text(Clara, ColMask), QStringLiteral("w--"));
    // A user that is gone leaves the list when its row is filled.
    host.Execute("DELETE FROM AUSER_GROUP WHERE AUSER = 900002");
    host.Execute("DELETE FROM AUSER WHERE ID = 900002");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    ASSERT_TRUE(list.Command(33051));
    EXPECT_LT(list.Row(Dora), 0);
    EXPECT_GE(list.Row(Clara), 0);
}

// A row keeps its user's registration fields: a change notice brings the
// new rights and the deletion mark into the row.
TEST_F(UserList, AChangedRegistrationIsShownAgain)
{
    ASSERT_TRUE(list.Text(Clara, ColSecurity).startsWith(QStringLiteral("w ")));
    ASSERT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0xFFFFFFu);
    host.Execute("UPDATE REGISTRATION SET UMASK = 0, \"TYPE\" = 1 WHERE ID = " + std::to_string(SeededRID(Clara)));
    host.Facade().m_updater.RefreshBlocking(host.Database());
    host.NotifyRecordChanged(SeededRID(Clara));
    EXPECT_TRUE(zq::test::WaitFor([&] { return list.Text(Clara, ColSecurity).startsWith(QStringLiteral("- ")); }))
        << list.Text(Clara, ColSecurity).toStdString();
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0x8080FFu);
    // A mark set before stays over the new registration.
    list.Toggle(Clara, ColCheck);
    host.NotifyRecordChanged(SeededRID(Clara));
    EXPECT_EQ(list.Check(Clara, ColCheck), 1);
    EXPECT_EQ(list.grid->Data().GetRow(list.Row(Clara)).backColor, 0xFFA0A0u);
}

// A notice for a user whose row is not drawn yet (a long list) leaves the
// row to be drawn later, from the user as it is then: its groups and note
// too, not those read with the list.
TEST_F(UserList, ANoticeForARowNotDrawnYetShowsTheUserAsHeIsWhenDrawn)
{
    host.Execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 400) DO BEGIN "
                 "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
                 "(6900000 + :i, '1006900000' || :i, 'AUSER', 1, 1, 110, 1, 0); "
                 "INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) VALUES "
                 "(6800000 + :i, 6900000 + :i, 'LATE' || :i, 'note', 0, 1, 0); i = i + 1; END END");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    ASSERT_TRUE(list.Command(33051));
    ASSERT_TRUE(zq::test::WaitFor([&] { return !list.grid->property("readingRows").toBool(); }));
    constexpr std::int64_t Late = 6800399;
    const int row = list.Row(Late);
    ASSERT_GE(row, 0);
    ASSERT_FALSE(list.grid->Data().IsMade(row)) << "the last row of a long list is drawn when it is shown";

    host.Execute("UPDATE AUSER SET NOTE = 'moved' WHERE ID = 6800399");
    host.Execute("INSERT INTO AUSER_GROUP (ID, REG_ID, AGROUP, AUSER) VALUES (920099, 6900399, 910001, 6800399)");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    host.NotifyRecordChanged(6900399);
    zq::test::HandlePending();
    EXPECT_FALSE(list.grid->Data().IsMade(list.Row(Late))) << "a notice draws no row nobody sees";

    EXPECT_EQ(list.Text(Late, ColNote), QStringLiteral("moved"));
    EXPECT_EQ(list.Text(Late, ColGroups), QStringLiteral("Sales"));
}

TEST_F(UserList, NewUserComesBackOnARefusedNameThenIsListedAndOpened)
{
    const std::int64_t users = Users();
    QStringList offered;
    zq::test::whenModal([&](QDialog* first) {
        EXPECT_EQ(first->windowTitle(), QStringLiteral("Enter new unique user name"));
        auto* edit = qobject_cast<QLineEdit*>(zq::win::dlgItem(first, 1188));
        offered << edit->text();
        zq::test::typeInto(edit, QStringLiteral("clara"));  // taken, in another case
        zq::test::whenModal([&](QDialog* second) {
            auto* again = qobject_cast<QLineEdit*>(zq::win::dlgItem(second, 1188));
            offered << again->text();
            zq::test::typeInto(again, QStringLiteral("Fritz"));
            qobject_cast<QPushButton*>(zq::win::dlgItem(second, IDOK))->click();
        });
        qobject_cast<QPushButton*>(zq::win::dlgItem(first, IDOK))->click();
    });
    ASSERT_TRUE(list.Command(43505));
    EXPECT_EQ(offered, (QStringList {QString(), QStringLiteral("clara")}));
    EXPECT_EQ(host.Answers().Count(), 1) << "the database's refusal";
    EXPECT_EQ(Users(), users + 1);
    const std::int64_t fritz = host.Database().SQL(QStringLiteral("SELECT ID FROM AUSER WHERE NAME = 'Fritz'"), true);
    ASSERT_GT(fritz, 0);
    const s_AUser row = host.Facade().m_tabAUser.Get(host.Database(), fritz);
    EXPECT_EQ(row.ABASE, host.Facade().GetDBID());
    ASSERT_GE(list.Row(fritz), 0);
    EXPECT_EQ(list.grid->GetCurRow(), list.Row(fritz));
    EXPECT_EQ(list.Text(fritz, ColName), QStringLiteral("Fritz"));
    EXPECT_NE(host.Services()->GetRecordWindow(row.REG_ID), nullptr) << "the new user's record window";

    // Cancel writes nothing.
    zq::test::whenModal([](QDialog* dlg) { qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDCANCEL))->click(); });
    ASSERT_TRUE(list.Command(43505));
    EXPECT_EQ(Users(), users + 1);
}

// Picks the function of this ID from the popup menus as a user does with
// the keys (through submenus); gives up after the time limit.
void ChooseFromPopup(int functionID, int timeoutMs = 5000)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=]() {
        const auto key = [](QWidget* menu, int k) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        };
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            const std::function<bool(QMenu*)> holds = [&](QMenu* m) {
                for (QAction* a : m->actions())
                    if (a->data().toInt() == functionID || (a->menu() && holds(a->menu())))
                        return true;
                return false;
            };
            for (QAction* a : menu->actions()) {
                if (a->data().toInt() == functionID && !a->menu()) {
                    menu->setActiveAction(a);
                    key(menu, Qt::Key_Return);
                    QTimer::singleShot(0, [poll] { *poll = nullptr; });
                    return;
                }
                if (a->menu() && holds(a->menu())) {
                    menu->setActiveAction(a);
                    key(menu, Qt::Key_Right);  // opens the submenu: look again there
                    break;
                }
            }
        }
        if (timer->elapsed() > timeoutMs) {
            ADD_FAILURE() << "no popup offered function " << functionID;
            if (menu)
                menu->close();
            QTimer::singleShot(0, [poll] { *poll = nullptr; });
            return;
        }
        QTimer::singleShot(20, [poll] { if (*poll) (*poll)(); });
    };
    QTimer::singleShot(0, [poll] { if (*poll) (*poll)(); });
}

// New (33050) offers the functions placed for the list; its "&User" reaches
// the list as its own command and asks for the name.
TEST_F(UserList, NewOffersTheNewUserFunction)
{
    QStringList titles;
    zq::test::whenModal([&](QDialog* dlg) {
        titles << dlg->windowTitle();
        qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDCANCEL))->click();
    });
    ChooseFromPopup(43505);
    ASSERT_TRUE(list.Command(33050));
    EXPECT_TRUE(zq::test::WaitFor([&] { return !titles.isEmpty(); }));
    EXPECT_EQ(titles, QStringList {QStringLiteral("Enter new unique user name")});
}

// Without a database server there are no logins: one message, no password,
// nothing per row.
TEST_F(UserList, LocalDatabaseUsersNeedTheServer)
{
    list.Toggle(Clara, ColLocalAccess);
    EXPECT_EQ(list.Check(Clara, ColLocalAccess), 0);
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(host.Answers().LastText(), CZQDynDBUserManager::EmbeddedText());

    host.Answers().Clear();
    list.Toggle(Clara, ColCheck);
    list.Toggle(Dora, ColCheck);
    list.grid->SetCurRow(list.Row(Clara));
    ASSERT_TRUE(list.Command(10047));
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(host.Answers().LastText(), CZQDynDBUserManager::EmbeddedText());

    // The button runs the same command.
    host.Answers().Clear();
    qobject_cast<QPushButton*>(zq::win::dlgItem(list.window, 10047))->click();
    EXPECT_EQ(host.Answers().Count(), 1);
}

// A user name that is no login may be a user, but it gets no login.
// The refusal says why: no plain name, a reserved word, the server's own
// prefixes for its roles and tables (RDB$ADMIN is its administration role),
// its own account.
TEST_F(UserList, ANameThatIsNoLoginGetsAClearMessage)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"with blank", "is not a valid login name"},
        {"O'Brien", "is not a valid login name"},
        {"1st", "is not a valid login name"},
        {"A_name_much_longer_than_31_chars", "is not a valid login name"},
        {"public", "is a reserved word"},
        {"RDB$ADMIN", "begins with RDB$, which the database server keeps for its own roles and tables"},
        {"mon$watch", "begins with MON$"},
        {"SEC$USERS", "begins with SEC$"},
        {"PLG$SRP", "begins with PLG$"},
        {"tmp$work", "begins with TMP$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Execute("UPDATE AUSER SET NAME = '" + QString::fromLatin1(c.name).replace(u'\'', QStringLiteral("''")).toStdString() +
                     "' WHERE ID = 900001");
        host.Facade().m_updater.RefreshBlocking(host.Database());
        ASSERT_TRUE(list.Command(33051));
        host.Answers().Clear();
        list.Toggle(Clara, ColLocalAccess);
        EXPECT_EQ(list.Check(Clara, ColLocalAccess), 0);
        ASSERT_EQ(host.Answers().Count(), 1);
        EXPECT_TRUE(host.Answers().LastText().contains(QStringLiteral("cannot have a local database user")))
            << host.Answers().LastText().toStdString();
        EXPECT_TRUE(host.Answers().LastText().contains(QString::fromLatin1(c.why))) << host.Answers().LastText().toStdString();
    }
    for (const char* name : {"RDBADMIN", "X$MON", "Anna"})
        EXPECT_TRUE(CZQDynDBUserManager::LoginNameRefusal(QString::fromLatin1(name)).isEmpty()) << name;
    // The server's own account, whatever its case.
    for (const char* name : {"SYSDBA", "sysdba"})
        EXPECT_TRUE(CZQDynDBUserManager::LoginNameRefusal(QString::fromLatin1(name))
                        .contains(QStringLiteral("is the database server's own administrator account")))
            << name;
}

// A deleted user takes his memberships and object rights with him; his user
// row stays, marked deleted, so that what he owned still says whose it was.
TEST_F(UserList, ADeletedUserLeavesHisGroupsAndStillNamesHisRecords)
{
    // A record Clara owns, in her group Sales.
    host.Execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, OWNERU, OWNERG, UMASK, \"TYPE\") "
                 "SELECT 930501, '930501', 'TASK', " + ThisDatabase + ", 1, 35, 900001, 910001, 1, 0 FROM RDB$DATABASE");
    host.Execute("INSERT INTO AUSER_OBJECT (ID, REG_ID, AUSER, OID, DEFAULT_GROUP) VALUES (930502, " +
                 std::to_string(SeededRID(Clara)) + ", 900001, 35, 910001)");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    s_Registration owned;
    ASSERT_EQ(host.Facade().rID2RElem(930501, owned, false), 1);
    QString before;
    host.Services()->GetOwnerText(&before, &owned, 1);
    ASSERT_TRUE(before.startsWith(QStringLiteral("w Clara : Sales : "))) << before.toStdString();

    zq::test::RecordDialogAnswers dialogs;
    list.grid->SetCurRow(list.Row(Clara));
    ASSERT_TRUE(list.Command(zq::frames::CmdDelete));
    zq::test::HandlePending();

    const std::string clara = std::to_string(Clara);
    EXPECT_EQ(host.Database().SQL(QString::fromStdString("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " + clara), true), 0);
    EXPECT_EQ(host.Database().SQL(QString::fromStdString("SELECT COUNT(*) FROM AUSER_OBJECT WHERE AUSER = " + clara), true), 0);
    EXPECT_EQ(host.Database().SQL(QString::fromStdString("SELECT COUNT(*) FROM AUSER_GROUP WHERE AUSER = " +
                                                         std::to_string(Dora)), true),
              1) << "another user's membership stays";
    EXPECT_EQ(host.Database().SQL(QString::fromStdString("SELECT BIN_AND(\"TYPE\", 1) FROM REGISTRATION WHERE ID = " +
                                                         std::to_string(SeededRID(Clara))), true),
              1);
    // Her record still says whose it was, in the owner text and a list's Security column.
    host.Facade().m_updater.RefreshBlocking(host.Database());
    ASSERT_EQ(host.Facade().rID2RElem(930501, owned, false), 1);
    QString after;
    host.Services()->GetOwnerText(&after, &owned, 1);
    EXPECT_TRUE(after.startsWith(QStringLiteral("w Clara : Sales : "))) << after.toStdString();
    EXPECT_TRUE(zq::frames::RecordTextsOf(owned).rights.startsWith(QStringLiteral("w Clara : ")))
        << zq::frames::RecordTextsOf(owned).rights.toStdString();
    // The list shows her marked deleted.
    EXPECT_TRUE(zq::test::WaitFor([&] {
        return list.Row(Clara) >= 0 && list.grid->Data().GetRow(list.Row(Clara)).backColor == 0x8080FFu;
    }));
    EXPECT_EQ(list.Text(Clara, ColGroups), QString());
}

class UserListNotAdministrator : public UserList
{
protected:
    UserListNotAdministrator() : UserList(false) {}
};

TEST_F(UserListNotAdministrator, ChangesNothing)
{
    ASSERT_FALSE(host.Facade().IsDBAdmin());
    const std::int64_t users = Users();
    struct Case { const char* what; std::function<void()> act; };
    const Case cases[] = {
        {"new user", [&] { list.Command(43505); }},
        {"local access", [&] { list.Toggle(Clara, ColLocalAccess); }},
        {"permissions", [&] { list.Command(10047); }},
        {"delete", [&] { list.grid->SetCurRow(list.Row(Clara)); list.Command(zq::frames::CmdDelete); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Answers().Clear();
        c.act();  // no dialog opens: a test would wait for it in vain
        ASSERT_EQ(host.Answers().Count(), 1);
        EXPECT_TRUE(host.Answers().LastText().startsWith(AdminOnly)) << host.Answers().LastText().toStdString();
    }
    EXPECT_EQ(Users(), users);
    EXPECT_EQ(list.Check(Clara, ColLocalAccess), 0);
    // Looking is allowed: marks and refresh.
    list.Toggle(Clara, ColCheck);
    EXPECT_EQ(list.Check(Clara, ColCheck), 1);
}

} // namespace
