// Local database users through the user list, on the Firebird server: the
// login made with its password and permissions (it reads what it should and
// writes only user-space tables), dropped with its permissions, the
// questions and their cancelling, an open record window, new permissions for
// marked users, the refused delete, one listing of the logins per refresh,
// and no password in any log line.
#include "AccessTestSupport.h"

#include "host/HostContext.h"

#include "core/AppMessageBox.h"
#include "core/db/CExtDatabase.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "ui/frames/FrameIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

using namespace zq::accesstest;
using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

constexpr std::int64_t Zed = 930001, Yve = 930002;

// The host's look-up of one login, counted.
int g_lookups = 0;
int (*g_lookup)(const char16_t*) = nullptr;
int CountedLookup(const char16_t* login)
{
    ++g_lookups;
    return g_lookup(login);
}

class LocalUsers : public ::testing::Test
{
protected:
    LocalUsers()
        : login(QStringLiteral("ZQT_%1").arg(QRandomGenerator::global()->bounded(100000, 999999)))
        , password(QStringLiteral("Pw;%1x").arg(QRandomGenerator::global()->bounded(100000, 999999)))
        , host(Options(login))
    {
    }
    static ModuleHostOptions Options(const QString& login)
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqGuard")};
        o.database = ModuleHostOptions::Database::Server;
        o.seed = [name = login.toStdString()](zq::fb::FbSession& s) {
            SeedUser(s, Zed, name, ThisDatabase, 0);
            SeedUser(s, Yve, name + "_B", ThisDatabase, 0);
        };
        return o;
    }
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        ASSERT_TRUE(host.Start()) << host.Error().toStdString();
        // The profile as the program keeps it: the server's database and login.
        const zq::fb::Target t = host.Scratch().target();
        const QString user = QString::fromStdString(t.user), secret = QString::fromStdString(t.password);
        const QString database = QString::fromStdString(host.Scratch().connectName());
        zq::host::Context().profileSetting = [=](const QString& key) {
            if (key == QLatin1String("DBUSR"))
                return user;
            if (key == QLatin1String("DBPWD"))
                return secret;
            if (key == QLatin1String("DBFILE"))
                return database;
            return QString();
        };
        host.Database().logStatements = true;
        ASSERT_TRUE(list.Open(host));
        host.Answers().Clear();
    }
    void TearDown() override
    {
        if (host.Services() && host.Services()->DBUserExists && zq::host::Context().profileSetting) {
            for (const QString& name : {login, login + QStringLiteral("_B")}) {
                try {
                    if (host.Services()->DBUserExists(name.toStdU16String().c_str()))
                        host.Services()->DropDBUser(name.toStdU16String().c_str());
                } catch (...) {
                }
            }
        }
        zq::host::Context().profileSetting = nullptr;
    }

    bool Exists(const QString& name) { return host.Services()->DBUserExists(name.toStdU16String().c_str()) != 0; }

    // Ticks "Local access allowed" of the user and types the password twice.
    void Allow(std::int64_t user)
    {
        zq::test::whenModal([this, user](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Enter password for local DB user '%1'")
                                              .arg(user == Zed ? login : login + QStringLiteral("_B")));
            zq::test::typeInto(zq::win::dlgItem(dlg, 10010), password);
            zq::test::typeInto(zq::win::dlgItem(dlg, 10009), password);
            qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDOK))->click();
        });
        list.Toggle(user, ColLocalAccess);
    }

    // What the login may do on the database.
    bool Allowed(const QString& name, const QString& sql)
    {
        CExtDatabase db(CExtDatabase::Firebird);
        if (!db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(host.Scratch().connectName(),
                                                                          name.toStdString(), password.toStdString())),
                       CDatabase::noOdbcDialog))
            return false;
        bool allowed = false;
        try {
            CExtIDArray ids;
            allowed = sql.startsWith(QStringLiteral("SELECT")) ? db.SQL(ids, sql, true) : db.ExecuteSQL(sql, true);
        } catch (const CException&) {
            allowed = false;
        }
        db.Close();
        return allowed;
    }

    std::string AllAnswers()
    {
        QStringList texts;
        for (const auto& m : host.Answers().Messages())
            texts << m.text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    void ExpectNoPasswordLogged()
    {
        for (const QString& text : host.LogTexts())
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        for (const auto& m : host.Answers().Messages())
            EXPECT_FALSE(m.text.contains(password)) << m.text.toStdString();
    }

    QString login;
    QString password;
    ModuleTestHost host;
    UserListWindow list;
};

TEST_F(LocalUsers, ALoginIsMadeWithItsPermissionsAndDroppedWithThem)
{
    ASSERT_FALSE(Exists(login));
    Allow(Zed);
    EXPECT_EQ(host.Answers().Count(), 0) << host.Answers().LastText().toStdString();
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 1);
    ASSERT_TRUE(Exists(login));
    // It reads what it should and writes only the user-space tables.
    EXPECT_TRUE(Allowed(login, QStringLiteral("SELECT ID FROM \"ATABLE\"")));
    EXPECT_TRUE(Allowed(login, QStringLiteral("SELECT ID FROM \"AUSER\"")));
    EXPECT_TRUE(Allowed(login, QStringLiteral("INSERT INTO \"TASK\" (ID, SUBJECT) SELECT AVAL, 'mine' FROM NEXTVAL('GLOBAL')")));
    EXPECT_FALSE(Allowed(login, QStringLiteral("UPDATE \"ATABLE\" SET NOTE = 'x' WHERE ID = 35")));
    EXPECT_FALSE(Allowed(login, QStringLiteral("DELETE FROM \"AUSER\"")));
    // A refresh lists it from the server's logins.
    ASSERT_TRUE(list.Command(33051));
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 1);
    EXPECT_EQ(list.Check(Yve, ColLocalAccess), 0);

    // Cancelling the question keeps it (the refused statements above were shown).
    host.Answers().Clear();
    host.Answers().SetAnswer(IDCANCEL);
    list.Toggle(Zed, ColLocalAccess);
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 1);
    ASSERT_EQ(host.Answers().Count(), 1) << AllAnswers();
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Are you sure you want to remove local DB user '%1' ?").arg(login));
    EXPECT_TRUE(Exists(login));

    host.Answers().SetAnswer(IDOK);
    list.Toggle(Zed, ColLocalAccess);
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 0);
    EXPECT_FALSE(Exists(login));
    // Its permissions went too: a later login of that name starts without them.
    EXPECT_EQ(host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ?"), true,
                                  {zq::db::QueryParam::Text(login.toUpper())}),
              0);
    ExpectNoPasswordLogged();
}

TEST_F(LocalUsers, CancelledPasswordAndOpenRecordChangeNothing)
{
    zq::test::whenModal([](QDialog* dlg) { qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDCANCEL))->click(); });
    list.Toggle(Zed, ColLocalAccess);
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 0);
    EXPECT_FALSE(Exists(login));

    // While the user's record window is open its box is changed there.
    Allow(Zed);
    ASSERT_TRUE(Exists(login));
    ASSERT_NE(host.OpenRecord(SeededRID(Zed)), nullptr);
    host.Answers().Clear();
    list.Toggle(Zed, ColLocalAccess);
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_EQ(host.Answers().LastText(), QStringLiteral("Record is opened"));
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 1);
    EXPECT_TRUE(Exists(login));
    ExpectNoPasswordLogged();
}

TEST_F(LocalUsers, TheRecordFormsBoxMakesAndDropsTheLogin)
{
    QWidget* window = host.OpenRecord(SeededRID(Zed));
    ASSERT_NE(window, nullptr);
    auto* box = qobject_cast<QCheckBox*>(zq::win::dlgItem(window, 10064));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());

    // A cancelled password: the box is cleared again and nothing is announced.
    int notices = 0;
    auto* services = host.Services();
    static int* s_notices = nullptr;
    static void (*s_notify)(std::int64_t, QWidget*) = nullptr;
    s_notices = &notices;
    s_notify = services->NotifyRecordChanged;
    services->NotifyRecordChanged = [](std::int64_t rID, QWidget* sender) {
        ++*s_notices;
        s_notify(rID, sender);
    };
    zq::test::whenModal([](QDialog* dlg) { qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDCANCEL))->click(); });
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Exists(login));
    EXPECT_EQ(notices, 0);

    // The password typed twice: the login exists and the user list shows it.
    zq::test::whenModal([this](QDialog* dlg) {
        zq::test::typeInto(zq::win::dlgItem(dlg, 10010), password);
        zq::test::typeInto(zq::win::dlgItem(dlg, 10009), password);
        qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDOK))->click();
    });
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(Exists(login));
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return list.Check(Zed, ColLocalAccess) == 1; }));

    // Cleared and confirmed: the login is dropped, the list follows.
    host.Answers().SetAnswer(IDOK);
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Exists(login));
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(zq::test::WaitFor([&] { return list.Check(Zed, ColLocalAccess) == 0; }));
    services->NotifyRecordChanged = s_notify;
    ExpectNoPasswordLogged();
}

TEST_F(LocalUsers, MarkedUsersGetTheirPermissionsAgain)
{
    Allow(Zed);
    Allow(Yve);
    ASSERT_TRUE(Exists(login) && Exists(login + QStringLiteral("_B")));
    for (const QString& name : {login, login + QStringLiteral("_B")}) {
        host.Execute("REVOKE ALL ON ALL FROM USER " + name.toStdString());
        ASSERT_FALSE(Allowed(name, QStringLiteral("SELECT ID FROM \"ATABLE\"")));
    }
    list.Toggle(Zed, ColCheck);
    list.Toggle(Yve, ColCheck);
    list.grid->SetCurRow(list.Row(Yve));
    host.Answers().Clear();
    ASSERT_TRUE(list.Command(10047));
    EXPECT_EQ(host.Answers().Count(), 0) << "no question and no report";
    for (const QString& name : {login, login + QStringLiteral("_B")})
        EXPECT_TRUE(Allowed(name, QStringLiteral("SELECT ID FROM \"ATABLE\""))) << name.toStdString();
}

// A deleted user only names the records he owned: a login of his name (made
// again outside the program) gets no permissions from the list, and the
// administrator is told; the other marked users get theirs. The program
// marks a deleted record by either of the two lowest bits of TYPE.
TEST_F(LocalUsers, ADeletedUserGetsNoPermissions)
{
    Allow(Zed);
    Allow(Yve);
    const QString deleted = login + QStringLiteral("_B");
    list.Toggle(Zed, ColCheck);
    list.Toggle(Yve, ColCheck);
    for (const int mark : {2, 1}) {
        SCOPED_TRACE(mark);
        for (const QString& name : {login, deleted})
            host.Execute("REVOKE ALL ON ALL FROM USER " + name.toStdString());
        // Deleted by another administrator a moment ago: this list has not
        // heard of it yet, its copy of the user's record says he is not.
        host.Execute("UPDATE REGISTRATION SET \"TYPE\" = 0 WHERE ID = " + std::to_string(SeededRID(Yve)));
        host.Facade().m_updater.RefreshBlocking(host.Database());
        s_Registration held;
        ASSERT_EQ(host.Facade().rID2RElem(SeededRID(Yve), held, true), 1);
        ASSERT_FALSE(held.IsDeleted());
        host.Execute("UPDATE REGISTRATION SET \"TYPE\" = " + std::to_string(mark) + " WHERE ID = "
                     + std::to_string(SeededRID(Yve)));
        ASSERT_EQ(host.Facade().rID2RElem(SeededRID(Yve), held, true), 1);
        ASSERT_FALSE(held.IsDeleted()) << "the list's copy is the one read before";
        host.Answers().Clear();
        ASSERT_TRUE(list.Command(10047));
        ASSERT_EQ(host.Answers().Count(), 1) << AllAnswers();
        EXPECT_EQ(host.Answers().LastText(),
                  QStringLiteral("These users are deleted and get no permissions: %1").arg(deleted));
        EXPECT_TRUE(Allowed(login, QStringLiteral("SELECT ID FROM \"ATABLE\"")));
        EXPECT_FALSE(Allowed(deleted, QStringLiteral("SELECT ID FROM \"ATABLE\"")));
    }
}

// A user record may not go while its login stays.
TEST_F(LocalUsers, AUserWithALoginIsNotDeleted)
{
    Allow(Zed);
    ASSERT_TRUE(Exists(login));
    list.grid->SetCurRow(list.Row(Zed));
    host.Answers().Clear();
    ASSERT_TRUE(list.Command(zq::frames::CmdDelete));
    ASSERT_EQ(host.Answers().Count(), 1);
    EXPECT_TRUE(host.Answers().LastText().startsWith(QStringLiteral("Remove the local database user of %1 first").arg(login)))
        << host.Answers().LastText().toStdString();
    EXPECT_EQ(host.Database().SQL(QStringLiteral("SELECT COUNT(*) FROM AUSER WHERE ID = 930001"), true), 1);
    EXPECT_TRUE(Exists(login));
}

// A role's name as a login would take the grants meant for the login: refused
// with the reason, and no login is made.
TEST_F(LocalUsers, ARolesNameIsNoLogin)
{
    const QString role = login + QStringLiteral("_R");
    host.Execute("CREATE ROLE " + role.toStdString());
    host.Execute("UPDATE AUSER SET NAME = '" + role.toStdString() + "' WHERE ID = 930002");
    host.Facade().m_updater.RefreshBlocking(host.Database());
    ASSERT_TRUE(list.Command(33051));
    host.Answers().Clear();
    zq::test::whenModal([this](QDialog* dlg) {
        zq::test::typeInto(zq::win::dlgItem(dlg, 10010), password);
        zq::test::typeInto(zq::win::dlgItem(dlg, 10009), password);
        qobject_cast<QPushButton*>(zq::win::dlgItem(dlg, IDOK))->click();
    });
    list.Toggle(Yve, ColLocalAccess);
    EXPECT_EQ(list.Check(Yve, ColLocalAccess), 0);
    EXPECT_TRUE(AllAnswers().find("is the name of a role of this database") != std::string::npos) << AllAnswers();
    EXPECT_FALSE(Exists(role));
    ExpectNoPasswordLogged();
}

TEST_F(LocalUsers, ARefreshListsTheLoginsOnce)
{
    Allow(Zed);
    s_DynServices* s = host.Services();
    g_lookups = 0;
    g_lookup = s->DBUserExists;
    s->DBUserExists = CountedLookup;
    host.ClearLog();
    ASSERT_TRUE(list.Command(33051));
    s->DBUserExists = g_lookup;
    EXPECT_EQ(g_lookups, 0) << "no look-up per row";
    int listings = 0;
    for (const QString& text : host.LogTexts())
        listings += text.contains(QStringLiteral("SEC$USERS")) ? 1 : 0;
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(list.Check(Zed, ColLocalAccess), 1);
    EXPECT_EQ(list.Check(Yve, ColLocalAccess), 0);
}

} // namespace
