// The whole program, unattended, with the shipped start-up script: the
// word-processor export module is loaded and offers its three processes.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

// Runs the whole program once against a scratch database, with a profile and a script that ends in
// "quit", then judges the run by its exit code and log text. The workspace is built on the
// database, so the database is declared first and destroyed last.
TEST(WriterProgram, TheShippedProgramOffersTheExportProcesses)
{
    zq::test::ScratchDatabase db;
    zq::test::Workspace ws(db);
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), dbconnect});
    // Stops the test here if the run did not end, because the exit code and log below would say
    // nothing useful.
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The log is searched for this exact text, spelling included, so a reworded message in the
    // program fails the test.
    EXPECT_TRUE(r.log.contains(QStringLiteral("Module 'Word processor (.docx)' succesfully loaded"))) << r.log.toStdString();
    for (const char* line : {"Process 34501 'Word processor (.docx) - export list' offered",
                             "Process 34502 'Word processor (.docx) - export detail' offered",
                             "Process 34503 'Word processor (.docx) - export envelope' offered"})
        EXPECT_TRUE(r.log.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(r.log.contains(QStringLiteral("Connected to database")));
    EXPECT_FALSE(r.log.contains(QStringLiteral("already exists")));
}
