// The whole program, unattended, with the shipped start-up script: zqGuard
// loads, the user list opens and fills on an embedded database (whose users
// have no logins: one line says why), a user's record window opens with its
// form, and the group, database and option lists open.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(AccessProgram, TheUserListOpensInTheProgram)
{
    zq::test::ScratchDatabase db;
    const std::string rid = db.attach().queryValue("SELECT r.REG_ID FROM AUSER u JOIN REGISTRATION r ON r.ID = u.REG_ID "
                                                    "ROWS 1");
    ASSERT_FALSE(rid.empty());
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("vopen 43500"),
                                                               QStringLiteral("ropen %1").arg(QString::fromStdString(rid)),
                                                               QStringLiteral("vopen 43501"), QStringLiteral("vopen 43502"),
                                                               QStringLiteral("vopen 43503"), QStringLiteral("vopen 43504"),
                                                               QStringLiteral("vlist"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                   ws.Profile().name, QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Module 'ZQ Secure Base Small, version 1' succesfully loaded"))) << r.log.toStdString();
    // The list filled: its look at the logins found no server.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Local database users need the database server"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("does not exist as"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("Services slot"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("is not a view number"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("RID error"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("no longer exists"))) << r.log.toStdString();
}

} // namespace
