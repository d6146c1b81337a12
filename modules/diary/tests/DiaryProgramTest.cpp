// The whole program, unattended, with the shipped start-up script: zqTodo is
// loaded before the diary, the edition last; the diary registers its views,
// function, the options the edition asks for and its preference page.
#include "tests/support/ProgramRun.h"


#include <gtest/gtest.h>

namespace {

using zq::test::RunProgram;
using zq::test::Workspace;

TEST(DiaryProgram, TheProgramLoadsTheDiaryAfterTheTasksModule)
{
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
