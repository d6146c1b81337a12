// The server tests of the edition: a scratch database on the server that a
// suite's tests share, its administrator (a facade with the edition's start
// cache) and new local logins made the way the program makes them: the user
// manager creates the login and grants it the edition's permission
// statements. The logins go with the object.
#pragma once

#include "catalogue/CZQDynDBUserManager.h"
#include "catalogue/tests/FixedUserContext.h"
#include "facade/CDynDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace zq::editiontest {

// The connection string of a login to a scratch database (never logged).
QString ConnectString(const zq::test::ScratchDatabase& scratch, const QString& user, const QString& password);
// What a connection string adds so that its transactions wait `seconds` for
// a locked row: nothing for 0 (the driver's own time-out, the program's).
QString LockTimeout(int seconds);
// The lock time-out of a write that a colleague's commit (or rollback) is to
// end: he ends his transaction once a test's wait (20 to 30 seconds at most)
// has seen the write waiting, so that it is still waiting then, however slow
// the machine, and within the first half of this time-out, where a
// read-committed stamp still tries again after a commit.
constexpr int OutlastingLockTimeout = 120;

// A suite on one server scratch database, with the application object the
// facade and the host's dialogs need. A test starts with ZQ_REQUIRE_SERVER().
class ServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static zq::test::ScratchDatabase* s_scratch;
};

class ServerLogins
{
public:
    explicit ServerLogins(const zq::test::ScratchDatabase& scratch);
    // On any database of the server, as the login `admin` (its database the
    // connect name "localhost:path").
    explicit ServerLogins(const zq::fb::Target& admin);
    ~ServerLogins();
    ServerLogins(const ServerLogins&) = delete;
    ServerLogins& operator=(const ServerLogins&) = delete;

    CDynDatabase& Admin() { return *m_admin; }
    CZQDynDBUserManager& Manager() { return m_manager; }
    // A login named `prefix` and six random digits with the rights of a local
    // user; returns its name.
    QString MakeLogin(const QString& prefix, const QString& password);
    // Such a login made the database's administrator (AOPTION DBADMIN).
    QString MakeAdministrator(const QString& prefix, const QString& password);
    // A facade of a login with the edition's start cache, connected as the
    // program connects (null when the connection fails), waiting
    // `lockTimeout` seconds for a locked row (LockTimeout).
    std::unique_ptr<CDynDatabase> Connect(const QString& login, const QString& password, int lockTimeout = 0) const;
    // The logins made so far stay when this object goes (the caller removes them).
    void Leave() { m_logins.clear(); }
    // A login without any grant on the database; returns its name.
    QString MakeBareLogin(const QString& prefix, const QString& password);

private:
    zq::fb::Target m_target;  // the administrator's
    std::unique_ptr<CDynDatabase> m_admin;
    zq::cattest::FixedUserContext m_context;
    CZQDynDBUserManager m_manager;
    QStringList m_logins;
};

} // namespace zq::editiontest
