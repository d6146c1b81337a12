/*
 * Gives a suite's tests one scratch database on the server and working logins on it. The
 * constructor opens an administrator facade and passes its database, user and password to the user
 * manager through a context. The Make functions create logins through that manager and note their
 * names, and the destructor drops the names still noted. Connect opens a further facade for one
 * login, apart from the administrator's. The scratch pointer is shared by the suite and stays null
 * when no server is available.
 */
#include "ServerLogins.h"

#include "modules/edition/InitStartCache.h"
#include "modules/edition/PermissionScripts.h"

#include <QApplication>
#include <QRandomGenerator>

namespace zq::editiontest {

zq::test::ScratchDatabase* ServerSuite::s_scratch = nullptr;

void ServerSuite::SetUpTestSuite()
{
    // Static, since QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "editionserver";
    static char* argv[] = {name, nullptr};
    // A process may have only one application object, so a later suite uses the one already there.
    if (!QApplication::instance())
        new QApplication(argc, argv);
    if (zq::test::serverAvailable())
        s_scratch = new zq::test::ScratchDatabase(zq::test::ScratchDatabase::Kind::Server);
}

void ServerSuite::TearDownTestSuite()
{
    delete s_scratch;
    s_scratch = nullptr;
}

QString ConnectString(const zq::test::ScratchDatabase& scratch, const QString& user, const QString& password)
{
    return QString::fromStdString(
        zq::test::odbcConnectString(scratch.connectName(), user.toStdString(), password.toStdString()));
}

QString LockTimeout(int seconds)
{
    return seconds == 0 ? QString() : QStringLiteral("LOCKTIMEOUT=%1;").arg(seconds);
}

ServerLogins::ServerLogins(const zq::test::ScratchDatabase& scratch) : ServerLogins(scratch.target()) {}

ServerLogins::ServerLogins(const zq::fb::Target& admin)
    : m_target(admin), m_admin(std::make_unique<CDynDatabase>(CExtDatabase::Firebird))
{
    const zq::fb::Target& t = m_target;
    zq::edition::InitStartCache(*m_admin, 0);
    m_admin->Connect(QString::fromStdString(zq::test::odbcConnectString(t.database, t.user, t.password)));
    m_admin->m_updater.Init(m_admin->m_database);
    m_context.db = &m_admin->m_database;
    m_context.user = QString::fromStdString(t.user);
    m_context.password = QString::fromStdString(t.password);
    m_context.options = QStringLiteral("DBNAME=%1").arg(QString::fromStdString(t.database));
    m_manager.SetContext(&m_context);
}

ServerLogins::~ServerLogins()
{
    // Each drop has its own try: one login that cannot be dropped must not keep the others from
    // being dropped, and no exception may leave a destructor.
    for (const QString& login : m_logins) {
        try {
            m_manager.DropUser(login);
        } catch (...) {
        }
    }
    m_admin->m_tableList.Reset(true);
}

std::unique_ptr<CDynDatabase> ServerLogins::Connect(const QString& login, const QString& password, int lockTimeout) const
{
    auto facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
    zq::edition::InitStartCache(*facade, 0);
    if (facade->Connect(QString::fromStdString(
            zq::test::odbcConnectString(m_target.database, login.toStdString(), password.toStdString()))
            + LockTimeout(lockTimeout))
        != 0)
        return nullptr;
    facade->m_updater.Init(facade->m_database);
    facade->InitCache();
    return facade;
}

QString ServerLogins::MakeBareLogin(const QString& prefix, const QString& password)
{
    // The upper bound is exclusive: the number runs from 100000 to 999998 and so has six digits.
    const QString login = QStringLiteral("%1_%2").arg(prefix).arg(QRandomGenerator::global()->bounded(100000, 999999));
    m_manager.CreateUser(login, password);
    m_logins.append(login);
    return login;
}

QString ServerLogins::MakeLogin(const QString& prefix, const QString& password)
{
    const QString login = QStringLiteral("%1_%2").arg(prefix).arg(QRandomGenerator::global()->bounded(100000, 999999));
    m_manager.Clear();
    zq::edition::AddPermissionScripts(*m_admin, [&](const QString& s) { m_manager.AddStatement(s); });
    m_manager.CreateUser(login, password);
    // Noted before the grants, so that the destructor still drops the login when granting throws.
    m_logins.append(login);
    m_manager.GrantPermissions(login);
    return login;
}

QString ServerLogins::MakeAdministrator(const QString& prefix, const QString& password)
{
    const QString login = MakeLogin(prefix, password);
    // Runs in a session of its own, as the administrator. The former value is not kept here: a
    // caller who wants it back reads it first.
    zq::fb::FbSession::attach(m_target).execute("UPDATE AOPTION SET \"VALUE\" = '" + login.toStdString() + "' WHERE NAME = 'DBADMIN'");
    return login;
}

} // namespace zq::editiontest
