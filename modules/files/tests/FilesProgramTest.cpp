// The whole program, unattended, with the shipped start-up script: zqDocs is
// loaded before the edition module, which asks it for its views and
// commands; the console lists show them.
#include "tests/support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(FilesProgram, TheShippedScriptLoadsTheFilesModule)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(shipped.readAll());
    const qsizetype docs = script.indexOf(QStringLiteral("dload libzqDocs.so\n"));
    ASSERT_GE(docs, 0);
    EXPECT_LT(docs, script.indexOf(QStringLiteral("dload libzqAdmin.so\n")));

    zq::test::ScratchDatabase db;
    zq::test::Workspace ws(db);
    const QString dbconnect = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("vlist"),
                                                                  QStringLiteral("flist"), QStringLiteral("quit")});
    const auto r = zq::test::RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"),
                                             ws.Profile().name, QStringLiteral("-dbconnect"), dbconnect});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    for (const char* line : {"ZQ File, version 3 (", "38006\tFile manager", "38000\tFile manager", "38001\tFile",
                             "38002\tFiles", "\t38006\t&File manager\t33\t", "\t38003\t&File\t0\t",
                             "\t38004\t&Directory\t0\t", "\t38005\t&View file\t0\t", "Connected to database"})
        EXPECT_TRUE(r.log.contains(QString::fromUtf8(line))) << "missing: " << line;
    EXPECT_FALSE(r.log.contains(QStringLiteral("already exists")));
}
