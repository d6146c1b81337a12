// The whole program, unattended, with the shipped start-up script: the notes
// module is loaded before the edition, which asks it for its views and
// functions; the note manager and the reminders view open from the console.
#include "tests/support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(NotesProgram, TheProgramLoadsTheModuleAndOpensItsViews)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString autoexec = QString::fromUtf8(shipped.readAll());
    const qsizetype memo = autoexec.indexOf(QStringLiteral("dload libzqMemo.so"));
    ASSERT_GE(memo, 0);
    EXPECT_LT(memo, autoexec.indexOf(QStringLiteral("dload libzqAdmin.so")));

    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("dlist"), QStringLiteral("flist"),
                                                               QStringLiteral("vlist"), QStringLiteral("vopen 37501"),
                                                               QStringLiteral("vopen 37518"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    struct Line { const char* text; bool present; };
    const Line lines[] = {
        {"ZQ Note, version 1 (", true},           // dlist
        {"\t37501\t&Note manager\t33\t", true},   // flist: opens its view
        {"\t37518\t&Reminders\t33\t", true},
        {"\t37509\t&Reminder\t40\t", true},       // the submenu
        {"\t37507\t&Complete\t0\t", true},        // a routed command
        {"\t37501\tNote manager\n", true},        // vlist
        {"\t37518\tReminders\n", true},
        {"Function with ID 37501 does not exist", false},
        {"Function with ID 37518 does not exist", false},
        {"View with ID 37501 does not exist", false},
        {"View with ID 37518 does not exist", false},
        {"Database table with ID 103 does not exist", false},
        {"Shutting down", true},
    };
    for (const Line& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present) << l.text;
}

} // namespace
