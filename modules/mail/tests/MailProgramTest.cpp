// The whole program, unattended, with the shipped start-up script: the mail
// module is loaded after the edition, registers its commands under the
// edition's "&Import/Export" submenu and finds its tables.
#include "tests/support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(MailProgram, TheProgramLoadsTheModuleAndItsCommands)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString autoexec = QString::fromUtf8(shipped.readAll());
    ASSERT_TRUE(autoexec.contains(QStringLiteral("dload libzqMailLink.so")));
    ASSERT_TRUE(autoexec.contains(QStringLiteral("dload libzqAdmin.so")));

    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    struct Line
    {
        const char* text;
        bool present;
    };
    const Line lines[] = {
        {"Mail folder (", true},  // dlist
        {"\t35501\tImport selection\t", true},
        {"\t35505\tSync. with database\t", true},
        {"\t35502\tImport last sent message\t", true},
        {"\t35503\t&Mail folder\t", true},
        {"Function with ID 35503 does not exist", false},
        {"Function with ID 39504 does not exist", false},
        {"View with ID 37501 does not exist", false},
        {"View with ID 37516 does not exist", false},
        {"Database table with ID 101 does not exist", false},
        {"Database table with ID 103 does not exist", false},
        {"Database table with ID 104 does not exist", false},
        // The library with the import dialog loads whole.
        {"undefined symbol", false},
        {"Shutting down", true},
    };
    for (const Line& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present) << l.text;
    // It needs the edition: loaded after it, whatever the order of the script's lines.
    const qsizetype edition = r.log.indexOf(QStringLiteral("Module 'ZQ Manager, version 1' succesfully loaded"));
    ASSERT_GE(edition, 0);
    EXPECT_GT(r.log.indexOf(QStringLiteral("Module 'Mail folder' succesfully loaded")), edition);
}

} // namespace
