// The whole program, unattended, with the shipped start-up script: zqTodo is
// loaded before the diary, the edition after both; the diary registers its views,
// function, the options the edition asks for and its preference page.
#include "tests/support/ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(DiaryProgram, TheProgramLoadsTheDiaryAfterTheTasksModule)
{
    QFile shipped(zq::test::ProgramDir() + QStringLiteral("autoexec.cmd"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString autoexec = QString::fromUtf8(shipped.readAll());
    ASSERT_TRUE(autoexec.contains(QStringLiteral("dload libzqTodo.so")));
    ASSERT_TRUE(autoexec.contains(QStringLiteral("dload libzqCalendar.so")));
    ASSERT_TRUE(autoexec.contains(QStringLiteral("dload libzqAdmin.so")));

    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"),
                                     {QStringLiteral("dlist"), QStringLiteral("flist"), QStringLiteral("vlist"),
                                      QStringLiteral("olist"), QStringLiteral("pplist"),
                                      QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    struct Line {
        const char* text;
        bool present;
    };
    const Line lines[] = {
        {"ZQ Diary, version 1 (", true},        // dlist
        {"\t43000\t&Diary\t", true},             // flist
        {"\t43000\tDiary\n", true},              // vlist
        {"\t43001\tDay\n", true},
        {"\t43002\tMonth\n", true},
        {"\t43008\tDay grid\n", true},
        {" daymindiff = ", true},                // olist
        {" diarycolorbkg = ", true},
        {" dayintfrom = ", false},               // only on request
        {"\t43009\tDiary", true},                // pplist
        {"zqCalendar needs zqTodo", false},
        {"Function with ID 43000 does not exist", false},
        {"View with ID 43000 does not exist", false},
        {"Shutting down", true},
    };
    for (const Line& l : lines)
        EXPECT_EQ(r.log.contains(QString::fromUtf8(l.text)), l.present) << l.text;
    // Whatever the order of the script's lines, the modules load in the
    // order they declare: the tasks module, the diary, then the edition.
    const auto loaded = [&](const char* title) {
        return r.log.indexOf(QStringLiteral("Module '%1' succesfully loaded").arg(QLatin1String(title)));
    };
    ASSERT_GE(loaded("ZQ Task, version 1"), 0);
    EXPECT_LT(loaded("ZQ Task, version 1"), loaded("ZQ Diary, version 1"));
    EXPECT_LT(loaded("ZQ Diary, version 1"), loaded("ZQ Manager, version 1"));
}

TEST(DiaryProgram, TheDiaryWindowOpensInTheProgram)
{
    zq::test::ScratchDatabase db;
    Workspace ws(db);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("vopen 43000"), QStringLiteral("quit")});
    const auto r = RunProgram(ws, {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-pname"), ws.Profile().name,
                                   QStringLiteral("-dbconnect"), script});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("has no window in this program"))) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains(QStringLiteral("could not be created"))) << r.log.toStdString();
    // A new layout file: the diary starts with the user's own items, no question.
    EXPECT_FALSE(r.log.contains(QStringLiteral("No filter selected"))) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("Shutting down")));
}

} // namespace
