// The whole program, unattended, with the shipped start-up script: the
// export worker module is loaded before zqAdmin, whose requests register
// the five workers without a refusal.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

TEST(XferProgram, TheShippedProgramRegistersTheExportWorkers)
{
    zq::test::ScratchDatabase db;
    zq::test::Workspace ws(db);
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), dbconnect});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("ZQ Manager Export, version 1 ("))) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Connected to database")));
    EXPECT_FALSE(r.log.contains(QStringLiteral("already exists")));
    EXPECT_FALSE(r.log.contains(QStringLiteral("Translator '")));
}
